/*
 * Tests a stereo lookahead limiter. prepare sets a delay of about one millisecond of frames (never
 * fewer than one), a gain window one frame longer, a -0.3 dBFS threshold, a release coefficient
 * and a unity starting gain. process then returns the pair that entered `lookahead` frames
 * earlier, both sides scaled by one shared gain. That gain falls in equal steps toward the lowest
 * gain needed by any frame still in the window, and recovers at the release rate. The last test
 * recomputes the window's minimum and sum by brute force and requires the limiter's gain to match
 * bit for bit.
 */
#include "engine/vocoder/LookaheadLimiter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace
{
    // 10^(-0.3/20) ≈ 0.96605. Tests compare against this with small tolerances, because the
    // limiter's own threshold is computed at prepare.
    constexpr float ceiling = 0.96605f; // -0.3 dBFS

    // Each test starts here, because the delay lines, window, threshold, gain and write index all
    // take their values in prepare.
    LookaheadLimiter preparedAt (double sampleRate)
    {
        LookaheadLimiter limiter;
        limiter.prepare (sampleRate);
        return limiter;
    }
}

TEST (LookaheadLimiter, LookaheadIsOneMillisecondRoundedWithAtLeastOneFrame)
{
    // Expected frames are round(rate / 1000), clamped to at least one. So 44100 gives 44.1,
    // rounded to 44, and 22050 gives 22. At 400 Hz (0.4) and 100 Hz (0.1) rounding gives 0, which
    // the clamp lifts to 1.
    const struct { double rate; int frames; } cases[] = {
        { 44100.0, 44 }, { 48000.0, 48 }, { 88200.0, 88 }, { 96000.0, 96 },
        { 192000.0, 192 }, { 22050.0, 22 }, { 400.0, 1 }, { 100.0, 1 },
    };

    for (const auto& c : cases)
    {
        const auto limiter = preparedAt (c.rate);
        EXPECT_EQ (limiter.lookahead, c.frames) << c.rate;
        EXPECT_EQ (limiter.windowSize, c.frames + 1) << c.rate;
        EXPECT_EQ (limiter.delayLeft.size(), static_cast<size_t> (c.frames + 1)) << c.rate;
    }
}

TEST (LookaheadLimiter, PrepareSetsThresholdAndReleaseForTheRate)
{
    const auto limiter = preparedAt (48000.0);
    EXPECT_NEAR (limiter.threshold, ceiling, 1e-5f);
    // A 100 ms release at 48 kHz is 4800 samples, so the per-frame coefficient is 1 -
    // exp(-1/4800).
    EXPECT_NEAR (limiter.releaseCoeff, 1.0 - std::exp (-1.0 / 4800.0), 1e-7);
    EXPECT_EQ (limiter.gain, 1.0f);
    EXPECT_EQ (limiter.writeIndex, 0);
}

TEST (LookaheadLimiter, SilenceStaysSilentAtUnityGain)
{
    auto limiter = preparedAt (48000.0);
    // With no frame above the threshold, every slot asks for gain 1, so the gain never moves and
    // zeros come out exactly.
    for (int i = 0; i < 1000; ++i)
    {
        const auto [l, r] = limiter.process (0.0f, 0.0f);
        ASSERT_EQ (l, 0.0f);
        ASSERT_EQ (r, 0.0f);
    }
    EXPECT_EQ (limiter.gain, 1.0f);
}

TEST (LookaheadLimiter, QuietSinePassesUnchangedButDelayedByTheLookahead)
{
    auto limiter = preparedAt (48000.0);
    const int delay = limiter.lookahead;
    std::vector<float> in (2000);
    for (size_t i = 0; i < in.size(); ++i)
        in[i] = 0.5f * static_cast<float> (std::sin (2.0 * M_PI * 440.0 * static_cast<double> (i) / 48000.0));

    for (size_t i = 0; i < in.size(); ++i)
    {
        const auto [l, r] = limiter.process (in[i], -in[i]);
        // The first `delay` outputs come from the freshly cleared delay line and are zero. Exact
        // equality means a unity gain multiplies each sample with no rounding.
        const float expected = i >= static_cast<size_t> (delay) ? in[i - static_cast<size_t> (delay)] : 0.0f;
        ASSERT_EQ (l, expected) << i;
        ASSERT_EQ (r, -expected) << i;
    }
    EXPECT_EQ (limiter.gain, 1.0f);
}

TEST (LookaheadLimiter, ConstantOverloadSettlesAtTheCeiling)
{
    auto limiter = preparedAt (44100.0);
    std::pair<float, float> out {};
    // 4410 frames is 100 ms at 44.1 kHz, far longer than the 45-frame window. The gain settles at
    // threshold / 2 ≈ 0.483, so ±2 leaves at ±ceiling.
    for (int i = 0; i < 4410; ++i)
        out = limiter.process (2.0f, -2.0f);

    EXPECT_NEAR (limiter.gain, ceiling / 2.0f, 1e-5f);
    EXPECT_NEAR (out.first, ceiling, 2e-5f);
    EXPECT_NEAR (out.second, -ceiling, 2e-5f);
}

TEST (LookaheadLimiter, SinglePeakIsMetByALinearRampAndReleasedSlowly)
{
    auto limiter = preparedAt (48000.0);
    const int delay = limiter.lookahead;
    const float needed = limiter.threshold / 2.0f;

    // Fills the whole window with unity-gain frames, so the ramp starts from a clean 1.
    for (int i = 0; i < 100; ++i)
        limiter.process (0.0f, 0.0f);

    // The peak enters: the gain starts falling at once, one equal step per
    // frame, while the peak itself is still in the delay line.
    std::vector<float> gains;
    auto out = limiter.process (2.0f, 0.0f);
    gains.push_back (limiter.gain);
    for (int i = 0; i < delay; ++i)
    {
        out = limiter.process (0.0f, 0.0f);
        gains.push_back (limiter.gain);
        // The last loop pass is the frame in which the peak leaves the delay line, so that frame
        // alone is allowed to be non-zero.
        if (i < delay - 1)
        {
            ASSERT_EQ (out.first, 0.0f);
        }
    }

    // The gain is the average of windowSize slot minima. Each new frame turns one more slot from 1
    // to `needed`. At 48 kHz that is 49 slots: (1 - 0.483) / 49 ≈ 0.01055 per frame. After 49
    // frames the gain equals `needed`, just as the peak comes out.
    const float step = (1.0f - needed) / static_cast<float> (limiter.windowSize);
    EXPECT_NEAR (gains.front(), 1.0f - step, 1e-6f);
    for (size_t i = 1; i < gains.size(); ++i)
        EXPECT_NEAR (gains[i - 1] - gains[i], step, 1e-5f) << i;

    // It leaves exactly `lookahead` frames later, at the ceiling.
    EXPECT_NEAR (out.first, ceiling, 1e-5f);
    EXPECT_NEAR (limiter.gain, needed, 1e-6f);

    // Release: a 100 ms time constant once the window has passed.
    const float reduction = 1.0f - limiter.gain;
    // 4800 frames is one release time constant, so the remaining reduction should shrink by e^-1,
    // within 1%.
    for (int i = 0; i < 4800; ++i)
        limiter.process (0.0f, 0.0f);
    EXPECT_NEAR (1.0f - limiter.gain, reduction * std::exp (-1.0f), 0.01f * reduction);
}

TEST (LookaheadLimiter, NeverOutputsAboveFullScaleWhateverTheInput)
{
    // At 400 Hz the lookahead is a single frame, the shortest window. Magnitudes up to 10^30 stay
    // finite in float. The right channel is either -left or a steady 0.25, which tests the shared
    // gain.
    for (const double rate : { 400.0, 44100.0, 192000.0 })
    {
        auto limiter = preparedAt (rate);
        std::mt19937 rng (7);
        std::uniform_real_distribution<float> exponent (-3.0f, 30.0f);
        std::bernoulli_distribution sign;

        for (int i = 0; i < 20000; ++i)
        {
            const float magnitude = std::pow (10.0f, exponent (rng));
            const float l = sign (rng) ? magnitude : -magnitude;
            const float r = (i % 3 == 0) ? -l : 0.25f;
            const auto [outL, outR] = limiter.process (l, r);
            ASSERT_TRUE (std::isfinite (outL) && std::isfinite (outR));
            ASSERT_LE (std::abs (outL), 1.0f);
            ASSERT_LE (std::abs (outR), 1.0f);
        }
    }
}

TEST (LookaheadLimiter, PrepareRestartsWithSilence)
{
    auto limiter = preparedAt (48000.0);
    for (int i = 0; i < 200; ++i)
        limiter.process (3.0f, 3.0f);

    // After 200 overloaded frames, a second prepare must restore unity gain and empty the delay
    // line. So exactly `lookahead` zeros come out, then 0.5 unchanged.
    limiter.prepare (48000.0);
    EXPECT_EQ (limiter.gain, 1.0f);
    for (int i = 0; i < limiter.lookahead; ++i)
        ASSERT_EQ (limiter.process (0.5f, 0.5f).first, 0.0f);
    EXPECT_EQ (limiter.process (0.5f, 0.5f).first, 0.5f);
}

TEST (LookaheadLimiter, NonFiniteInputLeavesAsSilenceAndDoesNotStick)
{
    auto limiter = preparedAt (48000.0);
    const float bad[] = { std::nanf (""), std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity() };

    for (const float b : bad)
        limiter.process (b, 0.25f);

    // The infinite peak asks for zero gain; ten release time constants later
    // the gain is back at unity.
    for (int i = 0; i < 48000; ++i)
    {
        const auto [l, r] = limiter.process (0.5f, 0.25f);
        ASSERT_TRUE (std::isfinite (l) && std::isfinite (r)) << i;
        ASSERT_LE (std::abs (l), 1.0f) << i;
    }
    // After 48000 frames, ten 4800-frame time constants, about e^-10 ≈ 4.5e-5 of the reduction
    // remains. That scales 0.5 by well under the 1e-4 allowed.
    EXPECT_NEAR (limiter.process (0.5f, 0.25f).first, 0.5f, 1e-4f);
}

TEST (LookaheadLimiter, GainIsExactlyThatOfScanningTheWholeWindow)
{
    // The limiter keeps its window minimum and sum up to date frame by frame;
    // here they are recomputed by brute force, in slot order, and the gains
    // must agree to the last bit. Bursts of overload with rising, falling and
    // repeated peaks, and quiet stretches, exercise every way a frame enters
    // and leaves the window.
    for (const double rate : { 2000.0, 44100.0, 96000.0 })
    {
        SCOPED_TRACE (rate);
        auto limiter = preparedAt (rate);
        const auto size = static_cast<size_t> (limiter.windowSize);
        // peakGains holds each slot's required gain. minGains holds the window minimum taken when
        // that slot was written, and the ramp target is the average of minGains.
        std::vector<float> peakGains (size, 1.0f), minGains (size, 1.0f);
        float gain = 1.0f;

        std::mt19937 rng (11);
        std::uniform_real_distribution<float> level (0.0f, 4.0f);
        std::uniform_int_distribution<int> pattern (0, 3);

        for (int i = 0, mode = 0; i < 20000; ++i)
        {
            if (i % 37 == 0)
                mode = pattern (rng);

            const float x = mode == 0 ? 0.1f * level (rng)              // quiet
                          : mode == 1 ? level (rng)                     // random peaks
                          : mode == 2 ? 1.0f + 0.05f * static_cast<float> (i % 37)  // rising
                                      : 3.0f - 0.05f * static_cast<float> (i % 37); // falling, with repeats below
            // In falling mode every even frame is 2.0, so equal peaks repeat inside the window.
            const float input = mode == 3 && i % 2 == 0 ? 2.0f : x;

            // Read before process, so `w` is the slot this frame's input is about to occupy.
            const size_t w = static_cast<size_t> (limiter.writeIndex);
            const float peak = std::abs (input);
            peakGains[w] = peak > limiter.threshold ? limiter.threshold / peak : 1.0f;
            float windowMin = 1.0f;
            for (const float g : peakGains)
                windowMin = std::min (windowMin, g);
            minGains[w] = windowMin;
            // Summed in slot order, because float addition in another order can change the last
            // bit, and ASSERT_EQ below allows no difference.
            float sum = 0.0f;
            for (const float g : minGains)
                sum += g;
            // The gain may fall straight to the window average, but it rises only by one release
            // step toward 1.
            gain = std::min (gain + (1.0f - gain) * limiter.releaseCoeff, sum / static_cast<float> (size));

            limiter.process (input, -0.5f * input);
            ASSERT_EQ (limiter.gain, gain) << i;
        }
    }
}
