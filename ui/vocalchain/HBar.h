#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

// A horizontal bar slider bound to one parameter. The full form has a caption
// (text or image) and the value above a track with a thumb; the compact form is
// the bar alone with its value inside. HuxLookAndFeel tells the two apart by the
// slider property "compact" set here.
class HBar : public juce::Component
{
public:
    HBar (juce::AudioProcessorValueTreeState& state, const char* parameterID, const juce::String& labelText,
          bool isCompact);
    ~HBar() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    // Replaces the caption text by an image, fitted into 200 x 12 at the left.
    void setLabelImage (juce::Image image);

    juce::Slider slider;
    juce::String label;
    juce::Image labelImage;
    bool compact;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> attachment;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HBar)
};
