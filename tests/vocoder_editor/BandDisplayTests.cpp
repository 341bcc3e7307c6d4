/*
 * Tests BandDisplay by owning a real LumtaroProcessor and placing the display at the editor's
 * size. Tests write band levels and a band count into the processor's vocoderBank, then call
 * display.timerCallback directly so each tick is one step of smoothing. Results are read from the
 * display's levels, peaks and bandCount, from paint calls recorded with testutil::record, from
 * rendered pixels, or from golden images. Expected bar positions are recomputed in geometryFor, so
 * any layout change in BandDisplay has to be matched there.
 */
#include "engine/vocoder/LumtaroProcessor.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/Palette.h"
#include "ui/vocoder/BandDisplay.h"

#include "tests/common/UiTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

// The band meter with its band-count selector, driven through a real processor's
// published band levels and "bands" parameter, rendered offscreen.

namespace
{
    // The editor's size for the display with the keyboard row hidden.
    constexpr int displayWidth = 884;
    // Subtracting the 16-pixel inset gives an inner height of 354. With the layout rule in
    // geometryFor, that makes a slot pitch of exactly 16 and a base line at 330.
    constexpr int displayHeight = 370;

    // These colours identify calls in recordings: unlit segments, the peak tick and the tick's
    // halo. Changing a colour in BandDisplay without changing it here makes the searches find
    // nothing.
    const juce::Colour unlitColour (0xff121a2c);
    const juce::Colour peakColour (0xffc4f3ff);
    const juce::Colour peakHaloColour (0x40c4f3ff);

    using Call = testutil::Operation;
    using Recorder = testutil::RecordingContext;

    // Records only the display's own paint, so calls made by its child selector do not appear
    // among the segments or labels.
    std::vector<Call> recordPaint (BandDisplay& display)
    {
        return testutil::record (display.getWidth(), display.getHeight(), [&display] (juce::Graphics& g) { display.paint (g); });
    }

    std::vector<juce::uint16> glyphsOf (const juce::Font& font, const juce::String& text)
    {
        // The glyph numbers come out of the same drawing path the display uses.
        juce::GlyphArrangement arrangement;
        // The line of text is laid out with the same font and text as the label, and its glyph
        // numbers are compared instead of strings. A recording contains glyph runs, not text.
        arrangement.addLineOfText (font, text, 0.0f, 10.0f);
        juce::Image image (juce::Image::ARGB, 4, 4, true);
        Recorder recorder (image);
        {
            juce::Graphics g (recorder);
            arrangement.draw (g);
        }
        // Returns an empty vector when nothing was drawn, so comparing it against a recorded label
        // fails instead of reading from an empty list.
        return recorder.operations.empty() ? std::vector<juce::uint16>() : recorder.operations.front().glyphs;
    }

    // The texts drawn in the label colour, in drawing order.
    std::vector<const Call*> labelCalls (const std::vector<Call>& calls)
    {
        std::vector<const Call*> result;
        for (const auto& c : calls)
            if (c.kind == Call::Kind::glyphs && c.fill.colour == juce::Colour (0xff5d6a87))
                result.push_back (&c);
        return result;
    }

    bool isText (const Call& call, const juce::Font& font, const juce::String& text)
    {
        return call.glyphs == glyphsOf (font, text);
    }

    // Segment-sized rounded rectangles (corner 2) of one bar, by fill colour.
    std::vector<const Call*> segmentsAt (const std::vector<Call>& calls, float x)
    {
        // A segment is any rounded rectangle with corner 2 whose left edge is within 0.001 of the
        // bar's x. The 3-pixel-wider glow and halo do not start at x, so they are left out.
        std::vector<const Call*> result;
        for (const auto& c : calls)
            if (c.kind == Call::Kind::fillRoundedRect && c.corner == 2.0f && std::abs (c.area.getX() - x) < 0.001f)
                result.push_back (&c);
        return result;
    }

    // Counts segments drawn neither in the unlit colour nor in the peak colour, so a peak tick
    // drawn in a slot is not taken for a lit segment.
    int litSegments (const std::vector<Call>& calls, float x)
    {
        int lit = 0;
        for (const auto* c : segmentsAt (calls, x))
            if (c->fill.colour != unlitColour && c->fill.colour != peakColour)
                ++lit;
        return lit;
    }

    bool hasPeakTick (const std::vector<Call>& calls)
    {
        for (const auto& c : calls)
            if (c.kind == Call::Kind::fillRoundedRect && c.fill.colour == peakHaloColour)
                return true;
        return false;
    }

    // Width, stride (width plus gap), pitch (one slot's height) and base (the base line's y) of
    // the bars. x(i) starts at 34, so bar 0's left edge does not depend on size.
    struct BarGeometry
    {
        float width, stride, pitch, base;
        float x (int i) const { return 34.0f + (float) i * stride; }
    };

    // Lays out the 16-pixel-inset area: 52 pixels of side margin plus n - 1 gaps, then n equal
    // bars, and 18 slots in the height left after 66 pixels. For 16 bands with gap 6 at 884 × 370:
    // W is 868, width is (868 - 52 - 90) / 16 = 45.375, pitch is (354 - 66) / 18 = 16 and base is
    // 330. The top slot starts at base - 18·pitch = 42 at any size.
    BarGeometry geometryFor (int n, float gap, int width = displayWidth, int height = displayHeight)
    {
        const auto W = (float) width - 16.0f;
        const auto H = (float) height - 16.0f;
        const auto bw = (W - 52.0f - (float) (n - 1) * gap) / (float) n;
        return { bw, bw + gap, (H - 66.0f) / 18.0f, H + 8.0f - 32.0f };
    }

    void runBlock (LumtaroProcessor& processor, float modulatorLevel)
    {
        // Prepares before every block at 48 kHz and 512 samples, so the engine publishes the band
        // count it runs with.
        processor.prepareToPlay (48000.0, 512);
        // Fills every channel up to the larger of the input and output counts with the same sine,
        // at 0.05 radians per sample, scaled by modulatorLevel.
        juce::AudioBuffer<float> buffer (juce::jmax (processor.getTotalNumInputChannels(),
                                                     processor.getTotalNumOutputChannels()), 512);
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                buffer.setSample (ch, i, modulatorLevel * (float) std::sin (0.05 * i));
        juce::MidiBuffer midi;
        processor.processBlock (buffer, midi);
    }

    using testutil::GestureLog;
    using testutil::mouseEventAt;

    class BandDisplayTest : public ::testing::Test
    {
    protected:
        BandDisplayTest() { display.setBounds (0, 0, displayWidth, displayHeight); }

        // Clears all band levels first, so values from an earlier call cannot linger. It then
        // writes the given values from band 0 upward and stores the count last.
        void publish (int count, std::initializer_list<float> values = {})
        {
            auto& bank = processor.vocoderBank;
            int i = 0;
            for (auto& level : bank.bandLevels)
                level.store (0.0f, std::memory_order_relaxed);
            for (auto v : values)
                bank.bandLevels[(size_t) i++].store (v, std::memory_order_relaxed);
            bank.bandLevelCount.store (count, std::memory_order_relaxed);
        }

        // With count 0 or less the loop writes nothing, leaving every level at zero. The loop
        // stops at 32 bands whatever count says.
        void publishAll (int count, float value)
        {
            publish (count);
            for (int i = 0; i < count && i < 32; ++i)
                processor.vocoderBank.bandLevels[(size_t) i].store (value, std::memory_order_relaxed);
        }

        // Calls the timer callback directly, so a tick count gives exact, repeatable smoothing
        // without waiting on the 33 ms timer.
        void ticks (int count)
        {
            for (int i = 0; i < count; ++i)
                display.timerCallback();
        }

        juce::RangedAudioParameter& bands() { return *processor.parameters.getParameter ("bands"); }

        LumtaroProcessor processor;
        BandDisplay display { processor };
    };

    // Converts decibels to linear amplitude, so dB(-22) is about 0.0794 and dB(0) is 1.
    float dB (float decibels) { return std::pow (10.0f, decibels / 20.0f); }
}

//==============================================================================
TEST_F (BandDisplayTest, StartsWithSixteenUnlitBarsAndTheCurrentBandChoice)
{
    // The display starts at 16 bands with all 32 levels and peaks at zero, before anything is
    // published.
    EXPECT_EQ (display.bandCount, 16);
    for (int i = 0; i < 32; ++i)
    {
        EXPECT_EQ (display.levels[i], 0.0f);
        EXPECT_EQ (display.peaks[i], 0.0f);
    }

    ASSERT_EQ (display.selector.items.size(), 6u);
    const char* texts[] = { "4", "8", "12", "16", "20", "32" };
    for (size_t i = 0; i < 6; ++i)
    {
        EXPECT_EQ (display.selector.items[i].text, texts[i]);
        EXPECT_FALSE ((bool) display.selector.items[i].icon);
    }
    EXPECT_TRUE (display.selector.compact);
    EXPECT_TRUE (display.selector.isVisible());
    EXPECT_EQ (display.selector.getParentComponent(), &display);
    // The selector's index must come from the current "bands" parameter, rounded from its real
    // value, not from the display's bandCount.
    EXPECT_EQ (display.selector.selected, juce::roundToInt (bands().convertFrom0to1 (bands().getValue())));
    EXPECT_TRUE (display.isTimerRunning());
    EXPECT_EQ (display.getTimerInterval(), 33);

    // With nothing lit, each of the 16 bars must still draw all 18 slots, and no peak tick may
    // appear.
    const auto calls = recordPaint (display);
    const auto geometry = geometryFor (16, 6.0f);
    for (int i = 0; i < 16; ++i)
    {
        ASSERT_EQ (segmentsAt (calls, geometry.x (i)).size(), 18u) << "bar " << i;
        EXPECT_EQ (litSegments (calls, geometry.x (i)), 0);
    }
    EXPECT_FALSE (hasPeakTick (calls));
}

TEST_F (BandDisplayTest, NothingPublishedLeavesTheDisplayUntouched)
{
    // A count of zero or below must leave the display at 16 bands with zero levels, even though
    // band 0 is set to full scale directly.
    for (const auto count : { 0, -3 })
    {
        publishAll (count, 1.0f);
        processor.vocoderBank.bandLevels[0].store (1.0f);
        ticks (5);
        EXPECT_EQ (display.bandCount, 16);
        EXPECT_EQ (display.levels[0], 0.0f);
        EXPECT_EQ (display.peaks[0], 0.0f);
    }
}

TEST_F (BandDisplayTest, FollowsTheCountTheEngineRuns)
{
    // Runs a real block and reads back the count the engine published, instead of assuming a
    // value.
    runBlock (processor, 0.3f);
    const auto published = processor.vocoderBank.bandLevelCount.load();
    ASSERT_GT (published, 0);

    display.timerCallback();
    EXPECT_EQ (display.bandCount, published);
}

TEST_F (BandDisplayTest, CountsAboveThirtyTwoShowThirtyTwoBars)
{
    // A count of 40 is clamped to 32. Band 31 still gets a level: -30 dB aims at (−30 + 62) / 40 =
    // 0.8, so one tick gives 0.44.
    publishAll (40, dB (-30.0f));
    display.timerCallback();
    EXPECT_EQ (display.bandCount, 32);
    EXPECT_GT (display.levels[31], 0.0f);
}

//==============================================================================
TEST_F (BandDisplayTest, LevelsMapMinus62To0AndMinus22To1)
{
    struct Case { const char* name; float level; float target; };
    // Levels map linearly in dB: -62 dB gives 0, -22 dB gives 1, so -42 dB gives 0.5. Anything
    // above is clamped to 1, and negative values and NaN read as 0.
    const Case cases[] = {
        { "silence",  0.0f,          0.0f },
        { "-62 dB",   dB (-62.0f),   0.0f },
        { "-42 dB",   dB (-42.0f),   0.5f },
        { "-22 dB",   dB (-22.0f),   1.0f },
        { "0 dB",     1.0f,          1.0f },
        { "+12 dB",   4.0f,          1.0f },
        { "negative", -1.0f,         0.0f },
        { "NaN",      std::nanf (""), 0.0f },
    };

    // Each case starts from zero, so one tick shows 0.55 times the target.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        std::fill (std::begin (display.levels), std::end (display.levels), 0.0f);
        publish (16, { c.level });
        display.timerCallback();
        EXPECT_NEAR (display.levels[0], 0.55f * c.target, 1e-4f);
    }
}

TEST_F (BandDisplayTest, RisesFiftyFivePercentAndFallsFourteenPercentPerTick)
{
    // Rising moves 55% of the remaining distance to the target: 0 → 0.55 → 0.55 + 0.45·0.55 =
    // 0.7975.
    publish (16, { 1.0f });
    display.timerCallback();
    EXPECT_FLOAT_EQ (display.levels[0], 0.55f);
    display.timerCallback();
    EXPECT_FLOAT_EQ (display.levels[0], 0.55f + 0.45f * 0.55f);

    // Falling toward zero multiplies by 0.86 each tick instead of using the 55% rise.
    display.levels[0] = 1.0f;
    publish (16, { 0.0f });
    display.timerCallback();
    EXPECT_FLOAT_EQ (display.levels[0], 0.86f);
    display.timerCallback();
    EXPECT_FLOAT_EQ (display.levels[0], 0.86f * 0.86f);
}

TEST_F (BandDisplayTest, SettledLevelsLightTheirSegments)
{
    struct Case { float level; int lit; };

    // The lit count is the level times 18, rounded. After 60 ticks -42 dB has settled at 0.5 and
    // lights 9 slots, and -22 dB or louder lights all 18. Bar 1 is checked to stay dark, so a
    // level lights only its own bar.
    for (const auto& c : { Case { 0.0f, 0 }, Case { dB (-42.0f), 9 }, Case { dB (-22.0f), 18 }, Case { 1.0f, 18 } })
    {
        SCOPED_TRACE (c.level);
        publish (16, { c.level });
        ticks (60);

        const auto calls = recordPaint (display);
        const auto geometry = geometryFor (16, 6.0f);
        EXPECT_EQ (litSegments (calls, geometry.x (0)), c.lit);
        EXPECT_EQ (litSegments (calls, geometry.x (1)), 0);
    }
}

TEST_F (BandDisplayTest, LitSegmentsRunFromOrangeToPinkWithAGlowBehind)
{
    display.levels[2] = 1.0f;
    const auto calls = recordPaint (display);
    const auto geometry = geometryFor (16, 6.0f);
    // Segments come back in drawing order, bottom slot first, so the front is the orange bottom
    // and the back is the pink top.
    const auto segments = segmentsAt (calls, geometry.x (2));
    ASSERT_EQ (segments.size(), 18u);

    EXPECT_EQ (segments.front()->fill.colour, juce::Colour (0xffff9e34));
    EXPECT_EQ (segments.back()->fill.colour, juce::Colour (0xffff5288));

    for (int j = 0; j < 18; ++j)
    {
        const auto& area = segments[(size_t) j]->area;
        // With pitch 16 and base 330, slot 0 sits at y 315.5 with height 13, keeping 1.5 pixels
        // clear above and below inside its slot.
        EXPECT_NEAR (area.getY(), geometry.base - (float) (j + 1) * geometry.pitch + 1.5f, 1e-3f);
        EXPECT_NEAR (area.getWidth(), geometry.width, 1e-3f);
        EXPECT_NEAR (area.getHeight(), geometry.pitch - 3.0f, 1e-3f);
    }

    // The glow sits 3 pixels left of the bar and spans all 18 slots plus 2 pixels above and below:
    // at y 40 with height 292 at this size. It must be drawn for bar 2 alone.
    int glows = 0;
    for (const auto& c : calls)
        if (c.kind == Call::Kind::fillRoundedRect && c.fill.colour == juce::Colour (0x1aff6e46))
        {
            ++glows;
            EXPECT_NEAR (c.area.getX(), geometry.x (2) - 3.0f, 1e-3f);
            EXPECT_NEAR (c.area.getY(), geometry.base - 18.0f * geometry.pitch - 2.0f, 1e-3f);
            EXPECT_NEAR (c.area.getHeight(), 18.0f * geometry.pitch + 4.0f, 1e-3f);
        }
    EXPECT_EQ (glows, 1) << "only bars with lit segments glow";
}

TEST_F (BandDisplayTest, PeakFallsAndItsTickGoesAfterEightyTicks)
{
    // The peak is set by hand and every published level is zero, so from here it only falls.
    display.peaks[3] = 1.0f;
    publish (16);

    const auto geometry = geometryFor (16, 6.0f);
    auto calls = recordPaint (display);
    bool found = false;
    for (const auto& c : calls)
        if (c.fill.colour == peakHaloColour)
        {
            found = true;
            // The halo is 1.5 pixels wider than the bar on each side and one slot tall, in the top
            // slot for a peak of 1.
            EXPECT_NEAR (c.area.getX(), geometry.x (3) - 1.5f, 1e-3f);
            EXPECT_NEAR (c.area.getY(), geometry.base - 18.0f * geometry.pitch, 1e-3f);
            EXPECT_NEAR (c.area.getWidth(), geometry.width + 3.0f, 1e-3f);
            EXPECT_NEAR (c.area.getHeight(), geometry.pitch, 1e-3f);
        }
    EXPECT_TRUE (found);

    // The peak falls by a fixed 0.012 per tick: 1 → 0.988, and after 80 ticks it is about 1 -
    // 80·0.012 = 0.04.
    ticks (1);
    EXPECT_FLOAT_EQ (display.peaks[3], 0.988f);

    // After 79 ticks the peak is about 0.052 and the tick is still drawn. After 81 it is about
    // 0.028 and the tick is gone.
    ticks (78);
    EXPECT_GT (display.peaks[3], 0.04f);
    EXPECT_TRUE (hasPeakTick (recordPaint (display)));

    ticks (1);
    EXPECT_NEAR (display.peaks[3], 0.04f, 1e-5f);
    ticks (1);
    EXPECT_LE (display.peaks[3], 0.04f);
    EXPECT_FALSE (hasPeakTick (recordPaint (display)));
}

TEST_F (BandDisplayTest, ANewBandCountZeroesLevelsAndPeaks)
{
    // Ten ticks at full level drive every bar of the 32-band layout above 0.9 before the count
    // changes.
    publishAll (32, 1.0f);
    ticks (10);
    ASSERT_EQ (display.bandCount, 32);
    ASSERT_GT (display.levels[31], 0.9f);

    // After switching to 8 bands, the first tick must start from zero, so level and peak both read
    // 0.55. Bands 8 to 31, no longer shown, must be cleared rather than keep their old values.
    publishAll (8, 1.0f);
    display.timerCallback();
    EXPECT_EQ (display.bandCount, 8);

    for (int i = 0; i < 8; ++i)
    {
        EXPECT_FLOAT_EQ (display.levels[i], 0.55f) << "rises from zero";
        EXPECT_FLOAT_EQ (display.peaks[i], 0.55f);
    }
    for (int i = 8; i < 32; ++i)
    {
        EXPECT_EQ (display.levels[i], 0.0f);
        EXPECT_EQ (display.peaks[i], 0.0f);
    }
}

//==============================================================================
TEST_F (BandDisplayTest, BarGapsAndWidthsFollowTheBandCount)
{
    struct Case { int count; float gap; };

    // Gaps shrink as bands grow: 12 up to 8 bands, 9 at 12, 6 up to 20, and 3 at 32.
    for (const auto& c : { Case { 4, 12.0f }, Case { 8, 12.0f }, Case { 12, 9.0f }, Case { 16, 6.0f },
                           Case { 20, 6.0f }, Case { 32, 3.0f } })
    {
        SCOPED_TRACE (c.count);
        // bandCount is set directly, because paint reads it and no tick is needed for a layout
        // check.
        display.bandCount = c.count;
        const auto calls = recordPaint (display);

        std::vector<float> xs;
        float width = 0.0f;
        // Only the first unlit segment of each bar is taken, found by requiring x to move right by
        // more than half a pixel, so the 18 slots of one bar count once.
        for (const auto& call : calls)
            if (call.kind == Call::Kind::fillRoundedRect && call.corner == 2.0f && call.fill.colour == unlitColour
                && (xs.empty() || call.area.getX() > xs.back() + 0.5f))
            {
                xs.push_back (call.area.getX());
                width = call.area.getWidth();
            }

        ASSERT_EQ ((int) xs.size(), c.count);
        EXPECT_FLOAT_EQ (xs.front(), 34.0f);
        // The last bar ends 18 pixels inside the inset at every count. For 16 bands, 34 +
        // 15·51.375 + 45.375 = 850 = 884 - 16 - 18.
        EXPECT_NEAR (xs.back() + width, (float) displayWidth - 16.0f - 18.0f, 1e-3f);
        EXPECT_NEAR (xs[1] - (xs[0] + width), c.gap, 1e-3f);
    }

    display.bandCount = 32;
    // For 32 bands at 884 wide, (816 - 93) / 32 = 22.59375.
    EXPECT_NEAR (geometryFor (32, 3.0f).width, 22.59f, 0.005f);
}

TEST_F (BandDisplayTest, LabelsNameFirstMiddleAndLastBandCentres)
{
    struct Case { int count; const char* middle; };
    const auto font = makeValueFont (10.0f);

    // The first and last labels stay at 120 Hz and 9.0k Hz. Only the middle label changes with the
    // count, naming band (count - 1) / 2.
    for (const auto& c : { Case { 4, "506 Hz" }, Case { 8, "763 Hz" }, Case { 12, "854 Hz" }, Case { 16, "900 Hz" },
                           Case { 20, "928 Hz" }, Case { 32, "969 Hz" } })
    {
        SCOPED_TRACE (c.count);
        display.bandCount = c.count;
        const auto calls = recordPaint (display);
        const auto labels = labelCalls (calls);
        ASSERT_EQ (labels.size(), 3u);

        EXPECT_TRUE (isText (*labels[0], font, "120 Hz"));
        EXPECT_TRUE (isText (*labels[1], font, c.middle));
        EXPECT_TRUE (isText (*labels[2], font, "9.0k Hz"));
        EXPECT_EQ (labels[0]->font.getTypefaceName(), juce::Font::getDefaultMonospacedFontName());
        EXPECT_FLOAT_EQ (labels[0]->font.getHeight(), 10.0f);

        // Centred under its bar.
        const auto geometry = geometryFor (c.count, c.count <= 8 ? 12.0f : c.count <= 12 ? 9.0f : c.count <= 20 ? 6.0f : 3.0f);
        const auto middleIndex = (c.count - 1) / 2;
        const auto& p = labels[1]->positions;
        const auto textWidth = juce::GlyphArrangement::getStringWidth (font, c.middle);
        // The label is centred under its bar within 1 pixel, and its baseline sits in the 14
        // pixels above the inner area's bottom.
        EXPECT_NEAR (p.front().x + textWidth * 0.5f, geometry.x (middleIndex) + geometry.width * 0.5f, 1.0f);
        EXPECT_LT (p.front().y, (float) displayHeight - 16.0f);
        EXPECT_GT (p.front().y, (float) displayHeight - 16.0f - 14.0f);
    }
}

TEST_F (BandDisplayTest, FewBandsStillLabelEveryBandOnce)
{
    struct Case { int count; std::vector<const char*> texts; };
    const auto font = makeValueFont (10.0f);

    // With one to three bands, each band gets exactly one label and none is repeated. Three bands
    // label the middle band as 1.0k Hz.
    for (const auto& c : { Case { 1, { "120 Hz" } }, Case { 2, { "120 Hz", "9.0k Hz" } },
                           Case { 3, { "120 Hz", "1.0k Hz", "9.0k Hz" } } })
    {
        SCOPED_TRACE (c.count);
        display.bandCount = c.count;
        const auto calls = recordPaint (display);
        const auto labels = labelCalls (calls);
        ASSERT_EQ (labels.size(), c.texts.size());
        for (size_t i = 0; i < labels.size(); ++i)
            EXPECT_TRUE (isText (*labels[i], font, c.texts[i])) << c.texts[i];
    }
}

//==============================================================================
TEST_F (BandDisplayTest, SelectorSitsTopRightWithItsCaptionToTheLeft)
{
    for (const auto width : { 884, 500, 16, 10, 0 })
    {
        SCOPED_TRACE (width);
        display.setBounds (0, 0, width, 266);
        // The selector is anchored to the right inner edge, and the jmax keeps that edge at 8 when
        // the width is under 16. At 884 the selector sits at x 686; at widths 16, 10 and 0 it sits
        // at x -182, off to the left.
        const auto right = 8 + juce::jmax (0, width - 16);
        EXPECT_EQ (display.selector.getBounds(), juce::Rectangle<int> (right - 190, 20, 176, 26));
    }

    display.setBounds (0, 0, displayWidth, displayHeight);
    const auto calls = recordPaint (display);
    const auto captionFont = makeFont (10.0f, true, 0.2f);
    const Call* caption = nullptr;
    // Takes the last text drawn in the caption colour, which must be "BANDS".
    for (const auto& c : calls)
        if (c.kind == Call::Kind::glyphs && c.fill.colour == Palette::labelText)
            caption = &c;

    ASSERT_NE (caption, nullptr);
    EXPECT_TRUE (isText (*caption, captionFont, "BANDS"));
    const auto textWidth = juce::GlyphArrangement::getStringWidth (captionFont, "BANDS");
    // The caption ends 8 pixels left of the selector, within 1.5 pixels.
    EXPECT_NEAR (caption->positions.front().x + textWidth, (float) display.selector.getX() - 8.0f, 1.5f);
}

TEST_F (BandDisplayTest, ClickingASegmentSendsOneGesture)
{
    GestureLog log (bands());

    // "8" is the second of six segments across 172 px.
    display.selector.mouseDown (mouseEventAt (display.selector, 2.0f + 172.0f / 6.0f * 1.5f, 13.0f));
    EXPECT_EQ (display.selector.selected, 1);
    EXPECT_EQ (log.begins, 1);
    EXPECT_EQ (log.ends, 1);
    EXPECT_EQ (log.values, 1);
    // The click must send one begin, one value and one end, and leave the parameter at index 1.
    EXPECT_EQ (juce::roundToInt (bands().convertFrom0to1 (bands().getValue())), 1);

    // The bars wait for the engine to switch.
    EXPECT_EQ (display.bandCount, 16);
}

TEST_F (BandDisplayTest, HostChangesMoveTheSelectionWithoutAGesture)
{
    GestureLog log (bands());
    int changes = 0;
    // The counter shows whether a host change passes through the selector's onChange callback.
    display.selector.onChange = [&changes] (int) { ++changes; };   // the attachment must not go through it

    // Each host change, sent with setValueNotifyingHost, must move the selection while starting no
    // gesture and leaving the bars' count unchanged.
    for (const auto index : { 0, 3, 2, 5 })
    {
        SCOPED_TRACE (index);
        bands().setValueNotifyingHost (bands().convertTo0to1 ((float) index));
        EXPECT_EQ (display.selector.selected, index);
    }

    EXPECT_EQ (changes, 0);
    EXPECT_EQ (log.begins, 0);
    EXPECT_EQ (log.ends, 0);
    EXPECT_EQ (display.bandCount, 16);
}

//==============================================================================
TEST (BandDisplayFrame, DrawsThreeRingsThenTwoFills)
{
    juce::Image image (juce::Image::ARGB, 200, 120, true);
    Recorder recorder (image);
    {
        juce::Graphics g (recorder);
        drawPanelFrame (g, { 20.0f, 10.0f, 150.0f, 90.0f }, 16.0f);
    }

    struct Expected { Call::Kind kind; juce::Colour colour; juce::Rectangle<float> area; float corner; };
    // For a rect at (20, 10, 150, 90) with corner 16, three stroked rings lie 5.5, 4.5 and 3.5
    // pixels outside it with corners 22, 21 and 20. Then a fill 4 pixels out with corner 20, then
    // the well colour exactly on the rect.
    const Expected expected[] = {
        { Call::Kind::drawRoundedRect, juce::Colour (0xff0a0f1a), { 14.5f, 4.5f, 161.0f, 101.0f }, 22.0f },
        { Call::Kind::drawRoundedRect, Palette::cardBorder,       { 15.5f, 5.5f, 159.0f, 99.0f },  21.0f },
        { Call::Kind::drawRoundedRect, juce::Colour (0xff111a2c), { 16.5f, 6.5f, 157.0f, 97.0f },  20.0f },
        { Call::Kind::fillRoundedRect, juce::Colour (0xff111a2c), { 16.0f, 6.0f, 158.0f, 98.0f },  20.0f },
        { Call::Kind::fillRoundedRect, Palette::well,             { 20.0f, 10.0f, 150.0f, 90.0f }, 16.0f },
    };

    // The number of calls is asserted first, so the loop never reads past the recorded operations.
    ASSERT_EQ (recorder.operations.size(), std::size (expected));
    for (size_t i = 0; i < std::size (expected); ++i)
    {
        SCOPED_TRACE (i);
        const auto& call = recorder.operations[i];
        EXPECT_EQ (call.kind, expected[i].kind);
        EXPECT_EQ (call.fill.colour, expected[i].colour);
        EXPECT_EQ (call.area, expected[i].area);
        EXPECT_FLOAT_EQ (call.corner, expected[i].corner);
    }
}

TEST (BandDisplayFrame, EmptyAreaKeepsSizesAtZeroOrAbove)
{
    juce::Image image (juce::Image::ARGB, 20, 20, true);
    Recorder recorder (image);
    {
        juce::Graphics g (recorder);
        // With a zero-sized rect the inward steps could go negative. Every recorded area must keep
        // a width and height of zero or more.
        drawPanelFrame (g, { 10.0f, 10.0f, 0.0f, 0.0f }, 4.0f);
    }

    for (const auto& call : recorder.operations)
    {
        EXPECT_GE (call.area.getWidth(), 0.0f);
        EXPECT_GE (call.area.getHeight(), 0.0f);
    }
}

namespace
{
    // A pixel of a lit segment: full red, green and blue between the orange
    // bottom and the pink top (a little lifted by the sheen near the top).
    bool isLit (juce::Colour c)
    {
        // The bounds take in both ends of the orange-to-pink run, with fully opaque red high
        // throughout. This is what separates a lit pixel from the unlit colour and the well.
        return c.getAlpha() == 255 && c.getRed() >= 0xf0 && c.getGreen() >= 0x40 && c.getGreen() <= 0xb0
            && c.getBlue() >= 0x20 && c.getBlue() <= 0xa0;
    }

    // Runs of lit pixels down one column: (first row, last row) of each.
    std::vector<juce::Range<int>> litRuns (const juce::Image& image, int x)
    {
        std::vector<juce::Range<int>> runs;
        for (int y = 0; y < image.getHeight(); ++y)
        {
            if (! isLit (image.getPixelAt (x, y)))
                continue;
            // Ranges end one past their last row, so a lit pixel right below the current run
            // extends it, and any gap starts a new run.
            if (! runs.empty() && runs.back().getEnd() == y)
                runs.back().setEnd (y + 1);
            else
                runs.push_back ({ y, y + 1 });
        }
        return runs;
    }
}

// Measured in the rendered pixels, at sizes a host may give the meter: the lit
// segments of each bar stay in that bar's column and stack up from the base line
// by the count its level asks for, nothing lit lies anywhere else, and the three
// frequency labels are written in their row, each under its own bar. Sizes with
// no room for bars (negative bar widths or slot heights) only have to paint.
TEST_F (BandDisplayTest, PaintsAtAnySizeTheHostMightGive)
{
    // Eight bands with levels 1/8 to 8/8 give each bar a different lit count.
    constexpr int n = 8;
    display.bandCount = n;
    int expectedLit[n] {};
    for (int i = 0; i < n; ++i)
    {
        display.levels[i] = (float) (i + 1) / (float) n;
        expectedLit[i] = (int) std::lround (18.0f * display.levels[i]);   // 2, 5, 7, 9, 11, 14, 16, 18
    }

    // At 1×1, 16×16 and 60×40 the computed bar width or pitch is negative, so those sizes only
    // have to paint without failing. At 400×200 the bars are 31 wide with a pitch of about 6.56.
    for (const auto& size : { juce::Point<int> (1, 1), juce::Point<int> (16, 16), juce::Point<int> (60, 40),
                              juce::Point<int> (400, 200), juce::Point<int> (884, 266), juce::Point<int> (2000, 900) })
    {
        SCOPED_TRACE (size.toString());
        display.setBounds (0, 0, size.x, size.y);
        // The display's own painting; the selector, a child, would cover the top
        // slots of the right-hand bars at narrow sizes.
        const auto image = testutil::render (size.x, size.y, [this] (juce::Graphics& g) { display.paint (g); });

        const auto geometry = geometryFor (n, 12.0f, size.x, size.y);
        // The skip thresholds leave room for a bar's middle column and for the 3-pixel gap between
        // segments.
        if (geometry.width < 2.0f || geometry.pitch < 4.0f)
            continue;

        // Every lit pixel lies on a bar, between the top slot and the base line.
        int litOutside = 0, litTotal = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
            {
                if (! isLit (image.getPixelAt (x, y)))
                    continue;
                ++litTotal;
                const auto fx = (float) x + 0.5f, fy = (float) y + 0.5f;
                bool onBar = false;
                for (int i = 0; i < n && ! onBar; ++i)
                    onBar = fx > geometry.x (i) - 1.0f && fx < geometry.x (i) + geometry.width + 1.0f;
                // 42 is the top slot's y at any size (base - 18·pitch). One pixel of slack on each
                // side allows for antialiasing.
                if (! onBar || fy < 42.0f - 1.0f || fy > geometry.base + 1.0f)
                    ++litOutside;
            }
        EXPECT_EQ (litOutside, 0) << "of " << litTotal << " lit pixels";

        // Down the middle of each bar: one run per lit segment, the lowest ending
        // at the base line, the highest starting where its count of slots ends.
        for (int i = 0; i < n; ++i)
        {
            SCOPED_TRACE ("bar " + juce::String (i));
            // Reads the lit runs down the bar's middle column. Each lit segment must appear as its
            // own run, because the 3-pixel spacing inside each slot splits them.
            const auto runs = litRuns (image, (int) (geometry.x (i) + geometry.width * 0.5f));
            ASSERT_EQ ((int) runs.size(), expectedLit[i]);
            EXPECT_NEAR ((float) runs.front().getStart(), geometry.base - (float) expectedLit[i] * geometry.pitch + 1.5f, 1.5f);
            EXPECT_NEAR ((float) runs.back().getEnd(), geometry.base - 1.5f, 1.5f);
        }

        // The label row: between the base line and the inner area's bottom, clear
        // of the frame's rounded corners, only the labels have ink. Each run of
        // columns with ink is one label, centred under bar 0, bar 3 and bar 7, and
        // no ink leaves the 14-pixel text row.
        const juce::Colour well = Palette::well;
        // The label row runs from two pixels below the base line to the inner area's bottom at
        // size.y - 8. Scanning from x 24 to 24 before the right edge keeps the frame's rounded
        // corners out.
        const int rowTop = (int) geometry.base + 2, rowBottom = size.y - 8;
        std::vector<juce::Range<int>> labels;   // ink columns, left to right
        juce::Range<int> inkRows;
        for (int x = 24; x < size.x - 24; ++x)
        {
            bool ink = false;
            for (int y = rowTop; y < rowBottom; ++y)
                if (testutil::channelDistance (image.getPixelAt (x, y), well) > 40)
                {
                    ink = true;
                    inkRows = inkRows.isEmpty() ? juce::Range<int> (y, y + 1) : inkRows.getUnionWith (juce::Range<int> (y, y + 1));
                }
            if (! ink)
                continue;
            // Ink columns less than 8 pixels apart join into one label, so the gaps between
            // letters and words do not split a label.
            if (! labels.empty() && x - labels.back().getEnd() < 8)
                labels.back().setEnd (x + 1);
            else
                labels.push_back ({ x, x + 1 });
        }

        const float H = (float) size.y - 16.0f;
        EXPECT_GE ((float) inkRows.getStart(), H - 14.0f);
        EXPECT_LE ((float) inkRows.getEnd(), H);
        ASSERT_EQ (labels.size(), 3u);
        // The labelled bars for 8 bands are 0, 3 and 7. Each ink run must be centred on its bar
        // within 2 pixels and be narrower than 70 pixels.
        const int labelled[] = { 0, (n - 1) / 2, n - 1 };
        for (size_t k = 0; k < 3; ++k)
        {
            const auto centre = (float) (labels[k].getStart() + labels[k].getEnd()) * 0.5f;
            EXPECT_NEAR (centre, geometry.x (labelled[k]) + geometry.width * 0.5f, 2.0f) << "label " << k;
            EXPECT_LT (labels[k].getLength(), 70) << "label " << k;
        }
    }
}

//==============================================================================
namespace
{
    using testutil::checkAgainstGolden;

    // On the editor's background colour, as the frame is meant to be seen.
    juce::Image onBackground (BandDisplay& display)
    {
        juce::Image image (juce::Image::ARGB, display.getWidth(), display.getHeight(), true);
        juce::Graphics g (image);
        // Fills the editor's background before painting, so the frame's outer rings are seen on
        // the colour they are drawn against.
        g.fillAll (Palette::backgroundTop);
        // paintEntireComponent also paints the child selector, so the golden images include it.
        display.paintEntireComponent (g, false);
        return image;
    }
}

TEST_F (BandDisplayTest, GoldenBeforeTheFirstBlock)
{
    checkAgainstGolden (onBackground (display), "lumtaro_banddisplay_idle");
}

TEST_F (BandDisplayTest, GoldenThirtyTwoBandsWithPeaks)
{
    // Thirty ticks at levels between -60 and -22 dB raise the peaks. Six ticks at lower levels
    // then pull the bars below the peaks, which have fallen only 6·0.012 = 0.072.
    publish (32);
    for (int i = 0; i < 32; ++i)
        processor.vocoderBank.bandLevels[(size_t) i].store (dB (-60.0f + 38.0f * std::abs (std::sin ((float) i * 0.3f))));
    ticks (30);

    // A falling spectrum below the held peaks.
    for (int i = 0; i < 32; ++i)
        processor.vocoderBank.bandLevels[(size_t) i].store (dB (-60.0f + 30.0f * std::abs (std::sin ((float) i * 0.3f))));
    ticks (6);

    // The height is changed to 266 after the ticks. Levels and peaks do not depend on size, only
    // the layout does.
    display.setBounds (0, 0, displayWidth, 266);
    checkAgainstGolden (onBackground (display), "lumtaro_banddisplay_32_bands");
}

TEST_F (BandDisplayTest, GoldenEightBands)
{
    // Eight levels from -55 dB up to -22 dB and one of silence, after 20 ticks.
    publish (8, { dB (-50.0f), dB (-40.0f), dB (-30.0f), dB (-22.0f), dB (-35.0f), dB (-45.0f), dB (-55.0f), 0.0f });
    ticks (20);
    checkAgainstGolden (onBackground (display), "lumtaro_banddisplay_8_bands");
}
