/*
 * Renders the kit's dials, about panel, brand, glow helpers and embedded images onto the editors'
 * gradient background, and passes each render to testutil::checkAgainstGolden under a fixed name.
 * onBackground paints the background first and then the component at its own position, so every
 * reference shares the same backdrop. The GoldenComparison tests render the about panel twice to
 * show that renders repeat exactly. They then alter small areas with withoutArea and withDot to
 * show that per-tile limits catch changes the whole-image mean would miss, and that a failure
 * names the worst tile and writes a diff image.
 */
#include "KitTestSupport.h"

#include <LumtaroImages.h>
#include <NerrinImages.h>
#include <gtest/gtest.h>
#include <gtest/gtest-spi.h>

// Renders of the kit's pieces, written to <build>/screenshots/ for people to look
// at and compared with the references in tests/ui/golden/. Run with
// UPDATE_GOLDEN=1 to accept the current renders as the new references.

namespace
{
    using testutil::checkAgainstGolden;

    void paintBackground (juce::Graphics& g, juce::Rectangle<float> area)
    {
        // Both gradient points have x = 0, so the colour varies only from the area's top to its
        // bottom.
        g.setGradientFill (juce::ColourGradient (Palette::backgroundTop, 0.0f, area.getY(),
                                                 Palette::backgroundBottom, 0.0f, area.getBottom(), false));
        g.fillRect (area);
    }

    // A stand-in editor: the background, with the component painted at its place.
    juce::Image onBackground (juce::Component& component, int width, int height)
    {
        return testutil::render (width, height, [&] (juce::Graphics& g)
        {
            paintBackground (g, { 0.0f, 0.0f, (float) width, (float) height });
            // Restores the origin once the component has painted, so later drawing on g is not
            // shifted.
            juce::Graphics::ScopedSaveState state (g);
            g.setOrigin (component.getPosition());
            // Paints the component with its children, translated to where the component sits in
            // its parent.
            component.paintEntireComponent (g, false);
        });
    }

    // One gallery entry; name is also the golden reference's file name.
    struct DialVariant
    {
        const char* name;
        const char* parameterID;
        const char* label;
        juce::Colour accent;
        bool bipolar;
        int compact;
        bool showValue;
        bool enabled;
    };

    const DialVariant dialVariants[] = {
        { "dial_normal",   "clarity", "CLARITY", Palette::accent,       false, 0, true,  true },
        { "dial_bipolar",  "formant", "FORMANT", Palette::accent,       true,  0, true,  true },
        { "dial_violet",   "clarity", "MIX",     Palette::accentViolet, false, 0, true,  true },
        { "dial_compact",  "clarity", "PWM",     Palette::accent,       false, 1, true,  true },
        { "dial_no_value", "clarity", "PWM",     Palette::accent,       false, 1, false, true },
        { "dial_disabled", "formant", "FORMANT", Palette::accent,       true,  0, true,  false },
    };
}

class DialGallery : public ::testing::TestWithParam<DialVariant> {};

TEST_P (DialGallery, MatchesTheReference)
{
    const auto& v = GetParam();
    testutil::TestProcessor processor;
    HuxLookAndFeel lookAndFeel;

    // Compact argument 1 gets the 70 x 86 compact cell; anything else gets the 100 x 132 normal
    // one.
    const int w = v.compact == 1 ? 70 : 100, h = v.compact == 1 ? 86 : 132;
    const int pad = 12;

    juce::Component editor;
    editor.setLookAndFeel (&lookAndFeel);
    // Three cells side by side with 12-px gaps and margins: 12 + 3 * (100 + 12) = 348 wide and 132
    // + 24 = 156 high for normal dials.
    editor.setBounds (0, 0, pad + 3 * (w + pad), h + 2 * pad);

    std::vector<std::unique_ptr<Dial>> dials;
    for (int i = 0; i < 3; ++i)
    {
        auto dial = std::make_unique<Dial> (processor.parameters, v.parameterID, v.label, v.accent, v.bipolar, v.compact);
        dial->showValue = v.showValue;
        dial->setBounds (pad + i * (w + pad), pad, w, h);
        editor.addAndMakeVisible (*dial);
        dials.push_back (std::move (dial));
    }

    // Disabling the parent after the dials are added lets the disabled variant render all three
    // greyed out.
    editor.setEnabled (v.enabled);

    // Minimum, middle and maximum, each dial showing its own value.
    for (int i = 0; i < 3; ++i)
    {
        auto& slider = dials[(size_t) i]->slider;
        // All three dials share one parameter, and an attached slider follows it both ways.
        // Setting one dial would move the others too, so each is detached before it gets its own
        // value.
        dials[(size_t) i]->attachment.reset();
        // i = 0, 1, 2 gives minimum, middle and maximum; for formant that is -12, 0 and 12.
        slider.setValue (slider.getMinimum() + (slider.getMaximum() - slider.getMinimum()) * 0.5 * i,
                         juce::sendNotificationSync);
    }

    checkAgainstGolden (onBackground (editor, editor.getWidth(), editor.getHeight()), v.name);
    // Detaches the local look-and-feel before it goes out of scope at the end of the test.
    editor.setLookAndFeel (nullptr);
}

INSTANTIATE_TEST_SUITE_P (Gallery, DialGallery, ::testing::ValuesIn (dialVariants),
                          [] (const auto& testInfo) { return std::string (testInfo.param.name); });

TEST (Gallery, AboutPanel)
{
    HuxLookAndFeel lookAndFeel;
    AboutPanel panel (juce::ImageCache::getFromMemory (LumtaroImages::lumtaro_logo_png, LumtaroImages::lumtaro_logo_pngSize),
                      juce::ImageCache::getFromMemory (TalvanoImages::talvano_stacked_png, TalvanoImages::talvano_stacked_pngSize),
                      "VST3", WebAddresses::lumtaroPageShort, WebAddresses::lumtaroPage);
    panel.setLookAndFeel (&lookAndFeel);
    panel.setBounds (0, 0, 920, 640);
    panel.setVisible (true);

    // The build line (cx + 24, cy + 182, 332, 22) carries the build date, which
    // changes from day to day; only that row is covered.
    auto render = onBackground (panel, 920, 640);
    {
        juce::Graphics g (render);
        g.setColour (juce::Colours::magenta);
        // With the comment's offsets, (294, 342) puts the card's origin at cx = 270, cy = 160.
        // Only that 332 x 22 row is covered, so the rest of the panel is still compared.
        g.fillRect (294, 342, 332, 22);
    }
    checkAgainstGolden (render, "about_panel");
    panel.setLookAndFeel (nullptr);
}

TEST (Gallery, Brand)
{
    TalvanoBrand brand;
    // At (20, 10) inside a 156 x 48 image, the 116 x 28 brand gets 20-px side margins and 10-px
    // top and bottom margins.
    brand.setBounds (20, 10, 116, 28);
    checkAgainstGolden (onBackground (brand, 156, 48), "brand");
}

TEST (Gallery, GlowAndShadow)
{
    const auto image = testutil::render (360, 160, [] (juce::Graphics& g)
    {
        paintBackground (g, { 0.0f, 0.0f, 360.0f, 160.0f });

        // The shadow is drawn under the same rounded rectangle that is filled next, so it shows
        // only around the card.
        drawSoftShadow (g, { 20.0f, 20.0f, 140.0f, 120.0f }, 12.0f, 10, 6.0f, 0.65f);
        g.setGradientFill (juce::ColourGradient (Palette::panelTop, 0.0f, 20.0f, Palette::panelBottom, 0.0f, 140.0f, false));
        g.fillRoundedRectangle ({ 20.0f, 20.0f, 140.0f, 120.0f }, 12.0f);
        g.setColour (Palette::outline);
        // Inset by half a pixel so the 1-px outline lands on whole pixels inside the filled card.
        g.drawRoundedRectangle ({ 20.5f, 20.5f, 139.0f, 119.0f }, 12.0f, 1.0f);

        juce::Path wave;
        wave.startNewSubPath (34.0f, 80.0f);
        // 56 segments 2 px apart run from x = 34 to 146, swinging 28 px either side of y = 80.
        for (int i = 1; i <= 56; ++i)
            wave.lineTo (34.0f + 2.0f * (float) i, 80.0f - 28.0f * std::sin ((float) i * 0.2f));
        drawGlowStroke (g, wave, Palette::accent, 2.5f, 1.0f);

        const juce::Colour dots[] = { Palette::accent, Palette::activity, Palette::warning, Palette::accentViolet };
        for (int i = 0; i < 4; ++i)
        {
            // Top row: each colour at full alpha and glow strength 1.
            drawGlowDot (g, { 200.0f + 40.0f * (float) i, 50.0f }, 4.0f, dots[i], 1.0f);
            // Bottom row: the same colours at alpha 128 with strength 0, for comparison with the
            // top row.
            drawGlowDot (g, { 200.0f + 40.0f * (float) i, 110.0f }, 4.0f, dots[i].withAlpha ((juce::uint8) 128), 0.0f);
        }
    });

    checkAgainstGolden (image, "glow_and_shadow");
}

TEST (Gallery, EmbeddedImages)
{
    // Each embedded PNG with the pixel size it must decode to.
    struct Embedded { const char* data; int size; int width, height; };
    const Embedded images[] = {
        { LumtaroImages::lumtaro_logo_png,    LumtaroImages::lumtaro_logo_pngSize,    1200, 125 },
        { TalvanoImages::talvano_wide_png,    TalvanoImages::talvano_wide_pngSize,     720, 110 },
        { TalvanoImages::talvano_stacked_png, TalvanoImages::talvano_stacked_pngSize,  400, 258 },
        { NerrinImages::nerrin_logo_png,     NerrinImages::nerrin_logo_pngSize,     1100, 149 },
        { NerrinImages::title_mix_png,       NerrinImages::title_mix_pngSize,        420, 122 },
        { NerrinImages::title_verb_png,      NerrinImages::title_verb_pngSize,       420,  77 },
        { NerrinImages::title_echo_png,      NerrinImages::title_echo_pngSize,       420,  79 },
        { NerrinImages::title_space_png,     NerrinImages::title_space_pngSize,      420,  70 },
        { NerrinImages::title_tone_png,      NerrinImages::title_tone_pngSize,       420,  75 },
    };

    // Each image at its natural size on the editors' background, and the way the
    // editors use them: logos in the header, titles at caption height.
    const auto sheet = testutil::render (1240, 1120, [&] (juce::Graphics& g)
    {
        paintBackground (g, { 0.0f, 0.0f, 1240.0f, 1120.0f });
        int y = 10, x = 10, rowHeight = 0;

        for (const auto& e : images)
        {
            const auto image = juce::ImageCache::getFromMemory (e.data, e.size);
            // An ASSERT inside the drawing lambda returns only from the lambda, so a size mismatch
            // ends the sheet's drawing early.
            ASSERT_EQ (image.getWidth(), e.width);
            ASSERT_EQ (image.getHeight(), e.height);
            EXPECT_TRUE (image.hasAlphaChannel());

            // A row wraps when the next image would pass x = 1230. The 1200-wide logo leaves x =
            // 1220, so the 720-wide image starts a new row at y = 10 + 125 + 10 = 145. The
            // 400-wide image still fits beside it at x = 740.
            if (x + e.width > 1230)
            {
                x = 10;
                y += rowHeight + 10;
                rowHeight = 0;
            }

            g.setOpacity (1.0f);
            g.drawImageAt (image, x, y);
            x += e.width + 10;
            rowHeight = juce::jmax (rowHeight, e.height);
        }

        // Headers go 20 px below the tallest image of the last row.
        y += rowHeight + 20;
        const auto header = [&] (const Embedded& e, juce::Rectangle<float> area, int placement, float opacity)
        {
            // Draws the image fitted into area with the given placement and opacity.
            drawImageFitted (g, juce::ImageCache::getFromMemory (e.data, e.size), area, opacity, {}, placement);
        };

        const int leftMid = juce::RectanglePlacement::xLeft | juce::RectanglePlacement::yMid;
        header (images[0], { 24.0f, (float) y, 224.0f, 30.0f }, juce::RectanglePlacement::centred, 1.0f);
        header (images[1], { 278.0f, (float) y + 1.0f, 100.0f, 28.0f }, juce::RectanglePlacement::centred, 0.65f);
        header (images[3], { 420.0f, (float) y, 200.0f, 30.0f }, leftMid, 1.0f);
        header (images[2], { 660.0f, (float) y - 14.0f, 90.0f, 58.0f }, juce::RectanglePlacement::centred, 0.85f);

        for (int i = 0; i < 5; ++i)
        {
            const auto& e = images[4 + i];
            // Width keeps the aspect ratio at 11 px tall: a 420 x 122 title becomes about 37.9 px
            // wide.
            const float w = 11.0f * (float) e.width / (float) e.height;
            drawImageHighQuality (g, juce::ImageCache::getFromMemory (e.data, e.size),
                                  { 800.0f + 90.0f * (float) (i % 3), (float) y + 20.0f * (float) (i / 3), w, 11.0f }, 1.0f, {});
        }
    });

    checkAgainstGolden (sheet, "embedded_images");
}

//==============================================================================
// The comparison itself: repeated renders match exactly, and one missing small
// element fails even when the whole-image mean hardly moves.
namespace
{
    // The about panel rendered without the kit look-and-feel, used only by the comparison tests.
    juce::Image aboutRender()
    {
        AboutPanel panel (juce::ImageCache::getFromMemory (LumtaroImages::lumtaro_logo_png, LumtaroImages::lumtaro_logo_pngSize),
                          juce::ImageCache::getFromMemory (TalvanoImages::talvano_stacked_png, TalvanoImages::talvano_stacked_pngSize),
                          "VST3", WebAddresses::lumtaroPageShort, WebAddresses::lumtaroPage);
        panel.setBounds (0, 0, 920, 640);
        panel.setVisible (true);
        return onBackground (panel, 920, 640);
    }

    // The render with one area painted over by the colour just left of it, as if
    // what was drawn there had not been.
    juce::Image withoutArea (const juce::Image& image, juce::Rectangle<int> area)
    {
        // juce::Image shares its pixel data, so drawing on the reference itself would change every
        // holder of it. createCopy gives separate pixels.
        auto copy = image.createCopy();
        juce::Graphics g (copy);
        // Takes its colour from the pixel just left of the area's top-left corner, so area.getX()
        // must be at least 1.
        g.setColour (copy.getPixelAt (area.getX() - 1, area.getY()));
        g.fillRect (area);
        return copy;
    }

    juce::Image withDot (const juce::Image& image, juce::Point<float> centre, float diameter, juce::Colour colour)
    {
        auto copy = image.createCopy();
        juce::Graphics g (copy);
        g.setColour (colour);
        g.fillEllipse (juce::Rectangle<float> (diameter, diameter).withCentre (centre));
        return copy;
    }
}

TEST (GoldenComparison, RepeatedRendersMatchExactly)
{
    // Two independent renders must match pixel for pixel, not just stay within tolerance.
    const auto difference = testutil::compareImages (aboutRender(), aboutRender());
    EXPECT_TRUE (difference.sameSize);
    EXPECT_EQ (difference.worstTileMean, 0.0);
    EXPECT_EQ (difference.changedPixels, 0);
    EXPECT_TRUE (testutil::withinGoldenLimits (difference));
}

TEST (GoldenComparison, OneMissingSmallElementFails)
{
    const auto reference = aboutRender();

    struct Case { const char* what; juce::Image changed; juce::Rectangle<int> where; };
    const Case cases[] = {
        // 40 x 12 of the "Version 1.0.0" caption.
        { "blanked caption", withoutArea (reference, { 400, 248, 40, 12 }), { 400, 248, 40, 12 } },
        // The first letters of the link under the card's maker logo.
        { "blanked link text", withoutArea (reference, { 380, 392, 40, 12 }), { 380, 392, 40, 12 } },
        // A dial's end dot: about 3 px across in the dots' grey.
        { "extra dot", withDot (reference, { 120.5f, 300.5f }, 3.0f, juce::Colour (0xff4a5878u)), { 118, 298, 5, 5 } },
    };

    // Each case must slip past the whole-image mean, fail the golden limits, and be located by the
    // busiest tile.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto difference = testutil::compareImages (c.changed, reference);
        EXPECT_LT (difference.mean, testutil::goldenTolerance) << "the whole-image mean alone would pass it";
        EXPECT_FALSE (testutil::withinGoldenLimits (difference)) << difference.describe();
        EXPECT_TRUE (difference.busiestTile.intersects (c.where)) << difference.describe();
    }
}

TEST (GoldenComparison, CheckReportsTheWorstTile)
{
    // The temporary file's path is used as a fresh directory for the reference and the shots.
    const auto directory = juce::File::createTempFile ("golden");
    directory.createDirectory();
    const auto reference = aboutRender();
    ASSERT_TRUE (testutil::writePng (reference, directory.getChildFile ("panel.png")));

    // The unchanged image passes against its own reference.
    testutil::checkAgainstGolden (reference, "panel", directory, directory.getChildFile ("shots"));
    // Must raise exactly one non-fatal failure whose message contains the text. The blanked area
    // starting at (400, 248) falls in the tile whose corner is (400, 240).
    EXPECT_NONFATAL_FAILURE (testutil::checkAgainstGolden (withoutArea (reference, { 400, 248, 40, 12 }), "panel",
                                                           directory, directory.getChildFile ("shots")),
                             "worst tile (400, 240");
    // A failing check also writes a diff image into the shots directory.
    EXPECT_TRUE (directory.getChildFile ("shots/panel.diff.png").existsAsFile());
    directory.deleteRecursively();
}
