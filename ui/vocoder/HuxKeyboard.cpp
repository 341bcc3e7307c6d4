#include "ui/vocoder/HuxKeyboard.h"

#include "ui/kit/Palette.h"

HuxKeyboard::HuxKeyboard (juce::MidiKeyboardState& stateToUse, Orientation orientationToUse)
    : juce::MidiKeyboardComponent (stateToUse, orientationToUse)
{
}

HuxKeyboard::~HuxKeyboard()
{
    // A key held down by the mouse is only released by the mouse-up, which never
    // arrives once the keyboard is gone (the host closed the editor mid-press), so
    // the note would sound on in the shared state. The base class lets go of every
    // key it holds when it loses focus; going away is the same case.
    MidiKeyboardComponent::focusLost (focusChangedDirectly);
}

void HuxKeyboard::drawWhiteNote (int, juce::Graphics& g, juce::Rectangle<float> area,
                                 bool isDown, bool isOver, juce::Colour, juce::Colour)
{
    const auto x = area.getX();
    const auto y = area.getY();
    const auto w = area.getWidth();
    const auto h = area.getHeight();
    const auto bottom = y + h;

    if (isDown)
    {
        // The body below leaves its rounded bottom corners open; this tint shows there.
        // Clipping to whole pixels keeps it from bleeding into the neighbouring keys.
        juce::Graphics::ScopedSaveState saved (g);
        g.reduceClipRegion (area.toNearestIntEdges());
        g.setColour (Palette::accent.withAlpha ((juce::uint8) 0x47));
        g.fillRect (area);
    }

    const auto top = isDown ? juce::Colour (0xff44cdf3) : (isOver ? juce::Colour (0xff36426a) : juce::Colour (0xff2d3856));
    const auto base = isDown ? juce::Colour (0xff1b86a8) : juce::Colour (0xff1b2440);
    g.setGradientFill (juce::ColourGradient (top, 0.0f, y, base, 0.0f, bottom, false));
    // Starts above the key so that only the bottom corners come out rounded.
    g.fillRoundedRectangle (x, y - 6.0f, w, juce::jmax (0.0f, h + 6.0f), 5.0f);

    const auto strip = juce::jmin (h, 3.0f);
    g.setColour (isDown ? juce::Colour (0xff0a4a60) : juce::Colour (0x66000000));
    g.fillRect (x, bottom - strip, w, strip);

    g.setColour (juce::Colour (0xff0a0f1a));
    g.fillRect (x + w - 1.0f, y, 1.0f, h);
}

void HuxKeyboard::drawBlackNote (int, juce::Graphics& g, juce::Rectangle<float> area,
                                 bool isDown, bool, juce::Colour)
{
    const auto x = area.getX();
    const auto y = area.getY();
    const auto w = area.getWidth();
    const auto h = area.getHeight();
    const auto bottom = y + h;

    const auto top = isDown ? juce::Colour (0xff22a6d0) : juce::Colour (0xff080b14);
    const auto base = isDown ? juce::Colour (0xff0f5f7a) : juce::Colour (0xff151c2e);
    g.setGradientFill (juce::ColourGradient (top, 0.0f, y, base, 0.0f, bottom, false));
    g.fillRoundedRectangle (x, y - 6.0f, w, juce::jmax (0.0f, h + 6.0f), 4.0f);

    g.setColour (juce::Colour (0xff04060b));
    g.drawRoundedRectangle (x + 0.5f, y - 5.5f, juce::jmax (0.0f, w - 1.0f), juce::jmax (0.0f, h + 5.0f), 4.0f, 1.0f);
}
