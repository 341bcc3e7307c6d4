/*
 * Implements a row of equal-width segments inset 2 units inside a rounded well. Hit testing and
 * painting share the same geometry. Mouse moves and exits keep `hovered` up to date and repaint
 * only when it changes. A press updates `selected` and then calls onChange. Each segment is
 * painted with its icon painter, or with its text when it has none.
 */
#include "SegmentedControl.h"

#include "ui/kit/Fonts.h"
#include "ui/kit/Palette.h"

#include <utility>

SegmentedControl::SegmentedControl (std::vector<Item> itemsIn, bool compactIn)
    : items (std::move (itemsIn)), compact (compactIn)
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

SegmentedControl::~SegmentedControl() = default;

int SegmentedControl::getSegmentAt (juce::Point<float> position) const
{
    const int n = (int) items.size();
    // With no items nothing can be hit. This early return also keeps the width division below from
    // dividing by zero.
    if (n <= 0)
        return -1;

    const float w = (float) getWidth(), h = (float) getHeight();
    // Segments share the width left after the 2-unit inset on each side. For example, 264 wide
    // with three items gives (264 - 4) / 3 ≈ 86.67 each, starting at x = 2, 88.67 and 175.33.
    const float sw = juce::jmax (0.0f, w - 4.0f) / (float) n;
    const float sh = juce::jmax (0.0f, h - 4.0f);

    for (int i = 0; i < n; ++i)
    {
        const float x = 2.0f + (float) i * sw;
        // The test is half-open, so a point on a shared edge belongs to the right-hand segment. A
        // point in the 2-unit border matches no segment.
        if (x <= position.x && 2.0f <= position.y && position.x < x + sw && position.y < 2.0f + sh)
            return i;
    }

    return -1;
}

void SegmentedControl::mouseMove (const juce::MouseEvent& e)
{
    const int index = getSegmentAt (e.position);
    if (index != hovered)
    {
        hovered = index;
        repaint();
    }
}

void SegmentedControl::mouseExit (const juce::MouseEvent&)
{
    if (hovered != -1)
    {
        hovered = -1;
        repaint();
    }
}

void SegmentedControl::mouseDown (const juce::MouseEvent& e)
{
    const int index = getSegmentAt (e.position);
    // A press on the border or on the already selected segment changes nothing, so onChange fires
    // only for a new index.
    if (index < 0 || index == selected)
        return;

    selected = index;
    repaint();

    if (onChange)
        onChange (index);
}

void SegmentedControl::paint (juce::Graphics& g)
{
    const float k = compact ? 9.0f : 11.0f;
    const int n = (int) items.size();
    const float w = (float) getWidth(), h = (float) getHeight();

    g.setColour (Palette::well);
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, k);

    g.setColour (Palette::outline);
    g.drawRoundedRectangle (0.5f, 0.5f, juce::jmax (0.0f, w - 1.0f), juce::jmax (0.0f, h - 1.0f), k, 1.0f);

    for (int i = 0; i < n; ++i)
    {
        const float sw = juce::jmax (0.0f, w - 4.0f) / (float) n;
        const float sh = juce::jmax (0.0f, h - 4.0f);
        const float x = 2.0f + (float) i * sw;
        const juce::Rectangle<float> segment (x, 2.0f, sw, sh);

        juce::Colour content;

        if (i == selected)
        {
            const float litCorner = k - 2.0f;

            g.setColour (Palette::accent.withAlpha ((juce::uint8) 0x24));
            // A faint accent halo reaches 2 units past the segment on every side. The fill and the
            // border use corners 2 smaller than the well's.
            g.fillRoundedRectangle (x - 2.0f, 0.0f, juce::jmax (0.0f, sw + 4.0f), juce::jmax (0.0f, sh + 4.0f), litCorner);

            g.setGradientFill (juce::ColourGradient (juce::Colour (0xff16465eu), 0.0f, 2.0f,
                                                     juce::Colour (0xff0f3144u), 0.0f, sh + 2.0f, false));
            g.fillRoundedRectangle (segment, litCorner);

            g.setColour (juce::Colour (0xff2a7c9bu));
            g.drawRoundedRectangle (x + 0.5f, 2.5f, juce::jmax (0.0f, sw - 1.0f), juce::jmax (0.0f, sh - 1.0f), litCorner, 1.0f);

            content = juce::Colour (0xffffffffu);
        }
        else
        {
            content = i == hovered ? Palette::text : Palette::labelText;
        }

        const auto& item = items[(size_t) i];

        if (item.icon)
        {
            item.icon (g, segment, content);
        }
        else
        {
            g.setColour (content);
            g.setFont (makeFont (compact ? 11.5f : 12.0f, false, 0.0f));
            g.drawText (item.text, segment, juce::Justification::centred, true);
        }
    }
}
