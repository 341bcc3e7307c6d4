#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A pill-shaped on/off button: LED dot on the left, bold caption (the button text).
// Clicking flips the toggle state; bound to a bool parameter by its owner.
class PillToggle : public juce::Button
{
public:
    PillToggle (const juce::String& name, bool compact);
    ~PillToggle() override;

    void paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    // Small variant: tighter corner, smaller LED and text, text closer to the LED.
    bool compact;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PillToggle)
};
