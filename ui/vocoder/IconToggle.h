#pragma once

#include "SegmentedControl.h"   // IconPainter

#include <juce_gui_basics/juce_gui_basics.h>

// A square rounded on/off button that shows an icon instead of text; its name is its
// tooltip. Clicking flips the toggle state.
class IconToggle : public juce::Button
{
public:
    // `icon` must not be empty.
    IconToggle (const juce::String& name, IconPainter icon);
    ~IconToggle() override;

    void paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    IconPainter icon;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (IconToggle)
};
