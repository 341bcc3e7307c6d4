#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

// A small knob with its caption and value read-out to its right, for the header.
// The knob is drawn by HuxLookAndFeel from the slider properties "accent" and "zero".
class InlineDial : public juce::Component
{
public:
    InlineDial (juce::AudioProcessorValueTreeState& state, const juce::String& parameterID,
                const juce::String& label, juce::Colour accent);
    ~InlineDial() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    juce::Slider slider;
    juce::String label;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> attachment;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InlineDial)
};
