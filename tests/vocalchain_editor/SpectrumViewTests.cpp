/*
 * Tests the output analyser by writing samples straight into the processor's spectrum ring and
 * write index, calling the view's timer callback by hand, and comparing its tables and smoothed dB
 * levels with hand-worked numbers. The drawing tests paint the view into a recording context, then
 * pick the recorded operations out by kind and colour to check the grid, labels, curve, cut
 * shading, fill and outline. Each case builds its own processor and view, so ring contents and
 * parameters never carry over between cases. Where a test needs a sample rate, it stores
 * currentSampleRate before making the view and expects view.sampleRate to match. Two gallery tests
 * compare whole renders with stored reference images.
 */
#include "ui/vocalchain/SpectrumView.h"
#include "ui/kit/HuxLookAndFeel.h"

#include "tests/common/UiTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

// The output analyser: tables, the FFT and the smoothed, tilted levels against
// hand-computed values, fed through the processor's own ring; then the drawing.

namespace
{
    using Op = testutil::Operation;
    using Recorder = testutil::RecordingContext;
    using testutil::checkAgainstGolden;

    // The component painted at its place over the editor's background colours.
    juce::Image onBackground (juce::Component& component, int width, int height)
    {
        // The gallery tests place the view at (10, 10) in a 278 x 100 image, so passing the
        // position lines the gradient up with where the view sits and leaves 10 px of background
        // on every side.
        return testutil::onGradient (component, width, height, component.getPosition(), Palette::panelTop, Palette::panelBottom);
    }

    constexpr double pi = 3.14159265358979323846;

    // Writes the newest 2048 samples of the ring as the audio thread would.
    template <typename Fn>
    void fillRing (NerrinProcessor& processor, int writeIndex, Fn&& sampleAt)
    {
        // The whole ring is cleared first so that every slot older than the window reads zero;
        // only the window's 2048 slots are written after that.
        for (auto& s : processor.spectrumFifo)
            s.store (0.0f);
        // Slot (writeIndex - 2048 + i) & mask holds window sample i, so i = 0 is the oldest and i
        // = 2047 sits just before writeIndex; with writeIndex 4096 that is slots 2048 to 4095, and
        // a smaller writeIndex wraps through the mask to the ring's end.
        for (int i = 0; i < SpectrumView::fftSize; ++i)
            processor.spectrumFifo[(size_t) ((writeIndex - SpectrumView::fftSize + i) & NerrinProcessor::spectrumMask)]
                .store ((float) sampleAt (i));
        // The index is stored last, with release ordering, so a reader that acquires it also sees
        // every sample stored above.
        processor.spectrumWriteIndex.store (writeIndex, std::memory_order_release);
    }

    // A whole number of cycles per 2048-sample window puts the sine exactly on that bin at any
    // sample rate: 32 cycles is bin 32, which is 1 kHz at 64 kHz.
    void fillSine (NerrinProcessor& processor, double cyclesPerWindow, double amplitude, int writeIndex = 4096)
    {
        fillRing (processor, writeIndex, [=] (int i)
                  { return amplitude * std::sin (2.0 * pi * cyclesPerWindow * i / SpectrumView::fftSize); });
    }

    // The tilt the view is expected to apply is 4.5 dB per octave around 1 kHz, with anything
    // under 20 Hz treated as 20 Hz: 2 kHz gives +4.5 dB, 500 Hz gives -4.5 dB and 20 Hz gives
    // -25.4 dB.
    float tiltDb (double hz) { return (float) (4.5 * std::log2 (std::max (hz, 20.0) / 1000.0)); }

    int loudestBin (const SpectrumView& view)
    {
        // Returns the first maximum, so ties resolve to the lowest bin.
        return (int) (std::max_element (view.displayDb.begin(), view.displayDb.end()) - view.displayDb.begin());
    }

    // Sixty ticks close a rise to within the tests' tolerances, since 40 % of the gap is left
    // after each tick. A fall keeps 88 % per tick and after 60 ticks is still about 0.04 dB off
    // the floor, so the decay test passes 400.
    void settle (SpectrumView& view, int ticks = 60)
    {
        for (int i = 0; i < ticks; ++i)
            view.timerCallback();
    }

    // Takes the first coordinate pair of each element, which is the end point for moves and lines,
    // and skips close markers, so a start plus n line segments gives n + 1 points.
    std::vector<juce::Point<float>> pointsOf (const juce::Path& path)
    {
        std::vector<juce::Point<float>> points;
        for (juce::Path::Iterator it (path); it.next();)
            if (it.elementType != juce::Path::Iterator::closePath)
                points.push_back ({ it.x1, it.y1 });
        return points;
    }

    // Paints the view once, at construction, into a recorder backed by an ARGB image, so a test
    // can inspect both the recorded operations and the pixels. Width and height are raised to at
    // least 1 so a 0 x 0 view still has an image to paint into.
    struct SpectrumDrawing
    {
        juce::Image target;
        Recorder context;

        SpectrumDrawing (SpectrumView& view)
            : target (juce::Image::ARGB, juce::jmax (1, view.getWidth()), juce::jmax (1, view.getHeight()), true),
              context (target)
        {
            juce::Graphics g (context);
            view.paint (g);
        }

        // The curve's solid core: the glow stroke's last, thinnest pass.
        juce::Path curve() const
        {
            // Empty when nothing was stroked, as for a 0 x 0 view, so pointsOf then yields no
            // points.
            const auto strokes = context.ofKind (Op::Kind::strokePath);
            return strokes.empty() ? juce::Path() : strokes.back().path;
        }

        // Cut shading is told apart from the other rectangle fills only by its exact colour, the
        // violet accent at alpha 0x29.
        std::vector<Op> shading() const
        {
            std::vector<Op> result;
            for (const auto& op : context.ofKind (Op::Kind::fillRect))
                if (op.fill.colour == Palette::accentViolet.withAlpha ((juce::uint8) 0x29))
                    result.push_back (op);
            return result;
        }
    };

    // Converts the raw value to the parameter's normalised 0..1 range and sets it through the
    // host-notifying call, the same route that host automation takes.
    void setParameter (NerrinProcessor& processor, const char* id, float rawValue)
    {
        auto* parameter = processor.parameters.getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (rawValue));
    }
}

//==============================================================================
TEST (SpectrumView, TablesAndInitialState)
{
    // A default processor reports 48 kHz, and the view polls it on a 33 ms timer, about 30 frames
    // a second.
    NerrinProcessor processor;
    SpectrumView view (processor);

    EXPECT_EQ (view.sampleRate, 48000.0);
    EXPECT_TRUE (view.isTimerRunning());
    EXPECT_EQ (view.getTimerInterval(), 33);

    // Symmetric Hann: zero at both ends, one in the middle.
    EXPECT_NEAR (view.window[0], 0.0f, 1.0e-6f);
    EXPECT_NEAR (view.window[2047], 0.0f, 1.0e-6f);
    // With an even length of 2048 the peak falls between samples 1023 and 1024, so the two are
    // equal and both sit just under one.
    EXPECT_NEAR (view.window[1023], view.window[1024], 1.0e-6f);
    EXPECT_NEAR (view.window[1023], 1.0f, 1.0e-5f);
    for (int i : { 1, 100, 700 })
        EXPECT_NEAR (view.window[(size_t) i], view.window[(size_t) (2047 - i)], 2.0e-6f) << i;

    // Bit reversal over 11 bits (2048 = 2^11): 1 becomes 1024; 3 (binary 11) becomes 1024 + 512 =
    // 1536; 6 (binary 110) becomes 512 + 256 = 768.
    struct Reversal { int in, out; };
    for (const auto r : { Reversal { 0, 0 }, Reversal { 1, 1024 }, Reversal { 2, 512 }, Reversal { 3, 1536 },
                          Reversal { 1024, 1 }, Reversal { 2047, 2047 }, Reversal { 6, 768 } })
        EXPECT_EQ (view.bitReverse[(size_t) r.in], r.out) << r.in;

    // The tables hold cos and -sin of 2 pi k / 2048, so index 512 is a quarter turn, giving (0,
    // -1), and index 256 is an eighth turn, giving -sqrt(0.5).
    EXPECT_FLOAT_EQ (view.cosTable[0], 1.0f);
    EXPECT_FLOAT_EQ (view.negSinTable[0], 0.0f);
    EXPECT_NEAR (view.cosTable[512], 0.0f, 1.0e-6f);
    EXPECT_NEAR (view.negSinTable[512], -1.0f, 1.0e-6f);
    EXPECT_NEAR (view.negSinTable[256], -std::sqrt (0.5f), 1.0e-6f);

    // Before any tick every bin sits exactly on the -84 dB floor.
    for (const float level : view.displayDb)
        ASSERT_EQ (level, -84.0f);
}

TEST (SpectrumView, SineOnABinCentrePeaksThereAtItsTiltedLevel)
{
    // At 64 kHz the bins are 31.25 Hz wide: 1 kHz, 2 kHz and 500 Hz are bin centres.
    struct Case { double sampleRate; int bin; double amplitude; float expectedDb; };
    // Bin 100 at 48 kHz is 2343.75 Hz, and an amplitude of 0.5 is -6.0206 dB before the tilt; bin
    // 400 at 44.1 kHz is about 8613 Hz at full amplitude.
    const Case cases[] = {
        { 64000.0, 32,  1.0,   0.0f },                      // 1 kHz: no tilt
        { 64000.0, 64,  1.0,   4.5f },                      // 2 kHz: one octave up
        { 64000.0, 16,  1.0,  -4.5f },                      // 500 Hz: one octave down
        { 64000.0, 32,  0.1, -20.0f },                      // 20 dB quieter
        { 48000.0, 100, 0.5,  -6.0206f + tiltDb (100 * 48000.0 / 2048) },
        { 44100.0, 400, 1.0,  tiltDb (400 * 44100.0 / 2048) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.sampleRate) + " Hz, bin " + juce::String (c.bin));
        NerrinProcessor processor;
        processor.currentSampleRate.store (c.sampleRate);
        SpectrumView view (processor);
        fillSine (processor, c.bin, c.amplitude);
        settle (view);

        EXPECT_EQ (view.sampleRate, c.sampleRate);
        EXPECT_EQ (loudestBin (view), c.bin);
        // The symmetric window's gain is (N - 1) / N of the periodic one's: -0.004 dB.
        EXPECT_NEAR (view.displayDb[(size_t) c.bin], c.expectedDb, 0.02f);
        // Hann leaks into the two neighbours at half the amplitude (-6 dB), no further.
        EXPECT_NEAR (view.displayDb[(size_t) c.bin + 1] - c.expectedDb, -6.02f + tiltDb ((c.bin + 1) * c.sampleRate / 2048)
                                                                        - tiltDb (c.bin * c.sampleRate / 2048), 0.05f);
        if (c.amplitude >= 0.5)
        {
            EXPECT_LT (view.displayDb[(size_t) c.bin + 4], c.expectedDb - 60.0f);
        }
    }
}

TEST (SpectrumView, TiltBelowTwentyHertzIsHeldAtTwentyHertz)
{
    NerrinProcessor processor;
    SpectrumView view (processor);
    // A DC of 0.5 gives amplitude 1 (0 dB) at bin 0, which is tilted as 20 Hz.
    fillRing (processor, 2048, [] (int) { return 0.5; });
    settle (view);
    // 4.5 * log2(20 / 1000) = 4.5 * -5.644, which is about -25.4 dB; the second check pins that
    // number.
    EXPECT_NEAR (view.displayDb[0], 4.5f * std::log2 (0.02f), 0.02f);
    EXPECT_NEAR (view.displayDb[0], -25.4f, 0.01f);
}

TEST (SpectrumView, RisesFastAndFallsSlowly)
{
    NerrinProcessor processor;
    processor.currentSampleRate.store (64000.0);
    SpectrumView view (processor);
    fillSine (processor, 32, 1.0);

    // The first tick moves 60 % of the way up from the floor.
    view.timerCallback();
    // 0 dB at 1 kHz, less the symmetric window's 0.004 dB gain loss.
    const float target = -0.004f;
    EXPECT_NEAR (view.displayDb[32], -84.0f + 0.6f * (target + 84.0f), 0.02f);
    // After two ticks 0.4 * 0.4 = 0.16 of the gap is left, so the level is 84 % of the way up.
    view.timerCallback();
    EXPECT_NEAR (view.displayDb[32], -84.0f + 0.84f * (target + 84.0f), 0.02f);
    settle (view);
    EXPECT_NEAR (view.displayDb[32], target, 0.01f);

    // Silence: 12 % of the distance to the floor per tick.
    fillRing (processor, 4096, [] (int) { return 0.0; });
    // Each falling tick keeps 88 % of the gap to the floor, so after two ticks 1 - 0.88^2 = 22.56
    // % of it is gone.
    const float before = view.displayDb[32];
    view.timerCallback();
    EXPECT_NEAR (view.displayDb[32], before + (-84.0f - before) * 0.12f, 1.0e-3f);
    view.timerCallback();
    EXPECT_NEAR (view.displayDb[32], before + (-84.0f - before) * (1.0f - 0.88f * 0.88f), 1.0e-3f);

    // Everything ends on the floor, never below it.
    settle (view, 400);
    for (const float level : view.displayDb)
        ASSERT_NEAR (level, -84.0f, 1.0e-3f);
}

TEST (SpectrumView, SilentRingStaysOnTheFloor)
{
    // With nothing written, five ticks leave every bin exactly at -84, so a zero magnitude has to
    // land on the floor rather than at minus infinity.
    NerrinProcessor processor;
    SpectrumView view (processor);
    settle (view, 5);
    for (const float level : view.displayDb)
        ASSERT_EQ (level, -84.0f);
}

TEST (SpectrumView, ReadsTheNewestSamplesAcrossTheRingsWrap)
{
    // An impulse in the middle of the window gives a flat 0 dB-ish spectrum
    // (before the tilt); one just older than the window gives nothing.
    struct Case { int writeIndex; int age; bool seen; };
    const Case cases[] = {
        { 4096, 1024, true },
        { 100,  1024, true },     // the window spans the end and the start of the ring
        { 100,  2048, true },     // the oldest sample in the window (window value 0, so almost nothing)
        { 100,  2049, false },
        { 8191, 2049, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.writeIndex) + " / " + juce::String (c.age));
        NerrinProcessor processor;
        processor.currentSampleRate.store (64000.0);
        SpectrumView view (processor);
        for (auto& s : processor.spectrumFifo)
            s.store (0.0f);
        // The impulse sits age samples behind the write index; with writeIndex 100 and age 1024
        // the mask wraps it to the ring's far end.
        processor.spectrumFifo[(size_t) ((c.writeIndex - c.age) & NerrinProcessor::spectrumMask)].store (1.0f);
        processor.spectrumWriteIndex.store (c.writeIndex);
        settle (view);

        // |X[k]| = window value; amplitude = 4 w / 2048. A sample older than the
        // window has no window value at all.
        float expected = -84.0f;
        if (c.seen)
        {
            // An impulse of age a is window sample 2048 - a. Age 1024 reads window[1024], close to
            // 1, for 4 / 2048, about -54.2 dB. Age 2048 reads window[0] = 0, which the 1e-6 clamp
            // turns into -120 dB and the floor turns into -84.
            const float window = view.window[(size_t) (SpectrumView::fftSize - c.age)];
            expected = juce::jmax (-84.0f, 20.0f * std::log10 (juce::jmax (4.0f * window / 2048.0f, 1.0e-6f)));
        }
        // Bin 32 is 1 kHz at 64 kHz, where the tilt is zero, so the expected level needs no tilt
        // term.
        EXPECT_NEAR (view.displayDb[32], expected, 0.02f);
    }
}

TEST (SpectrumView, ProcessorOutputOfASinePeaksAtItsFrequency)
{
    NerrinProcessor processor;
    // The stereo layout and 48 kHz are set before the view is made, because the test expects the
    // view to report that rate.
    processor.setPlayConfigDetails (2, 2, 48000.0, 512);
    processor.prepareToPlay (48000.0, 512);
    SpectrumView view (processor);

    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    double phase = 0.0;
    const double increment = 2.0 * pi * 1500.0 / 48000.0;

    // 40 blocks of 512 come to 20480 samples, far more than one window, and the tick after each
    // block lets the smoothing climb towards the sine's level.
    for (int block = 0; block < 40; ++block)
    {
        for (int i = 0; i < 512; ++i)
        {
            const auto s = (float) (0.25 * std::sin (phase));
            phase += increment;
            buffer.setSample (0, i, s);
            buffer.setSample (1, i, s);
        }
        processor.processBlock (buffer, midi);
        view.timerCallback();
    }

    EXPECT_EQ (view.sampleRate, 48000.0);
    // 1500 Hz / 23.4375 Hz = bin 64.
    EXPECT_NEAR (loudestBin (view), 64, 1);
    EXPECT_GT (view.displayDb[64], -40.0f);
}

//==============================================================================
TEST (SpectrumView, GridLinesAndLabelsSitOnTheLogAxis)
{
    NerrinProcessor processor;
    SpectrumView view (processor);
    view.setBounds (0, 0, 258, 80);
    SpectrumDrawing drawing (view);

    std::vector<Op> grid;
    for (const auto& op : drawing.context.ofKind (Op::Kind::fillRect))
        if (op.fill.colour == Palette::divider)
            grid.push_back (op);
    // Exactly three rectangles use the divider colour, one per decade line, so nothing else may be
    // filled in that colour.
    ASSERT_EQ (grid.size(), 3u);

    // The axis is logarithmic from 20 Hz to 20 kHz, a span of 1000, with x = w * ln(f / 20) /
    // ln(1000). 100 Hz, 1 kHz and 10 kHz give ratios of 5, 50 and 500, so at 258 px the lines land
    // at round(60.1) = 60, 146 and 232.
    const double w = 258.0;
    const double ratios[] = { std::log (5.0), std::log (50.0), std::log (500.0) };
    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_FLOAT_EQ (grid[i].area.getX(), (float) juce::roundToInt (w * ratios[i] / std::log (1000.0)));
        EXPECT_FLOAT_EQ (grid[i].area.getWidth(), 1.0f);
        EXPECT_FLOAT_EQ (grid[i].area.getY(), 4.0f);
        EXPECT_FLOAT_EQ (grid[i].area.getBottom(), 64.0f);   // plotBottom = 80 - 20 + 4
    }

    const auto labels = drawing.context.ofKind (Op::Kind::glyphs);
    ASSERT_EQ (labels.size(), 3u);
    for (const auto& label : labels)
    {
        EXPECT_EQ (label.fill.colour, Palette::textDisabled);
        EXPECT_EQ (label.font.getTypefaceName(), juce::Font::getDefaultMonospacedFontName());
        EXPECT_FLOAT_EQ (label.font.getHeight(), 8.5f);
    }
    // Centred under their lines, in the 11-px row below the plot.
    for (size_t i = 0; i < 3; ++i)
    {
        // The labels are centred on the unrounded line position in a 28-px box, so the expected
        // first glyph is laid out the same way and compared with the recorded one.
        const auto x = (float) (w * ratios[i] / std::log (1000.0));
        juce::GlyphArrangement centred;
        centred.addCurtailedLineOfText (labels[i].font, i == 1 ? "1k" : (i == 0 ? "100" : "10k"), 0.0f, 0.0f, 28.0f, true);
        centred.justifyGlyphs (0, centred.getNumGlyphs(), x - 14.0f, 65.0f, 28.0f, 11.0f, juce::Justification::centred);
        EXPECT_NEAR (labels[i].positions.front().x, centred.getGlyph (0).getLeft(), 0.01f) << i;
        EXPECT_NEAR (labels[i].positions.front().y, centred.getGlyph (0).getBaselineY(), 0.01f) << i;
    }

    EXPECT_EQ ((int) labels[0].glyphs.size(), 3);   // "100"
    EXPECT_EQ ((int) labels[1].glyphs.size(), 2);   // "1k"
    EXPECT_EQ ((int) labels[2].glyphs.size(), 3);   // "10k"
}

TEST (SpectrumView, CurveHasOnePointPerTwoPixels)
{
    NerrinProcessor processor;
    SpectrumView view (processor);

    struct Case { int width; size_t points; };
    // The curve has max(2, width / 2) segments, using integer division, and so one more point than
    // that, ending exactly on the right edge: width 258 gives 130 points, width 7 gives 3 + 1 = 4,
    // and widths 3 and 4 both give the minimum of 3.
    for (const auto c : { Case { 258, 130 }, Case { 3, 3 }, Case { 4, 3 }, Case { 7, 4 }, Case { 960, 481 } })
    {
        SCOPED_TRACE (c.width);
        view.setBounds (0, 0, c.width, 80);
        SpectrumDrawing drawing (view);
        const auto points = pointsOf (drawing.curve());
        ASSERT_EQ (points.size(), c.points);
        EXPECT_FLOAT_EQ (points.front().x, 0.0f);
        EXPECT_NEAR (points.back().x, (float) c.width, 1.0e-3f);
        // With the display on its floor the curve lies on the plot's bottom edge.
        for (const auto& p : points)
            EXPECT_FLOAT_EQ (p.y, 64.0f);
    }
}

TEST (SpectrumView, LevelsMapOntoTheSeventyEightDecibelRange)
{
    NerrinProcessor processor;
    SpectrumView view (processor);
    view.setBounds (0, 0, 258, 80);   // plot from y 4 to 64, 60 px for 78 dB

    struct Case { float level; float y; };
    // The plot maps -84 dB to its bottom (y 64) and -6 dB to its top (y 4): y = 64 - 60 * (level +
    // 84) / 78, so -45 dB lands halfway at y 34. Levels outside that range are held at the edges.
    for (const auto c : { Case { -84.0f, 64.0f }, Case { -45.0f, 34.0f }, Case { -6.0f, 4.0f }, Case { 3.0f, 4.0f }, Case { -100.0f, 64.0f } })
    {
        SCOPED_TRACE (c.level);
        view.displayDb.fill (c.level);
        SpectrumDrawing drawing (view);
        for (const auto& p : pointsOf (drawing.curve()))
            ASSERT_NEAR (p.y, c.y, 1.0e-3f);
    }
}

TEST (SpectrumView, NarrowPointsInterpolateAndWidePointsTakeThePeak)
{
    NerrinProcessor processor;
    SpectrumView view (processor);
    view.setBounds (0, 0, 258, 80);

    // A single loud bin high up is caught by the point that spans it.
    view.displayDb.fill (-84.0f);
    view.displayDb[700] = -6.0f;   // 16.4 kHz at 48 kHz
    {
        SpectrumDrawing drawing (view);
        const auto points = pointsOf (drawing.curve());
        // A single bin near the top of the range reaches the top of the plot only if a point
        // spanning many bins takes their peak.
        const auto top = std::count_if (points.begin(), points.end(), [] (auto p) { return p.y < 4.5f; });
        EXPECT_GE (top, 1);
    }

    // Low down a point covers less than a bin: the level between two bins is interpolated.
    view.displayDb.fill (-84.0f);
    view.displayDb[1] = -6.0f;   // 23.4 Hz; bin 0 stays on the floor
    {
        SpectrumDrawing drawing (view);
        const auto points = pointsOf (drawing.curve());
        // The first point is 20 Hz: 20 / 23.4375 = 0.853 of the way from bin 0 to bin 1.
        const float expected = -84.0f + 78.0f * (20.0f / (48000.0f / 2048.0f));
        EXPECT_NEAR (points[0].y, 64.0f - 60.0f * (expected + 84.0f) / 78.0f, 0.05f);
    }
}

TEST (SpectrumView, CutRangesAreShadedOnlyWhileTheFiltersAreActive)
{
    struct Case { float lowCut; float highCut; int shades; };
    // The tests expect no shading for a low cut of 21 Hz or below, nor for a high cut of 19.5 kHz
    // or above; these checks hold exactly at 21 Hz and 19.5 kHz.
    const Case cases[] = {
        { 20.0f,  20000.0f, 0 },
        { 21.0f,  19500.0f, 0 },
        { 100.0f, 20000.0f, 1 },
        { 20.0f,  10000.0f, 1 },
        { 300.0f, 8000.0f,  2 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.lowCut) + " / " + juce::String (c.highCut));
        NerrinProcessor processor;
        setParameter (processor, "lowCut", c.lowCut);
        setParameter (processor, "highCut", c.highCut);
        SpectrumView view (processor);
        view.setBounds (0, 0, 258, 80);
        SpectrumDrawing drawing (view);

        const auto shades = drawing.shading();
        const auto lines = drawing.context.ofKind (Op::Kind::line);
        ASSERT_EQ ((int) shades.size(), c.shades);
        ASSERT_EQ ((int) lines.size(), c.shades);

        // The same log axis as the grid but unrounded, so the shading edges and the cut lines fall
        // at fractional x.
        const auto xOf = [] (float f) { return 258.0f * std::log (f / 20.0f) / std::log (1000.0f); };
        size_t index = 0;

        if (c.lowCut > 21.0f)
        {
            const float xl = xOf (c.lowCut);
            EXPECT_NEAR (shades[index].area.getX(), 0.0f, 1.0e-3f);
            EXPECT_NEAR (shades[index].area.getRight(), xl, 1.0e-3f);
            EXPECT_FLOAT_EQ (shades[index].area.getY(), 4.0f);
            EXPECT_FLOAT_EQ (shades[index].area.getHeight(), 60.0f);
            EXPECT_NEAR (lines[index].line.getStartX(), xl, 1.0e-3f);
            EXPECT_FLOAT_EQ (lines[index].line.getStartY(), 4.0f);
            EXPECT_FLOAT_EQ (lines[index].line.getEndY(), 64.0f);
            EXPECT_FLOAT_EQ (lines[index].thickness, 1.4f);
            EXPECT_EQ (lines[index].fill.colour, Palette::accentViolet);
            ++index;

            // The shading stops at the rounded corner: nothing left of its arc.
            EXPECT_EQ (drawing.target.getPixelAt (0, 5).getAlpha(), 0);
            EXPECT_GT (drawing.target.getPixelAt (0, 30).getAlpha(), 0);
        }

        if (c.highCut < 19500.0f)
        {
            const float xh = xOf (c.highCut);
            EXPECT_NEAR (shades[index].area.getX(), xh, 1.0e-3f);
            EXPECT_NEAR (shades[index].area.getRight(), 258.0f, 1.0e-3f);
            EXPECT_NEAR (lines[index].line.getStartX(), xh, 1.0e-3f);
            EXPECT_FLOAT_EQ (lines[index].line.getStartY(), 4.0f);
            EXPECT_FLOAT_EQ (lines[index].line.getEndY(), 64.0f);
            EXPECT_FLOAT_EQ (lines[index].thickness, 1.4f);
            EXPECT_EQ (lines[index].fill.colour, Palette::accentViolet);
            EXPECT_FLOAT_EQ (shades[index].area.getY(), 4.0f);
            EXPECT_FLOAT_EQ (shades[index].area.getHeight(), 60.0f);
        }
    }
}

TEST (SpectrumView, LowCutAtOneHundredEndsAtTheUnroundedGridPosition)
{
    NerrinProcessor processor;
    setParameter (processor, "lowCut", 100.0f);
    SpectrumView view (processor);
    view.setBounds (0, 0, 258, 80);
    SpectrumDrawing drawing (view);
    const auto shades = drawing.shading();
    ASSERT_EQ (shades.size(), 1u);
    // 100 Hz lies on the first grid line, but the shading ends at the unrounded 60.11 rather than
    // at the line's rounded 60.
    EXPECT_NEAR (shades[0].area.getRight(), 258.0f * std::log (5.0f) / std::log (1000.0f), 1.0e-3f);
}

TEST (SpectrumView, BackgroundFillAndOutline)
{
    NerrinProcessor processor;
    SpectrumView view (processor);
    view.setBounds (0, 0, 258, 80);
    SpectrumDrawing drawing (view);

    const auto backgrounds = drawing.context.ofKind (Op::Kind::fillRoundedRect);
    ASSERT_FALSE (backgrounds.empty());
    EXPECT_EQ (backgrounds[0].fill.colour, Palette::well);
    EXPECT_EQ (backgrounds[0].area, juce::Rectangle<float> (0.0f, 0.0f, 258.0f, 80.0f));
    EXPECT_FLOAT_EQ (backgrounds[0].corner, 10.0f);

    const auto fills = drawing.context.ofKind (Op::Kind::fillPath);
    ASSERT_FALSE (fills.empty());
    const auto& area = fills[0];
    ASSERT_TRUE (area.fill.isGradient());
    // The area under the curve fades vertically from the plot's top (y 4) to its bottom (y 64).
    EXPECT_EQ (area.fill.gradient->getColour (0), Palette::accent.withAlpha ((juce::uint8) 0x61));
    EXPECT_EQ (area.fill.gradient->getColour (1), Palette::accent.withAlpha ((juce::uint8) 0x05));
    EXPECT_FLOAT_EQ (area.fill.gradient->point1.y, 4.0f);
    EXPECT_FLOAT_EQ (area.fill.gradient->point2.y, 64.0f);

    // The curve: three faint halos, then the 1.4-px accent line on top.
    const auto strokes = drawing.context.ofKind (Op::Kind::strokePath);
    ASSERT_EQ (strokes.size(), 4u);
    EXPECT_EQ (strokes[3].fill.colour, Palette::accent);
    EXPECT_FLOAT_EQ (strokes[3].thickness, 1.4f);
    // The widest halo is 3.4 times the line's width at 0.8 * 0.07 of full alpha: 255 * 0.056 =
    // 14.28, which rounds to 14.
    EXPECT_FLOAT_EQ (strokes[0].thickness, 3.4f * 1.4f);
    EXPECT_EQ ((int) strokes[0].fill.colour.getAlpha(), juce::roundToInt (255.0f * 0.8f * 0.07f));

    const auto outlines = drawing.context.ofKind (Op::Kind::drawRoundedRect);
    ASSERT_EQ (outlines.size(), 1u);
    EXPECT_EQ (outlines[0].fill.colour, Palette::outline);
    // Inset by half a pixel, so the 1-px stroke is centred on the middle of the edge pixels.
    EXPECT_EQ (outlines[0].area, juce::Rectangle<float> (0.5f, 0.5f, 257.0f, 79.0f));
    EXPECT_FLOAT_EQ (outlines[0].thickness, 1.0f);
    EXPECT_FLOAT_EQ (outlines[0].corner, 10.0f);

    // Corners are clipped: the very corner pixel stays untouched.
    EXPECT_EQ (drawing.target.getPixelAt (0, 0).getAlpha(), 0);
}

TEST (SpectrumView, TinySizesDrawWithoutFailing)
{
    NerrinProcessor processor;
    setParameter (processor, "lowCut", 200.0f);
    setParameter (processor, "highCut", 5000.0f);
    SpectrumView view (processor);

    struct Case { int w, h; size_t points; };
    // Width 10 gives 5 + 1 = 6 points and width 1 is raised to the minimum of 3; a 0 x 0 view
    // draws no curve at all.
    for (const auto c : { Case { 10, 10, 6 }, Case { 1, 1, 3 }, Case { 258, 19, 130 }, Case { 0, 0, 0 } })
    {
        SCOPED_TRACE (juce::String (c.w) + "x" + juce::String (c.h));
        view.setBounds (0, 0, c.w, c.h);
        SpectrumDrawing drawing (view);
        // Below 20 px high the plot has no height: every point on its one line.
        const auto points = pointsOf (drawing.curve());
        EXPECT_EQ (points.size(), c.points);
        for (const auto& p : points)
        {
            EXPECT_TRUE (std::isfinite (p.x));
            EXPECT_FLOAT_EQ (p.y, 4.0f);
        }
    }
}

//==============================================================================
TEST (SpectrumGallery, SineWithCutsMatchesTheReference)
{
    NerrinProcessor processor;
    setParameter (processor, "lowCut", 120.0f);
    setParameter (processor, "highCut", 9000.0f);
    SpectrumView view (processor);
    view.setBounds (10, 10, 258, 80);

    // Two partials and a little noise floor, as a voice-like test signal.
    juce::Random random (7);
    // The partials fall on bins 20 and 150 because they make whole numbers of cycles per window.
    // The fixed seed gives the same noise, and so the same reference image, on every run.
    fillRing (processor, 4096, [&] (int i)
    {
        return 0.5 * std::sin (2.0 * pi * 20.0 * i / 2048.0) + 0.1 * std::sin (2.0 * pi * 150.0 * i / 2048.0)
             + 0.001 * (random.nextDouble() - 0.5);
    });
    settle (view);

    checkAgainstGolden (onBackground (view, 278, 100), "nerrin_spectrum_sine_with_cuts");
}

TEST (SpectrumGallery, SilenceMatchesTheReference)
{
    NerrinProcessor processor;
    SpectrumView view (processor);
    view.setBounds (10, 10, 258, 80);
    // Three ticks over an empty ring leave the display on its floor.
    settle (view, 3);
    checkAgainstGolden (onBackground (view, 278, 100), "nerrin_spectrum_silence");
}
