/*
 * An overlay that dims the whole editor and draws a fixed 380 × 320 card centred in it. The card
 * holds the product logo, the version, the maker logo, a build line, a link and a Close button.
 * The panel starts hidden; Close, a plain Escape, or a press outside the card hides it again.
 * resized stores the card rectangle and places both buttons, and paint lays out its rows from that
 * same rectangle. The link calls its launchBrowser callback only when the URL is well formed.
 */
#include "ui/kit/AboutPanel.h"

#include "ui/kit/BuildDate.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/ImageDrawing.h"
#include "ui/kit/Palette.h"

namespace
{
    constexpr int cardWidth = 380, cardHeight = 320;
}

void AboutPanel::Link::clicked()
{
    if (getURL().isWellFormed() && launchBrowser)
        launchBrowser (getURL());
}

AboutPanel::AboutPanel (juce::Image productLogoImage, juce::Image makerLogoImage, juce::String extra,
                        const juce::String& linkText, const juce::String& linkURL)
    : productLogo (std::move (productLogoImage)),
      makerLogo (std::move (makerLogoImage)),
      extraText (std::move (extra))
{
    link.setButtonText (linkText);
    link.setURL (juce::URL (linkURL));
    link.setFont (makeFont (15.0f, false, 0.0f), false, juce::Justification::centred);
    link.setColour (juce::HyperlinkButton::textColourId, Palette::accent);
    link.setTooltip (linkURL);
    addAndMakeVisible (link);

    closeButton.setButtonText ("Close");
    closeButton.setColour (juce::TextButton::buttonColourId, Palette::outline);
    closeButton.setColour (juce::TextButton::textColourOffId, Palette::text);
    // Close only hides the panel, so the same panel can be shown again.
    closeButton.onClick = [this] { setVisible (false); };
    addAndMakeVisible (closeButton);

    // So Escape reaches the panel once the editor hands it the focus.
    setWantsKeyboardFocus (true);
    setVisible (false);
}

AboutPanel::~AboutPanel() = default;

juce::String AboutPanel::buildLine() const
{
    const juce::String built = juce::String ("built ") + BuildDate::get();

    if (extraText.isEmpty())
        return built;

    // The extra text and the build line are joined by a middle dot with two spaces on each side,
    // e.g. "extra  ·  built …".
    return extraText + "  " + juce::String::charToString ((juce::juce_wchar) 0x00b7) + "  " + built;
}

void AboutPanel::resized()
{
    // Integer halves, so an odd panel size keeps the card on whole pixels.
    card = { getWidth() / 2 - cardWidth / 2, getHeight() / 2 - cardHeight / 2, cardWidth, cardHeight };

    // The button offsets fit below the painted rows: those end 20 + 46 + 14 + 30 + 72 + 22 = 204
    // px into the card, and the link starts at 226.
    const int cx = card.getX(), cy = card.getY();
    link.setBounds (cx + 24, cy + 226, 332, 28);
    closeButton.setBounds (cx + 135, cy + 262, 110, 30);
}

void AboutPanel::paint (juce::Graphics& g)
{
    // 0xa6 is an alpha of 166 of 255, about 65 % black over the editor.
    g.fillAll (juce::Colours::black.withAlpha ((juce::uint8) 0xa6));

    const int cx = card.getX(), cy = card.getY();
    const auto cardArea = card.toFloat();

    g.setGradientFill (juce::ColourGradient (Palette::panelTop, 0.0f, (float) cy,
                                             Palette::panelBottom, 0.0f, (float) (cy + cardHeight), false));
    g.fillRoundedRectangle (cardArea, 14.0f);

    g.setColour (Palette::cardBorder);
    g.drawRoundedRectangle (cardArea.reduced (0.5f), 14.0f, 1.0f);

    // Rows stacked top-down in the inner area; each takes what is left of the
    // inner height, which the fixed card size always makes its full height.
    const int innerX = cx + 24, innerW = 332;
    int rowTop = cy + 20;
    int remaining = 280;

    const auto takeRow = [&rowTop, &remaining] (int wanted)
    {
        // The rows ask for 184 px of the 280 available, so none is ever cut short.
        const int rowH = juce::jmin (wanted, remaining);
        const int top = rowTop;
        rowTop += rowH;
        remaining -= rowH;
        return std::make_pair (top, rowH);
    };

    const auto centredBox = [innerX] (std::pair<int, int> row, int boxW, int boxH)
    {
        // Example: the product row is 46 high and its box is 270 × 38, which puts the box (332 −
        // 270) / 2 = 31 px in and (46 − 38) / 2 = 4 px down.
        return juce::Rectangle<int> (innerX + (innerW - boxW) / 2, row.first + (row.second - boxH) / 2, boxW, boxH).toFloat();
    };

    const auto origin = getPosition().toFloat();

    const auto productRow = takeRow (46);
    drawImageFitted (g, productLogo, centredBox (productRow, 270, 38), 1.0f, origin, juce::RectanglePlacement::centred);

    // This row is a 14 px gap between the product logo and the version.
    takeRow (14);

    const auto versionRow = takeRow (30);
    g.setColour (Palette::text);
    g.setFont (makeFont (22.0f, true, 0.0f));
    g.drawText ("Version 1.0.0", juce::Rectangle<int> (innerX, versionRow.first, innerW, versionRow.second),
                juce::Justification::centred, true);

    const auto makerRow = takeRow (72);
    drawImageFitted (g, makerLogo, centredBox (makerRow, 90, 58), 0.85f, origin, juce::RectanglePlacement::centred);

    const auto buildRow = takeRow (22);
    g.setColour (Palette::labelText);
    g.setFont (makeFont (12.0f, false, 0.0f));
    g.drawText (buildLine(), juce::Rectangle<int> (innerX, buildRow.first, innerW, buildRow.second),
                juce::Justification::centred, true);
}

void AboutPanel::mouseDown (const juce::MouseEvent& e)
{
    // Rectangle test, not the rounded outline: a press in a card corner counts as inside.
    if (e.x < card.getX() || e.y < card.getY() || e.x >= card.getRight() || e.y >= card.getBottom())
        setVisible (false);
}

bool AboutPanel::keyPressed (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();

    // Escape with Shift, Ctrl or Alt held is returned unhandled, so it passes on to other key
    // listeners.
    if (key.getKeyCode() == juce::KeyPress::escapeKey
        && ! mods.isShiftDown() && ! mods.isCtrlDown() && ! mods.isAltDown())
    {
        setVisible (false);
        return true;
    }

    return false;
}
