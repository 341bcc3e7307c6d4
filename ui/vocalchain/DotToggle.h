#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// An on/off switch drawn as a small lamp followed by a caption image or, without
// one, the button's text. Clicking flips the toggle state; its owner binds it to
// a parameter and lays it out at getIdealWidth().
class DotToggle : public juce::Button
{
public:
    DotToggle (const juce::String& name, juce::Image image);
    ~DotToggle() override;

    void paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    // Lamp, gap and caption: the image 11 px high at its own aspect, or the text.
    int getIdealWidth() const;

    juce::Image icon;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DotToggle)
};
