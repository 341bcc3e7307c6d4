/*
 * Renders the editor to an image with testutil::snapshot and checks the painted pixels. The tests
 * cover the default size against a stored reference image, the about panel's dimming veil, and how
 * the background, panels, dividers and captions scale with the window width. They also check that
 * the tempo caption goes away while the processor reports a host tempo. The helpers count pixels
 * brighter than 0.4 inside a rectangle, find the rightmost column holding such a pixel, and map
 * rectangles from the 960-wide design layout onto a scaled window. Each test builds its own
 * processor and editor, so no state is shared between tests.
 */
#include "engine/vocalchain/NerrinProcessor.h"
#include "ui/vocalchain/NerrinEditor.h"

#include "tests/common/UiTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
    using testutil::channelDistance;

    // Pixels clearly brighter than the dark background: text, logo and lit artwork.
    int brightPixels (const juce::Image& image, juce::Rectangle<int> area)
    {
        // Counts pixels over the half-open area, so right and bottom edges are excluded; a 200 x
        // 30 area can hold at most 6000 bright pixels.
        int count = 0;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (image.getPixelAt (x, y).getBrightness() > 0.4f)
                    ++count;
        return count;
    }

    // Scans columns from right to left and returns the first x holding a pixel brighter than 0.4,
    // or -1 when the area has none; the tests use it to prove right alignment.
    int rightmostBrightColumn (const juce::Image& image, juce::Rectangle<int> area)
    {
        for (int x = area.getRight() - 1; x >= area.getX(); --x)
            for (int y = area.getY(); y < area.getBottom(); ++y)
                if (image.getPixelAt (x, y).getBrightness() > 0.4f)
                    return x;
        return -1;
    }

    // Scales each of x, y, width and height on its own and rounds each one; at s = 1.5 the
    // rectangle {496, 18, 66, 28} becomes {744, 27, 99, 42}.
    juce::Rectangle<int> scaled (juce::Rectangle<int> design, double s)
    {
        return { juce::roundToInt (design.getX() * s), juce::roundToInt (design.getY() * s),
                 juce::roundToInt (design.getWidth() * s), juce::roundToInt (design.getHeight() * s) };
    }
}

//==============================================================================
TEST (NerrinEditorPainting, DefaultSizeMatchesTheReference)
{
    NerrinProcessor processor;
    NerrinEditor editor (processor);
    const auto render = testutil::snapshot (editor);
    // 960 x 462 is the editor's default size, and the reference comparison below relies on these
    // dimensions.
    ASSERT_EQ (render.getWidth(), 960);
    ASSERT_EQ (render.getHeight(), 462);

    testutil::checkAgainstGolden (render, "nerrin_editor_default");
}

TEST (NerrinEditorPainting, OpenAboutPanelCoversTheEditor)
{
    NerrinProcessor processor;
    NerrinEditor editor (processor);
    const auto closed = testutil::snapshot (editor);
    // Calls the logo hit area's click handler directly, so no mouse event or message loop is
    // needed to open the panel.
    editor.logoHit.onClick();
    // Each veil sample must fall below 60% of its brightness with the panel closed; the 0.01 slack
    // lets pixels that were already black still pass.
    const auto open = testutil::snapshot (editor);

    // The dimming veil darkens everything outside the card (the card itself
    // carries the build date, so only the veil is compared).
    for (const auto& p : { juce::Point<int> (60, 200), juce::Point<int> (900, 420), juce::Point<int> (850, 30) })
        EXPECT_LT (open.getPixelAt (p.x, p.y).getBrightness(), closed.getPixelAt (p.x, p.y).getBrightness() * 0.6f + 0.01f)
            << p.x << ", " << p.y;

    // The card's border lies where the panel centres it: (290, 71, 380, 320).
    EXPECT_LE (channelDistance (open.getPixelAt (290, 231), Palette::cardBorder), 12);
}

// The parameter is the window width in pixels; the suite is instantiated below with three widths.
class EditorPaintingAtScale : public ::testing::TestWithParam<int> {};

TEST_P (EditorPaintingAtScale, BackgroundPanelsAndDividersScaleWithTheWindow)
{
    const int width = GetParam();
    NerrinProcessor processor;
    // The width goes into the processor's parameter state before the editor is built, so the
    // editor starts at that width.
    processor.parameters.state.setProperty ("uiWidth", width, nullptr);
    NerrinEditor editor (processor);
    // The scale factor relative to the design width: 1440 gives 1.5 and 1920 gives 2.
    const double s = width / 960.0;
    const auto image = testutil::snapshot (editor);
    ASSERT_EQ (image.getWidth(), width);

    // Scales design coordinates and truncates them; at s = 1.5 the point (24.2, 200) reads pixel
    // (36, 300).
    const auto at = [&image, s] (double x, double y) { return image.getPixelAt ((int) (x * s), (int) (y * s)); };

    // The background covers the whole window, opaque, down to its last row.
    for (const auto& corner : { juce::Point<int> (0, 0), juce::Point<int> (width - 1, 0),
                                juce::Point<int> (0, image.getHeight() - 1), juce::Point<int> (width - 1, image.getHeight() - 1) })
        EXPECT_EQ (image.getPixelAt (corner.x, corner.y).getAlpha(), 255);
    // The middle of the last row must show the background's bottom colour, to within 6 per
    // channel.
    EXPECT_LE (channelDistance (image.getPixelAt (width / 2, image.getHeight() - 1), Palette::backgroundBottom), 6);

    // Panel outlines on the left edges of both panels.
    EXPECT_LE (channelDistance (at (24.2, 200.0), Palette::outline), 8);
    EXPECT_LE (channelDistance (at (24.2, 390.0), Palette::outline), 8);

    // Panel body: the vertical gradient, between its two colours.
    const auto body = at (300.0, 300.0);
    // The panel gradient is taken to start at design y 76 and span 250 units, so at y 300 the
    // blend fraction is 224 / 250 = 0.896.
    const auto expected = Palette::panelTop.interpolatedWith (Palette::panelBottom, (300.0f - 76.0f) / 250.0f);
    EXPECT_LE (channelDistance (body, expected), 4);

    // Dividers are lighter than the panel next to them.
    for (const auto& d : { juce::Point<double> (336.0, 300.0), juce::Point<double> (468.0, 300.0),
                           juce::Point<double> (636.0, 300.0), juce::Point<double> (260.0, 436.0),
                           juce::Point<double> (550.0, 436.0), juce::Point<double> (764.0, 436.0) })
    {
        // The divider column uses floor(x * s - 0.25) instead of plain truncation; at s = 1.5, x
        // 336 gives floor(503.75) = 503. The sample 6 design units to its left must have a blue
        // channel at least 4 lower.
        const auto line = image.getPixelAt ((int) std::floor (d.x * s - 0.25), (int) (d.y * s));
        const auto beside = at (d.x - 6.0, d.y);
        EXPECT_GT ((int) line.getBlue(), (int) beside.getBlue() + 3) << d.x << ", " << d.y;
    }

    // The top hairline brightens the first row.
    EXPECT_GT (at (480.0, 0.0).getBrightness(), at (480.0, 3.0).getBrightness() + 0.04f);

    // Logo, "TEMPO" right-aligned before the tempo bar, "PRESET" before the box.
    EXPECT_GT (brightPixels (image, scaled ({ 26, 17, 200, 30 }, s)), 200.0 * s * s);
    // The caption box ends at design x 562, and right-aligned text must reach at least scaled
    // column 552.
    const auto tempoCaption = scaled ({ 496, 18, 66, 28 }, s);
    EXPECT_GT (brightPixels (image, tempoCaption), 20);
    EXPECT_GE (rightmostBrightColumn (image, tempoCaption), juce::roundToInt (552 * s));
    const auto presetCaption = scaled ({ 702, 18, 56, 28 }, s);
    EXPECT_GT (brightPixels (image, presetCaption), 20);
    EXPECT_GE (rightmostBrightColumn (image, presetCaption), juce::roundToInt (748 * s));
}

// Runs the scaled test at 1x, 1.5x and 2x the design width.
INSTANTIATE_TEST_SUITE_P (NerrinEditor, EditorPaintingAtScale, ::testing::Values (960, 1440, 1920));

TEST (NerrinEditorPainting, HostTempoClearsTheTempoCaptionAndBar)
{
    NerrinProcessor processor;
    NerrinEditor editor (processor);
    // This area spans design x 496 to 678, covering both the caption and the tempo bar.
    const juce::Rectangle<int> tempoArea (496, 18, 182, 28);   // caption and bar
    const auto presetCaption = juce::Rectangle<int> (702, 18, 56, 28);

    const auto without = testutil::snapshot (editor);
    EXPECT_GT (brightPixels (without, tempoArea), 20);

    // A nonzero host tempo followed by one manual timer tick updates the editor without a message
    // loop. Afterwards the tempo area must hold no bright pixel, while the preset caption stays
    // exactly as it was.
    processor.hostBpm.store (120.0f);
    editor.timerCallback();
    const auto with = testutil::snapshot (editor);
    EXPECT_EQ (brightPixels (with, tempoArea), 0);
    EXPECT_EQ (brightPixels (with, presetCaption), brightPixels (without, presetCaption));

    // Storing 0 brings the caption and bar back, so a tempo of zero counts as having no host
    // tempo.
    processor.hostBpm.store (0.0f);
    editor.timerCallback();
    EXPECT_GT (brightPixels (testutil::snapshot (editor), tempoArea), 20);
}
