/*
 * Checks the kit's image helpers by what they produce: the area averaging in downscaleImage, the
 * pixels drawn by drawSoftShadow and its process-wide shadow cache, and drawImageHighQuality's
 * choice of resampler, its grid snapping and its scaled-image cache. It also checks where
 * drawImageFitted places an image. Pixel tests paint real images through testutil::render, while
 * the high-quality and fitted tests draw through a RecordingContext and inspect the drawImage
 * operations it logged. Both caches outlive each test, so the cache checks compare sizes before
 * and after, or first drive the cache to a known state.
 */
#include "KitTestSupport.h"

#include <gtest/gtest.h>

using testutil::Operation;

namespace
{
    // Stored (premultiplied) bytes of one pixel, in memory order.
    std::array<int, 4> rawPixel (const juce::Image& image, int x, int y)
    {
        // BitmapData gives the bytes as stored, so these tests compare premultiplied channel
        // values rather than the unpremultiplied colour that getPixelAt returns.
        const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);
        const auto* p = data.getPixelPointer (x, y);
        return { p[0], p[1], p[2], p[3] };
    }

    // The image is as wide as the list, one row high, and starts cleared, so only the listed
    // colours end up in it, from left to right.
    juce::Image imageFromRow (std::initializer_list<juce::uint32> argb)
    {
        juce::Image image (juce::Image::ARGB, (int) argb.size(), 1, true);
        int x = 0;
        for (auto c : argb)
            image.setPixelAt (x++, 0, juce::Colour (c));
        return image;
    }

    // The shadow cache lives for the whole process, so tests that watch it
    // growing use a width nobody has drawn yet (also under --gtest_repeat).
    int freshShadowWidth()
    {
        // Widths start at 70, above the 65 and 67 used by the unshared control renders below, and
        // each call moves on by one, so no two callers share a width.
        static int next = 70;
        return next++;
    }

    juce::Image solidImage (int w, int h, juce::Colour colour)
    {
        juce::Image image (juce::Image::ARGB, w, h, true);
        image.clear (image.getBounds(), colour);
        return image;
    }
}

//==============================================================================
TEST (DownscaleImage, TwoPixelsToOneIsTheRoundedMean)
{
    // Two opaque pixels shrink to one, which must be their per-channel mean, rounded, in every
    // stored byte including alpha.
    const auto source = imageFromRow ({ 0xff102030u, 0xff405061u });
    const auto result = downscaleImage (source, 1, 1);

    ASSERT_EQ (result.getWidth(), 1);
    ASSERT_EQ (result.getHeight(), 1);
    EXPECT_EQ (result.getFormat(), juce::Image::ARGB);

    // The streamed channel index shows which of the four bytes differs when a check fails.
    const auto a = rawPixel (source, 0, 0), b = rawPixel (source, 1, 0), r = rawPixel (result, 0, 0);
    for (int c = 0; c < 4; ++c)
        EXPECT_EQ (r[(size_t) c], juce::roundToInt ((a[(size_t) c] + b[(size_t) c]) * 0.5)) << c;
}

// From three pixels to two, each output pixel covers 1.5 source pixels. The first takes all of
// pixel 0 and half of pixel 1, and the second the other half of pixel 1 and all of pixel 2. Each
// weighted sum is divided by the 1.5 covered.
TEST (DownscaleImage, ThreePixelsToTwoUseFractionalCoverage)
{
    // Semi-transparent pixels: every stored channel is averaged on its own.
    const auto source = imageFromRow ({ 0x80ff0000u, 0xff00ff00u, 0x400000ffu });
    const auto result = downscaleImage (source, 2, 1);

    const auto p0 = rawPixel (source, 0, 0), p1 = rawPixel (source, 1, 0), p2 = rawPixel (source, 2, 0);
    const auto r0 = rawPixel (result, 0, 0), r1 = rawPixel (result, 1, 0);

    for (size_t c = 0; c < 4; ++c)
    {
        EXPECT_EQ (r0[c], juce::roundToInt ((1.0 * p0[c] + 0.5 * p1[c]) / 1.5)) << c;
        EXPECT_EQ (r1[c], juce::roundToInt ((0.5 * p1[c] + 1.0 * p2[c]) / 1.5)) << c;
    }
}

TEST (DownscaleImage, VerticalPassAveragesRowsToo)
{
    juce::Image source (juce::Image::ARGB, 1, 4, true);
    const juce::uint32 rows[] = { 0xff000000u, 0xff404040u, 0xff808080u, 0xffc0c0c0u };
    for (int y = 0; y < 4; ++y)
        source.setPixelAt (0, y, juce::Colour (rows[y]));

    // Four rows become two, so each output row is the mean of a pair: rows 0 and 1 give 0x20 per
    // colour channel and rows 2 and 3 give 0xa0.
    const auto result = downscaleImage (source, 1, 2);
    EXPECT_EQ (result.getPixelAt (0, 0), juce::Colour (0xff202020u));
    EXPECT_EQ (result.getPixelAt (0, 1), juce::Colour (0xffa0a0a0u));
}

TEST (DownscaleImage, EqualSizeIsAnExactArgbCopy)
{
    // An RGB source shows that even at equal size the result is converted to ARGB.
    juce::Image source (juce::Image::RGB, 5, 3, true);
    // A fixed seed makes the pixels repeatable, and alpha is forced to full because an RGB image
    // has none.
    juce::Random random (42);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            source.setPixelAt (x, y, juce::Colour ((juce::uint32) random.nextInt() | 0xff000000u));

    const auto result = downscaleImage (source, 5, 3);
    EXPECT_EQ (result.getFormat(), juce::Image::ARGB);
    EXPECT_TRUE (testutil::sameImage (result, source.convertedToFormat (juce::Image::ARGB)));
    // The result must own its own pixel buffer rather than share the source's.
    EXPECT_NE (result.getPixelData(), source.getPixelData());
}

TEST (DownscaleImage, DegenerateArgumentsDoNotCrash)
{
    // A target without pixels has nothing to hold: the result is a null image.
    EXPECT_FALSE (downscaleImage (solidImage (4, 4, juce::Colours::red), 0, 2).isValid());
    // A zero width and a negative height both count as a target without pixels.
    EXPECT_FALSE (downscaleImage (solidImage (4, 4, juce::Colours::red), 2, -1).isValid());

    // A source without pixels gives a transparent image of the requested size.
    const auto fromNull = downscaleImage (juce::Image(), 3, 2);
    ASSERT_TRUE (fromNull.isValid());
    EXPECT_EQ (fromNull.getBounds(), juce::Rectangle<int> (0, 0, 3, 2));
    EXPECT_TRUE (testutil::sameImage (fromNull, juce::Image (juce::Image::ARGB, 3, 2, true)));
}

//==============================================================================
TEST (SoftShadow, AreaThatRoundsToZeroDrawsAndCachesNothing)
{
    const auto before = getSoftShadowCacheSize();
    // A width of 0.4 and a height of 0.49 both round to zero, so neither call may draw or add a
    // cache entry.
    const auto image = testutil::render (60, 60, [] (juce::Graphics& g)
    {
        drawSoftShadow (g, { 10.0f, 10.0f, 0.4f, 30.0f }, 4.0f, 6, 2.0f, 0.6f);
        drawSoftShadow (g, { 10.0f, 10.0f, 30.0f, 0.49f }, 4.0f, 6, 2.0f, 0.6f);
    });

    EXPECT_EQ (getSoftShadowCacheSize(), before);
    EXPECT_TRUE (testutil::sameImage (image, juce::Image (juce::Image::ARGB, 60, 60, true)));
}

TEST (SoftShadow, LiesUnderTheAreaMovedDown)
{
    const auto image = testutil::render (120, 120, [] (juce::Graphics& g)
    {
        // The area spans y 20 to 60, and the offset of 10 moves the shadow to 30 to 70. The probe
        // at y 72 is then 2 below the shadow's edge, while the one at y 18 is 12 above it, so the
        // lower probe gets more shadow.
        drawSoftShadow (g, { 30.0f, 20.0f, 50.0f, 40.0f }, 6.0f, 8, 10.0f, 1.0f);
    });

    // Deep inside the shape the blur has full strength, far outside none.
    EXPECT_EQ (testutil::pixel (image, 55, 50), juce::Colour (0xff000000u));
    EXPECT_EQ (testutil::pixel (image, 55, 5).getAlpha(), 0);
    EXPECT_EQ (testutil::pixel (image, 5, 50).getAlpha(), 0);
    // The offset moves it down: more shadow below the area than above it.
    EXPECT_GT (testutil::pixel (image, 55, 72).getAlpha(), testutil::pixel (image, 55, 18).getAlpha());
}

TEST (SoftShadow, NearlyEqualCornersAndAlphasShareOneEntry)
{
    struct Case { float cornerA, cornerB, alphaA, alphaB; int w; };

    // Each case uses a fresh width, so its first draw is certain to add exactly one entry. The
    // first case pairs corners 10.2 and 10.7, and the second pairs alphas 0.651 and 0.659.
    for (const auto c : { Case { 10.2f, 10.7f, 0.6f, 0.6f, freshShadowWidth() },
                          Case { 8.0f, 8.0f, 0.651f, 0.659f, freshShadowWidth() } })
    {
        SCOPED_TRACE (c.w);
        const juce::Rectangle<float> area (12.0f, 12.0f, (float) c.w, 40.0f);
        const auto before = getSoftShadowCacheSize();

        const auto first = testutil::render (100, 80, [&] (juce::Graphics& g) { drawSoftShadow (g, area, c.cornerA, 5, 0.0f, c.alphaA); });
        EXPECT_EQ (getSoftShadowCacheSize(), before + 1);

        const auto second = testutil::render (100, 80, [&] (juce::Graphics& g) { drawSoftShadow (g, area, c.cornerB, 5, 0.0f, c.alphaB); });
        // No growth on the second draw means the key treats both values as equal.
        EXPECT_EQ (getSoftShadowCacheSize(), before + 1);

        // The second call blits the image rendered for the first.
        EXPECT_TRUE (testutil::sameImage (first, second));
    }

    // Control: the two alphas really do render differently when not shared
    // (0.651 → 166, 0.659 → 168 at full coverage).
    const auto a = testutil::render (100, 80, [] (juce::Graphics& g) { drawSoftShadow (g, { 12, 12, 67, 40 }, 8.0f, 5, 0.0f, 0.651f); });
    // Widths 67 and 65 keep these two renders from sharing an entry, and pixel (40, 30) lies well
    // inside both areas.
    const auto b = testutil::render (100, 80, [] (juce::Graphics& g) { drawSoftShadow (g, { 12, 12, 65, 40 }, 8.0f, 5, 0.0f, 0.659f); });
    EXPECT_EQ (testutil::pixel (a, 40, 30).getAlpha(), 166);
    EXPECT_EQ (testutil::pixel (b, 40, 30).getAlpha(), 168);
}

TEST (SoftShadow, AlphaZeroIsTransparentAndAboveOneDrawsLikeOne)
{
    // A fresh width is what makes the before + 1 check hold on every run.
    const juce::Rectangle<float> area (20.0f, 20.0f, (float) freshShadowWidth(), 29.0f);

    const auto before = getSoftShadowCacheSize();
    const auto none = testutil::render (80, 80, [&] (juce::Graphics& g) { drawSoftShadow (g, area, 5.0f, 4, 3.0f, 0.0f); });
    // Alpha 0 still renders and caches a shadow image; it just draws nothing visible.
    EXPECT_EQ (getSoftShadowCacheSize(), before + 1);
    EXPECT_TRUE (testutil::sameImage (none, juce::Image (juce::Image::ARGB, 80, 80, true)));

    const auto one = testutil::render (80, 80, [&] (juce::Graphics& g) { drawSoftShadow (g, area, 5.0f, 4, 3.0f, 1.0f); });
    // Alpha 1.5 must give the same pixels as 1.0.
    const auto over = testutil::render (80, 80, [&] (juce::Graphics& g) { drawSoftShadow (g, area, 5.0f, 4, 3.0f, 1.5f); });
    EXPECT_TRUE (testutil::sameImage (one, over));
    EXPECT_EQ (testutil::pixel (one, 38, 38), juce::Colour (0xff000000u));
}

TEST (SoftShadow, NonPositiveBlurGivesAHardShadowInsteadOfFailing)
{
    for (const int radius : { 0, -3 })
    {
        SCOPED_TRACE (radius);
        const auto image = testutil::render (60, 60, [&] (juce::Graphics& g)
        {
            // Each radius gets a different area height, so the two cases never draw the same area.
            drawSoftShadow (g, { 10.0f, 10.0f, 31.0f, 23.0f + (float) radius }, 0.0f, radius, 0.0f, 1.0f);
        });
        EXPECT_EQ (testutil::pixel (image, 20, 20), juce::Colour (0xff000000u));
        // Pixel 9 lies just left of the area's edge at x 10, and with no blur nothing spills onto
        // it.
        EXPECT_EQ (testutil::pixel (image, 9, 20).getAlpha(), 0);
    }
}

TEST (SoftShadow, DrawsAtFullOpacityWhateverWasSetBefore)
{
    const auto image = testutil::render (60, 60, [] (juce::Graphics& g)
    {
        g.setOpacity (0.2f);
        // The opacity of 0.2 set before the call must not weaken the shadow.
        drawSoftShadow (g, { 10.0f, 10.0f, 33.0f, 33.0f }, 0.0f, 3, 0.0f, 1.0f);
    });
    EXPECT_EQ (testutil::pixel (image, 26, 26).getAlpha(), 255);
}

//==============================================================================
namespace
{
    // Draws through a recording context with the given scale and returns the
    // image the renderer finally received.
    std::vector<Operation> recordHighQuality (const juce::Image& image, juce::Rectangle<float> area, float scale,
                                              juce::Point<float> origin = {}, float opacity = 1.0f)
    {
        // The 64 × 64 target only backs the context. The checks read the recorded operations, not
        // its pixels.
        juce::Image target (juce::Image::ARGB, 64, 64, true);
        testutil::RecordingContext context (target);
        juce::Graphics g (context);
        // The scale sits on the context before the call, so drawImageHighQuality sees the physical
        // scale it has to render for.
        g.addTransform (juce::AffineTransform::scale (scale));
        drawImageHighQuality (g, image, area, opacity, origin);
        return context.ofKind (Operation::Kind::drawImage);
    }
}

TEST (DrawImageHighQuality, ScaleBelowAQuarterIsTreatedAsAQuarter)
{
    const auto image = solidImage (400, 400, juce::Colours::orange);

    struct Case { float scale; int expectedSide; };
    // At scale 0.1 the 400-unit area is only 40 physical pixels, yet the image is kept at 100, a
    // quarter of 400. At 0.5 it is 200, and at 1.0 it stays 400.
    for (const auto c : { Case { 0.1f, 100 }, Case { 0.25f, 100 }, Case { 0.5f, 200 }, Case { 1.0f, 400 } })
    {
        SCOPED_TRACE (c.scale);
        const auto draws = recordHighQuality (image, { 0.0f, 0.0f, 400.0f, 400.0f }, c.scale);
        ASSERT_EQ (draws.size(), 1u);
        EXPECT_EQ (draws[0].image.getWidth(), c.expectedSide);
        EXPECT_EQ (draws[0].image.getHeight(), c.expectedSide);
        EXPECT_FLOAT_EQ (draws[0].opacity, 1.0f);
    }
}

TEST (DrawImageHighQuality, EnlargingInOneAxisRescalesBothWithJuce)
{
    juce::Image image (juce::Image::ARGB, 2, 2, true);
    image.setPixelAt (0, 0, juce::Colours::red);
    image.setPixelAt (1, 0, juce::Colours::blue);
    image.setPixelAt (0, 1, juce::Colours::green);
    image.setPixelAt (1, 1, juce::Colours::white);

    // A 2 × 2 image into a 4 × 1 area is enlarged in width and reduced in height. Because one axis
    // grows, the whole image is expected to go through JUCE's high-quality rescale rather than the
    // area average.
    const auto draws = recordHighQuality (image, { 0.0f, 0.0f, 4.0f, 1.0f }, 1.0f);
    ASSERT_EQ (draws.size(), 1u);
    EXPECT_TRUE (testutil::sameImage (draws[0].image, image.rescaled (4, 1, juce::Graphics::highResamplingQuality)));
}

TEST (DrawImageHighQuality, ReductionUsesTheAreaAverage)
{
    // Four alternating pixels into a two-wide area shrink on every axis, so the result must match
    // downscaleImage exactly.
    const auto image = imageFromRow ({ 0xff000000u, 0xffffffffu, 0xff000000u, 0xffffffffu });
    const auto draws = recordHighQuality (image, { 0.0f, 0.0f, 2.0f, 1.0f }, 1.0f);
    ASSERT_EQ (draws.size(), 1u);
    EXPECT_TRUE (testutil::sameImage (draws[0].image, downscaleImage (image, 2, 1)));
}

TEST (DrawImageHighQuality, SnapsTheCornerToThePhysicalGrid)
{
    const auto image = solidImage (40, 20, juce::Colours::white);

    struct Case { float x, y, scale; juce::Point<float> origin; float expectedX, expectedY; };
    // The corner is rounded in physical pixels after adding the origin, and the origin is then
    // taken away again. With origin (0.5, 0.25), x 10.3 becomes 10.8, rounds to 11 and ends at
    // 10.5, and y 5.85 rounds to 6 and ends at 5.75. At scale 2, 20.6 rounds to 21, giving 10.5,
    // and 11.2 rounds to 11, giving 5.5.
    const Case cases[] = {
        { 10.3f, 5.6f, 1.0f, {}, 10.0f, 6.0f },
        { 10.3f, 5.6f, 1.0f, { 0.5f, 0.25f }, 10.5f, 5.75f },
        { 10.3f, 5.6f, 2.0f, {}, 10.5f, 5.5f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.scale);
        const auto draws = recordHighQuality (image, { c.x, c.y, 20.0f, 10.0f }, c.scale, c.origin);
        ASSERT_EQ (draws.size(), 1u);
        // The image transform is in drawing units; with the context's scale it
        // maps one image pixel onto one physical pixel, starting on a whole one.
        const auto t = draws[0].transform;
        // A scale of 1 / scale in the image transform undoes the context's scale, so one image
        // pixel covers one physical pixel.
        EXPECT_FLOAT_EQ (t.mat00 * c.scale, 1.0f);
        EXPECT_FLOAT_EQ (t.mat11 * c.scale, 1.0f);
        EXPECT_NEAR (t.getTranslationX(), c.expectedX, 1.0e-4f);
        EXPECT_NEAR (t.getTranslationY(), c.expectedY, 1.0e-4f);
    }
}

TEST (DrawImageHighQuality, LeavesOpacityAndQualitySet)
{
    juce::Image target (juce::Image::ARGB, 64, 64, true);
    testutil::RecordingContext context (target);
    juce::Graphics g (context);

    drawImageHighQuality (g, solidImage (8, 8, juce::Colours::white), { 0.0f, 0.0f, 8.0f, 8.0f }, 0.4f, {});
    // The image's opacity is left on the context, so this later fill is recorded at 0.4.
    g.fillRect (20, 20, 4, 4);

    const auto fills = context.ofKind (Operation::Kind::fillRect);
    ASSERT_EQ (fills.size(), 1u);
    EXPECT_FLOAT_EQ (fills[0].opacity, 0.4f);
}

TEST (DrawImageHighQuality, NothingToDrawLeavesTheCacheAlone)
{
    const auto before = getScaledImageCacheSize();
    // A null image, a zero width and a negative height each produce no drawImage call.
    EXPECT_TRUE (recordHighQuality (juce::Image(), { 0.0f, 0.0f, 10.0f, 10.0f }, 1.0f).empty());
    EXPECT_TRUE (recordHighQuality (solidImage (4, 4, juce::Colours::red), { 0.0f, 0.0f, 0.0f, 10.0f }, 1.0f).empty());
    EXPECT_TRUE (recordHighQuality (solidImage (4, 4, juce::Colours::red), { 0.0f, 0.0f, 10.0f, -1.0f }, 1.0f).empty());
    EXPECT_EQ (getScaledImageCacheSize(), before);
}

TEST (DrawImageHighQuality, CacheEmptiesOnceItHoldsMoreThanTwoHundredEntries)
{
    const auto source = solidImage (300, 300, juce::Colours::red);
    int nextSide = 1;
    // Each call draws into a width never used before, so each adds a new cache entry.
    const auto drawNewSize = [&] { recordHighQuality (source, { 0.0f, 0.0f, (float) nextSide, 1.0f }, 1.0f); ++nextSide; };

    // Whatever earlier tests left behind, a flush comes within 202 new entries.
    for (int i = 0; i < 202 && getScaledImageCacheSize() != 1; ++i)
        drawNewSize();
    // A size of 1 means a flush has just happened, which gives the counts below a known start.
    ASSERT_EQ (getScaledImageCacheSize(), 1u);

    // A probe drawn right after the flush, then changed in place.
    auto probe = solidImage (16, 16, juce::Colours::red);
    const juce::Rectangle<float> probeArea (0.0f, 0.0f, 8.0f, 8.0f);
    // The first draw caches the probe's red rendering.
    EXPECT_EQ (recordHighQuality (probe, probeArea, 1.0f).at (0).image.getPixelAt (0, 0), juce::Colours::red);
    // The probe's pixels change in place, while the cached rendering keeps the old red, so red or
    // blue shows whether the entry was reused.
    probe.clear (probe.getBounds(), juce::Colours::blue);

    while (getScaledImageCacheSize() < 200)
        drawNewSize();

    // 200 entries: still cached, so the probe shows its old pixels.
    EXPECT_EQ (recordHighQuality (probe, probeArea, 1.0f).at (0).image.getPixelAt (0, 0), juce::Colours::red);

    drawNewSize();
    // At 201 entries the cache is over the limit, but nothing is removed until the next call
    // starts.
    ASSERT_EQ (getScaledImageCacheSize(), 201u);

    // More than 200 at the start of the call: everything goes, then one entry.
    EXPECT_EQ (recordHighQuality (probe, probeArea, 1.0f).at (0).image.getPixelAt (0, 0), juce::Colours::blue);
    // The flush dropped all 201 entries, and the probe's fresh blue rendering is the only one
    // left.
    EXPECT_EQ (getScaledImageCacheSize(), 1u);
}

//==============================================================================
TEST (DrawImageFitted, CentredKeepsTheAspectRatio)
{
    // The brand's logo in its 100 × 28 area: 100 × 15.28 at y 6.36, which the
    // high-quality drawing turns into a 100 × 15 image on whole pixels.
    const auto logo = solidImage (720, 110, juce::Colours::white);

    juce::Image target (juce::Image::ARGB, 116, 28, true);
    testutil::RecordingContext context (target);
    juce::Graphics g (context);
    // The logo is scaled to the area's width, 100 / 720, giving a height of 15.28. The fractional
    // top at 6.36 then snaps to 6, and the fractional height to 15.
    drawImageFitted (g, logo, { 16.0f, 0.0f, 100.0f, 28.0f }, 0.65f, {}, juce::RectanglePlacement::centred);

    const auto draws = context.ofKind (Operation::Kind::drawImage);
    ASSERT_EQ (draws.size(), 1u);
    EXPECT_EQ (draws[0].image.getWidth(), 100);
    EXPECT_EQ (draws[0].image.getHeight(), 15);
    EXPECT_NEAR (draws[0].transform.getTranslationX(), 16.0f, 1.0e-4f);
    EXPECT_NEAR (draws[0].transform.getTranslationY(), 6.0f, 1.0e-4f);
    EXPECT_FLOAT_EQ (draws[0].opacity, 0.65f);
}

TEST (DrawImageFitted, LeftAndVerticallyCentred)
{
    const auto logo = solidImage (1100, 149, juce::Colours::white);

    juce::Image target (juce::Image::ARGB, 300, 60, true);
    testutil::RecordingContext context (target);
    juce::Graphics g (context);
    drawImageFitted (g, logo, { 26.0f, 17.0f, 200.0f, 30.0f }, 1.0f, {},
                     juce::RectanglePlacement::xLeft | juce::RectanglePlacement::yMid);

    const auto draws = context.ofKind (Operation::Kind::drawImage);
    ASSERT_EQ (draws.size(), 1u);
    // Width-limited: 200 × 27.09, left-aligned, its top at 17 + (30 - 27.09) / 2.
    EXPECT_EQ (draws[0].image.getWidth(), 200);
    EXPECT_EQ (draws[0].image.getHeight(), 27);
    EXPECT_NEAR (draws[0].transform.getTranslationX(), 26.0f, 1.0e-4f);
    // Here x 26 is already whole, and the top at 17 + 1.45 = 18.45 snaps down to 18.
    EXPECT_NEAR (draws[0].transform.getTranslationY(), 18.0f, 1.0e-4f);
}

TEST (DrawImageFitted, NullImageOrEmptyAreaDrawsNothing)
{
    juce::Image target (juce::Image::ARGB, 40, 40, true);
    testutil::RecordingContext context (target);
    juce::Graphics g (context);
    drawImageFitted (g, juce::Image(), { 0.0f, 0.0f, 20.0f, 20.0f }, 1.0f, {}, juce::RectanglePlacement::centred);
    drawImageFitted (g, solidImage (10, 10, juce::Colours::red), { 0.0f, 0.0f, 0.0f, 20.0f }, 1.0f, {},
                     juce::RectanglePlacement::centred);
    // Neither call may reach the renderer: one has a null image and the other an area of zero
    // width.
    EXPECT_TRUE (context.ofKind (Operation::Kind::drawImage).empty());
}
