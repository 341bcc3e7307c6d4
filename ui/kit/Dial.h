#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

// The standard parameter knob: caption above, optional value text below, a
// rotary slider bound to one parameter in between. Painted by HuxLookAndFeel,
// which takes the arc colour and the arc's start from the slider properties set here.
class Dial : public juce::Component
{
public:
    // `compactLayout` selects the small layout only when it is exactly 1. A bipolar dial
    // starts its value arc at the parameter's 0 instead of its minimum.
    Dial (juce::AudioProcessorValueTreeState& state, const char* parameterID, const juce::String& labelText,
          juce::Colour accent, bool bipolar, int compactLayout);
    ~Dial() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    juce::Slider slider;
    juce::String label;
    bool compact;
    // Owners may clear this right after construction to give the knob the value band.
    bool showValue = true;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> attachment;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Dial)
};
