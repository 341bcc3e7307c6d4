/*
 * Draws a lamp at the left and, from x = 18, a caption that is an 11 px high image or the button
 * text. getIdealWidth measures the same two parts so the layout and the painting agree. Clicking
 * flips the toggle state, and paintButton reads it with the hover flag to pick the lamp and
 * caption brightness.
 */
#include "ui/vocalchain/DotToggle.h"

#include "ui/kit/HuxLookAndFeel.h"

namespace
{
    constexpr float captionX = 18.0f;
    constexpr float iconHeight = 11.0f;

    juce::Font captionFont() { return makeFont (10.0f, true, 0.12f); }

    float iconWidth (const juce::Image& icon)
    {
        // Keeps the image's aspect at 11 px high: a 44 x 22 image gives 22 px.
        return iconHeight * (float) icon.getWidth() / (float) icon.getHeight();
    }
}

DotToggle::DotToggle (const juce::String& name, juce::Image image)
    : juce::Button (name), icon (std::move (image))
{
    setClickingTogglesState (true);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

DotToggle::~DotToggle() = default;

int DotToggle::getIdealWidth() const
{
    if (icon.isValid())
        return juce::roundToInt (iconWidth (icon) + captionX) + 4;

    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (captionFont(), getButtonText(), 0.0f, 0.0f);
    // Measured in the same font that paintButton draws with, so the width fits the drawn caption;
    // text gets 6 px of slack, an image 4.
    const float textWidth = glyphs.getBoundingBox (0, -1, true).getWidth();
    return juce::roundToInt (textWidth + captionX) + 6;
}

void DotToggle::paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool /*shouldDrawButtonAsDown*/)
{
    const bool on = getToggleState();
    const float w = (float) getWidth(), h = (float) getHeight();
    const float cy = h / 2.0f;

    // Hovering only matters while off: a lit lamp is already as bright as it gets.
    if (on)
    {
        drawGlowDot (g, { 6.0f, cy }, 3.6f, Palette::accent, 0.5f);
    }
    else
    {
        g.setColour (juce::Colour (shouldDrawButtonAsHighlighted ? 0xff3a4a6cu : 0xff26324bu));
        g.fillEllipse (2.4f, cy - 3.6f, 7.2f, 7.2f);
    }

    if (icon.isValid())
    {
        const float opacity = on ? 1.0f : (shouldDrawButtonAsHighlighted ? 0.7f : 0.5f);
        juce::Graphics::ScopedSaveState state (g);
        drawImageHighQuality (g, icon, { captionX, cy - 5.5f, iconWidth (icon), iconHeight }, opacity,
                              getPosition().toFloat());
        return;
    }

    g.setColour (on ? juce::Colour (0xffffffffu) : (shouldDrawButtonAsHighlighted ? Palette::text : Palette::labelText));
    g.setFont (captionFont());
    // Clamped at zero so a button narrower than the caption offset still gets a valid rectangle;
    // text that does not fit is cut with an ellipsis.
    g.drawText (getButtonText(), juce::Rectangle<float> (captionX, 0.0f, juce::jmax (0.0f, w - captionX), h),
                juce::Justification::centredLeft, true);
}
