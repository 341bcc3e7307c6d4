#pragma once

#include <functional>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

// Draws one icon centred on `box` in `colour`. The painter sets the context's colour
// itself and keeps no state; an empty IconPainter means "no icon".
using IconPainter = std::function<void (juce::Graphics&, juce::Rectangle<float>, juce::Colour)>;

// A row of mutually exclusive segments inside one dark rounded well. A press on another
// segment selects it and reports the new index through onChange; owners may write
// `selected` directly (then repaint) without onChange being called.
class SegmentedControl : public juce::Component
{
public:
    struct Item
    {
        juce::String text;   // drawn only when the item has no icon
        IconPainter icon;    // empty for a text segment
    };

    SegmentedControl (std::vector<Item> items, bool compact);
    ~SegmentedControl() override;

    void mouseMove (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;

    // Index of the segment containing `position` (left/top edges inside), or -1.
    int getSegmentAt (juce::Point<float> position) const;

    std::function<void (int)> onChange;
    std::vector<Item> items;
    bool compact;
    int selected = 0;
    int hovered = -1;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SegmentedControl)
};
