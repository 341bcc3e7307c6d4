/*
 * Paints an on/off button whose colours come from its toggle state and hover: a gradient body, a
 * faint top highlight, a border, then the icon drawn by the stored painter over the inset bounds.
 */
#include "IconToggle.h"

#include "ui/kit/Palette.h"

#include <utility>

IconToggle::IconToggle (const juce::String& name, IconPainter iconIn)
    : juce::Button (name), icon (std::move (iconIn))
{
    // Clicks flip the toggle state, which is what a button attachment observes.
    setClickingTogglesState (true);
    setTooltip (name);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

IconToggle::~IconToggle() = default;

// There is no pressed look; only the toggle state and hover change the drawing.
void IconToggle::paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool /*shouldDrawButtonAsDown*/)
{
    // The 0.5 inset puts the 1 px border on pixel centres.
    const auto r = getLocalBounds().toFloat().reduced (0.5f);
    const bool on = getToggleState();
    constexpr float k = 11.0f;

    // Body.
    g.setGradientFill (juce::ColourGradient (juce::Colour (on ? 0xff123248u : 0xff141d31u), 0.0f, 0.5f,
                                             juce::Colour (on ? 0xff0c2030u : 0xff0d1424u), 0.0f, r.getHeight() + 0.5f, false));
    g.fillRoundedRectangle (r, k);

    // Top highlight, 8 px inside the frame's left and right edges.
    g.setColour (juce::Colour (0x18ffffffu));
    // Runs from 8.5 to width − 8.5, symmetric and clear of the 11 px corners.
    g.drawLine (8.5f, 1.5f, r.getX() + r.getWidth() - 8.0f, 1.5f);

    // Border.
    g.setColour (on ? Palette::toggleOnBorder
                    : shouldDrawButtonAsHighlighted ? juce::Colour (0xff34425fu) : Palette::outline);
    g.drawRoundedRectangle (r, k, 1.0f);

    // Icon.
    const auto iconColour = on ? juce::Colour (0xffffffffu)
                               : shouldDrawButtonAsHighlighted ? Palette::text : Palette::labelText;
    // The painter centres its drawing on r.
    icon (g, r, iconColour);
}
