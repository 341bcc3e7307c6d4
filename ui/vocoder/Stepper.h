#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

// An integer parameter shown as a number between a minus and a plus button, with a
// caption above. A press on a button sends one complete gesture to the parameter;
// `value` follows the parameter through the attachment callback only.
class Stepper : public juce::Component
{
public:
    Stepper (juce::AudioProcessorValueTreeState& state, const juce::String& parameterID, const juce::String& label);
    ~Stepper() override;

    void mouseDown (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    juce::String label;
    juce::RangedAudioParameter* parameter;   // not owned
    juce::ParameterAttachment attachment;
    juce::Rectangle<float> minusBounds;
    juce::Rectangle<float> plusBounds;
    int value = 3;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Stepper)
};
