/*
 * Paints a two-state pill button. The toggle state picks the body gradient, border, LED and
 * caption colour. The compact flag changes only the sizes: corner radius, LED position and radius,
 * font size and caption inset.
 */
#include "PillToggle.h"

#include "ui/kit/Fonts.h"
#include "ui/kit/Glow.h"
#include "ui/kit/Palette.h"

PillToggle::PillToggle (const juce::String& name, bool compactIn)
    : juce::Button (name), compact (compactIn)
{
    // A click flips the state, so painting can read getToggleState directly and an owner's
    // attachment sees the change.
    setClickingTogglesState (true);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

PillToggle::~PillToggle() = default;

void PillToggle::paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool /*shouldDrawButtonAsDown*/)
{
    const auto r = getLocalBounds().toFloat().reduced (0.5f);
    const bool on = getToggleState();

    const float k = compact ? 8.0f : 11.0f;
    const float ledX = compact ? 11.5f : 15.5f;
    const float ledRadius = compact ? 3.5f : 4.0f;
    // Caption inset, clear of the LED. In compact mode the LED ends at 11.5 + 3.5 = 15 and the
    // text starts at 20.5; otherwise the LED ends at 19.5 and the text starts at 26.5.
    const float t = compact ? 20.0f : 26.0f;

    // Body.
    g.setGradientFill (juce::ColourGradient (juce::Colour (on ? 0xff123248u : 0xff121b2eu), 0.0f, 0.5f,
                                             juce::Colour (on ? 0xff0c2030u : 0xff0c1322u), 0.0f, r.getHeight() + 0.5f, false));
    g.fillRoundedRectangle (r, k);

    // Border.
    g.setColour (on ? Palette::toggleOnBorder
                    : shouldDrawButtonAsHighlighted ? juce::Colour (0xff34425fu) : Palette::outline);
    g.drawRoundedRectangle (r, k, 1.0f);

    // LED.
    const juce::Point<float> centre (ledX, 0.5f + r.getHeight() / 2.0f);
    juce::Colour captionColour;

    if (on)
    {
        drawGlowDot (g, centre, ledRadius, Palette::accent, 0.45f);
        captionColour = juce::Colour (0xffffffffu);
    }
    else
    {
        g.setColour (juce::Colour (0xff26324bu));
        g.fillEllipse (juce::Rectangle<float> (2.0f * ledRadius, 2.0f * ledRadius).withCentre (centre));
        captionColour = Palette::labelText;
    }

    // Caption.
    g.setColour (captionColour);
    g.setFont (makeFont (compact ? 10.0f : 11.0f, true, 0.12f));
    g.drawText (getButtonText(),
                juce::Rectangle<float> (0.5f + t, 0.5f, juce::jmax (0.0f, r.getWidth() - t), r.getHeight()),
                juce::Justification::centredLeft, true);
}
