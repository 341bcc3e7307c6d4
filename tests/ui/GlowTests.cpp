/*
 * Pins the glow, font and palette helpers to exact numbers. drawGlowStroke and drawGlowDot are
 * checked in two ways. testutil::RecordingContext records each drawing call, so pass order,
 * widths, fills and transforms can be read back, and rendered pixels show the drawn result.
 * glowAlpha, makeFont, makeValueFont and the Palette constants are compared with literal values.
 */
#include "KitTestSupport.h"

#include <gtest/gtest.h>

using testutil::Operation;

namespace
{
    // halo holds the expected alphas of the three halo passes, widest first.
    struct GlowCase
    {
        const char* name;
        juce::uint8 colourAlpha;
        float strength;
        int halo[3];
    };

    // The halos follow glowAlpha's factors 0.07, 0.13 and 0.24, rounded and clamped to 0..255. For
    // example, 255 * 0.07 = 17.85 gives 18, 128 * 0.13 = 16.64 gives 17, and 255 * 5 * 0.24 = 306
    // clamps to 255. Zero or negative strength gives 0.
    const GlowCase glowCases[] = {
        { "opaque, strength 1",        255, 1.0f,  { 18, 33, 61 } },
        { "half transparent",          128, 1.0f,  { 9, 17, 31 } },
        { "strength 5 clamps pass 3",  255, 5.0f,  { 89, 166, 255 } },
        { "strength 20 clamps all",    255, 20.0f, { 255, 255, 255 } },
        { "strength 0",                255, 0.0f,  { 0, 0, 0 } },
        { "negative strength",         255, -1.0f, { 0, 0, 0 } },
    };

    // A 60-px horizontal line at y = 50, centred in the 100 x 100 target.
    juce::Path horizontalLine()
    {
        juce::Path p;
        p.startNewSubPath (20.0f, 50.0f);
        p.lineTo (80.0f, 50.0f);
        return p;
    }
}

class GlowStrokeTable : public ::testing::TestWithParam<GlowCase> {};

TEST_P (GlowStrokeTable, PassesUseTheTabledWidthsAndAlphas)
{
    const auto& c = GetParam();
    // The RGB stays fixed while each case sets its own alpha.
    const auto colour = juce::Colour (0x4fd8ffu).withAlpha (c.colourAlpha);

    juce::Image target (juce::Image::ARGB, 100, 100, true);
    testutil::RecordingContext context (target);
    juce::Graphics g (context);
    drawGlowStroke (g, horizontalLine(), colour, 4.0f, c.strength);

    const auto strokes = context.ofKind (Operation::Kind::strokePath);
    // Exactly four strokes: the three halo passes, then the core.
    ASSERT_EQ (strokes.size(), 4u);

    // 3.4, 2.3, 1.5 and 1 times the 4.0 width.
    const float widths[] = { 13.6f, 9.2f, 6.0f, 4.0f };
    for (size_t i = 0; i < 4; ++i)
    {
        SCOPED_TRACE (i);
        EXPECT_NEAR (strokes[i].thickness, widths[i], 1.0e-4f);
        ASSERT_TRUE (strokes[i].fill.isColour());
        const auto drawn = strokes[i].fill.colour;
        EXPECT_EQ (drawn.getRed(), colour.getRed());
        EXPECT_EQ (drawn.getGreen(), colour.getGreen());
        EXPECT_EQ (drawn.getBlue(), colour.getBlue());
        // The last pass is the core, drawn in the colour's own alpha rather than a halo alpha.
        EXPECT_EQ ((int) drawn.getAlpha(), i < 3 ? c.halo[i] : (int) c.colourAlpha);
        // Widths are passed as thickness, not produced by scaling the graphics context.
        EXPECT_TRUE (strokes[i].transform.isIdentity());
    }
}

TEST_P (GlowStrokeTable, OuterHaloPixelsCarryThePassAlpha)
{
    const auto& c = GetParam();
    const auto colour = juce::Colour (0x4fd8ffu).withAlpha (c.colourAlpha);

    // Width 10: the widest halo reaches 17 px from the line, the next only 11.5,
    // so the row 14 px below the line is covered by the widest halo alone.
    const auto image = testutil::render (100, 100, [&] (juce::Graphics& g)
    {
        drawGlowStroke (g, horizontalLine(), colour, 10.0f, c.strength);
    });

    // Pixel centres at y = 64.5 and 35.5 both lie 14.5 px from the line, inside only the widest
    // halo.
    EXPECT_NEAR ((int) testutil::pixel (image, 50, 64).getAlpha(), c.halo[0], 1);
    EXPECT_NEAR ((int) testutil::pixel (image, 50, 35).getAlpha(), c.halo[0], 1);
    // The core is drawn in the colour's own alpha on top of everything.
    EXPECT_GE ((int) testutil::pixel (image, 50, 50).getAlpha(), (int) c.colourAlpha - 1);
}

INSTANTIATE_TEST_SUITE_P (Glow, GlowStrokeTable, ::testing::ValuesIn (glowCases),
                          [] (const auto& testInfo)
                          {
                              auto name = juce::String (testInfo.param.name).retainCharacters (
                                  "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 ");
                              return name.replaceCharacter (' ', '_').toStdString();
                          });

TEST (Glow, AlphaIsFormedStrengthFirstAndRounded)
{
    EXPECT_EQ (glowAlpha (255, 1.0f, 0.07f), 18);
    EXPECT_EQ (glowAlpha (255, 1.0f, 0.13f), 33);
    EXPECT_EQ (glowAlpha (255, 1.0f, 0.24f), 61);
    // Zero colour alpha stays 0 whatever the strength.
    EXPECT_EQ (glowAlpha (0, 100.0f, 0.24f), 0);
    // Large strengths clamp to 255, and large negative ones to 0.
    EXPECT_EQ (glowAlpha (255, 1000.0f, 0.07f), 255);
    EXPECT_EQ (glowAlpha (255, -1000.0f, 0.07f), 0);
}

TEST (Glow, EmptyPathDrawsNothing)
{
    juce::Image target (juce::Image::ARGB, 40, 40, true);
    testutil::RecordingContext context (target);
    juce::Graphics g (context);
    drawGlowStroke (g, juce::Path(), juce::Colours::white, 4.0f, 1.0f);

    // An empty path records no strokes and leaves the target transparent.
    EXPECT_TRUE (context.ofKind (Operation::Kind::strokePath).empty());
    EXPECT_TRUE (testutil::sameImage (target, juce::Image (juce::Image::ARGB, 40, 40, true)));
}

TEST (Glow, EmptyClipDrawsNothing)
{
    const auto image = testutil::render (40, 40, [] (juce::Graphics& g)
    {
        // With an empty clip nothing reaches the image, even at width 8.
        g.reduceClipRegion (juce::Rectangle<int>());
        juce::Path p;
        p.startNewSubPath (0.0f, 20.0f);
        p.lineTo (40.0f, 20.0f);
        drawGlowStroke (g, p, juce::Colours::white, 8.0f, 1.0f);
    });

    EXPECT_TRUE (testutil::sameImage (image, juce::Image (juce::Image::ARGB, 40, 40, true)));
}

namespace
{
    // One dot case: the colour's alpha, the strength, and the expected alpha at the halo's centre.
    struct DotCase
    {
        juce::uint8 colourAlpha;
        float strength;
        int haloAlpha;
    };
}

class GlowDotTable : public ::testing::TestWithParam<DotCase> {};

TEST_P (GlowDotTable, HaloFadesToTransparentAtTwoPointFourRadii)
{
    const auto& c = GetParam();
    const auto colour = juce::Colour (0x6bff94u).withAlpha (c.colourAlpha);

    juce::Image target (juce::Image::ARGB, 100, 100, true);
    testutil::RecordingContext context (target);
    juce::Graphics g (context);
    drawGlowDot (g, { 50.0f, 40.0f }, 5.0f, colour, c.strength);

    const auto ellipses = context.ofKind (Operation::Kind::fillEllipse);
    ASSERT_EQ (ellipses.size(), 2u);

    const auto& halo = ellipses[0];
    ASSERT_TRUE (halo.fill.isGradient());
    const auto& gradient = *halo.fill.gradient;
    EXPECT_TRUE (gradient.isRadial);
    EXPECT_EQ (gradient.point1, juce::Point<float> (50.0f, 40.0f));
    // The gradient ends 12 px out, 2.4 times the radius of 5.
    EXPECT_EQ (gradient.point2, juce::Point<float> (62.0f, 40.0f));
    // The centre alpha is 0.6 of the colour's: 255 gives 153, 128 gives 76.8, rounded to 77. At
    // strength 3 it clamps to 255.
    EXPECT_EQ ((int) gradient.getColour (0).getAlpha(), c.haloAlpha);
    EXPECT_EQ ((int) gradient.getColour (gradient.getNumColours() - 1).getAlpha(), 0);
    EXPECT_EQ (gradient.getColour (0).withAlpha ((juce::uint8) 255), colour.withAlpha ((juce::uint8) 255));
    // The halo ellipse is the square 12 px either side of the centre.
    EXPECT_EQ (halo.area, juce::Rectangle<float> (38.0f, 28.0f, 24.0f, 24.0f));

    const auto& core = ellipses[1];
    ASSERT_TRUE (core.fill.isColour());
    EXPECT_EQ (core.fill.colour, colour);
    // The core is the solid radius-5 disc in the unmodified colour, drawn after the halo.
    EXPECT_EQ (core.area, juce::Rectangle<float> (45.0f, 35.0f, 10.0f, 10.0f));
}

INSTANTIATE_TEST_SUITE_P (Glow, GlowDotTable, ::testing::Values (DotCase { 255, 1.0f, 153 },
                                                                 DotCase { 128, 1.0f, 77 },
                                                                 DotCase { 255, 0.0f, 0 },
                                                                 DotCase { 255, 3.0f, 255 }));

TEST (Glow, DotPixelsShowCoreAndFadingHalo)
{
    const auto image = testutil::render (100, 100, [] (juce::Graphics& g)
    {
        drawGlowDot (g, { 50.0f, 50.0f }, 6.0f, juce::Colour (0xff6bff94u), 1.0f);
    });

    EXPECT_EQ (testutil::pixel (image, 50, 50), juce::Colour (0xff6bff94u));
    // Halfway out the halo has faded to about half of its 153.
    EXPECT_NEAR ((int) testutil::pixel (image, 50 + 10, 50).getAlpha(), 153 * (1.0 - 10.5 / 14.4), 8);
    // The pixel centre at 66.5 is 16.5 px out, beyond the 14.4-px halo.
    EXPECT_EQ ((int) testutil::pixel (image, 50 + 16, 50).getAlpha(), 0);
}

TEST (Fonts, BoldAndKerningAreTheOnlyDifferences)
{
    const auto caption = makeFont (10.0f, true, 0.2f);
    const auto plain = makeFont (10.0f, false, 0.0f);

    EXPECT_FLOAT_EQ (caption.getHeight(), 10.0f);
    EXPECT_FLOAT_EQ (plain.getHeight(), 10.0f);
    EXPECT_EQ (caption.getTypefaceName(), plain.getTypefaceName());
    // Both fonts use the platform's default sans-serif face.
    EXPECT_EQ (caption.getTypefaceName(), juce::Font::getDefaultSansSerifFontName());
    EXPECT_TRUE (caption.isBold());
    EXPECT_FALSE (plain.isBold());
    EXPECT_FLOAT_EQ (caption.getExtraKerningFactor(), 0.2f);
    EXPECT_FLOAT_EQ (plain.getExtraKerningFactor(), 0.0f);
}

TEST (Fonts, ValueFontIsThePlainDefaultMonospacedFace)
{
    const auto font = makeValueFont (12.0f);
    EXPECT_EQ (font.getTypefaceName(), juce::Font::getDefaultMonospacedFontName());
    EXPECT_FLOAT_EQ (font.getHeight(), 12.0f);
    EXPECT_FALSE (font.isBold());
    EXPECT_FLOAT_EQ (font.getExtraKerningFactor(), 0.0f);
}

TEST (Palette, ColoursAreTheFixedArgbValues)
{
    // Each palette entry with its exact ARGB value, alpha in the top byte.
    const std::pair<juce::Colour, juce::uint32> table[] = {
        { Palette::accent, 0xff4fd8ffu },         { Palette::accentViolet, 0xff9a8bffu },
        { Palette::warning, 0xffff9a3cu },        { Palette::activity, 0xff6bff94u },
        { Palette::backgroundTop, 0xff121a2cu },  { Palette::backgroundBottom, 0xff0b111du },
        { Palette::panelTop, 0xff141d31u },       { Palette::panelBottom, 0xff0f1726u },
        { Palette::well, 0xff070b14u },           { Palette::outline, 0xff26314bu },
        { Palette::cardBorder, 0xff2d3a5au },     { Palette::divider, 0xff1b2540u },
        { Palette::toggleOnBorder, 0xff17789au }, { Palette::labelText, 0xff8793adu },
        { Palette::valueText, 0xccffffffu },      { Palette::text, 0xffe8eefbu },
        { Palette::textDisabled, 0xff55617cu },
    };

    for (const auto& [colour, argb] : table)
        EXPECT_EQ (colour.getARGB(), argb);
}
