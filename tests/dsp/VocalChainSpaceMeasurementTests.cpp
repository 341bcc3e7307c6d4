// Measured behaviour of the SPACE, ECHO and VERB sections: doubler and
// unison taps, echo repeats, the reverb's sends, gain, predelay and decay,
// the ducking under the input and the shimmer's octave.

#include "engine/vocalchain/FdnReverb.h"
#include "engine/vocalchain/ShimmerShifter.h"
#include "tests/dsp/ShimmerTestSupport.h"
#include "tests/dsp/VocalChainEngineRig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <string>
#include <vector>

using vcrig::only;
using vcrig::render;
using vcrig::renderMono;
using vcrig::samples;

namespace
{
constexpr double twoPiF = 6.2831854820251465;

// Where a pulse entering at n0 leaves a modulated delay line whose delay in
// samples at output sample n is delayAt (n): the read `d` samples behind the
// write returns the sample written d - 1 samples earlier.
template <typename DelayAt>
double tapPosition (size_t n0, DelayAt delayAt)
{
    double d = delayAt (static_cast<double> (n0));
    for (int i = 0; i < 8; ++i)
        d = delayAt (static_cast<double> (n0) + d - 1.0);
    return static_cast<double> (n0) + d - 1.0;
}

std::vector<float> pulses (size_t length, size_t spacing, float amplitude)
{
    std::vector<float> x (length, 0.0f);
    for (size_t i = 0; i < length; i += spacing)
        x[i] = amplitude;
    return x;
}
} // namespace

// ---------------------------------------------------------------- doubler

struct DoublerCase
{
    double rate;
    float width;
    bool leftOnly = false;   // input in the left channel only: the doubler takes the mono sum
};

class VocalChainDoubler : public ::testing::TestWithParam<DoublerCase> {};

TEST_P (VocalChainDoubler, LeftTapNear17msRightTapNear24msSweeping)
{
    // Pulses every 100 ms over one and a half sweeps of both LFOs: each pulse
    // comes back once in each channel, 17 +- 1.2 ms later on the left
    // (0.31 Hz) and 24 +- 1.5 ms later on the right (0.23 Hz, one radian
    // ahead), at width * 0.55 of the direct pulse.
    const auto c = GetParam();
    const double rate = c.rate;
    auto p = only (false, true, false, false);
    p.width = c.width;
    const size_t spacing = samples (0.1, rate);
    const auto x = pulses (samples (6.6, rate), spacing, 0.5f);
    const auto out = render (p, rate, x, c.leftOnly ? std::vector<float> (x.size(), 0.0f) : x);
    const double tapGain = 0.55 * c.width * (c.leftOnly ? 0.5 : 1.0);

    const double stepL = twoPiF * 0.31 / rate, stepR = twoPiF * 0.23 / rate;
    const auto leftDelay = [&] (double n) { return (std::sin ((n + 1.0) * stepL) * 0.0012 + 0.017) * rate; };
    const auto rightDelay = [&] (double n) { return (std::sin ((n + 1.0) * stepR + 1.0) * 0.0015 + 0.024) * rate; };

    double shortest = 1e9, longest = 0.0;
    for (size_t n0 = 0; n0 + spacing <= x.size(); n0 += spacing)
    {
        const auto direct = vcrig::findTap (out.left, n0, n0 + 3);
        const auto leftTap = vcrig::findTap (out.left, n0 + samples (0.014, rate), n0 + samples (0.020, rate));
        const auto rightTap = vcrig::findTap (out.right, n0 + samples (0.0215, rate), n0 + samples (0.0265, rate));
        const auto leftElsewhere = vcrig::peakAbs (out.left, n0 + samples (0.0215, rate), n0 + samples (0.0265, rate));
        const auto rightElsewhere = vcrig::peakAbs (out.right, n0 + samples (0.014, rate), n0 + samples (0.020, rate));

        ASSERT_NEAR (leftTap.position, tapPosition (n0, leftDelay), 0.3) << "left, pulse at " << n0;
        ASSERT_NEAR (rightTap.position, tapPosition (n0, rightDelay), 0.3) << "right, pulse at " << n0;
        // The 90 Hz high-pass's small tail shifts the pair sums by about 1 %.
        ASSERT_NEAR (leftTap.gain / direct.gain, tapGain, 0.03 * tapGain) << "left, pulse at " << n0;
        ASSERT_NEAR (rightTap.gain / direct.gain, tapGain, 0.03 * tapGain) << "right, pulse at " << n0;
        ASSERT_LT (leftElsewhere, 0.02 * direct.gain) << "right tap heard left, pulse at " << n0;
        ASSERT_LT (rightElsewhere, 0.02 * direct.gain) << "left tap heard right, pulse at " << n0;
        shortest = std::min (shortest, (leftTap.position - static_cast<double> (n0)) / rate);
        longest = std::max (longest, (rightTap.position - static_cast<double> (n0)) / rate);
    }
    EXPECT_NEAR (shortest * 1000.0, 17.0 - 1.2, 0.05);
    EXPECT_NEAR (longest * 1000.0, 24.0 + 1.5, 0.05);
}

INSTANTIATE_TEST_SUITE_P (Cases, VocalChainDoubler,
                          ::testing::Values (DoublerCase { 48000.0, 1.0f }, DoublerCase { 44100.0, 0.5f },
                                             DoublerCase { 48000.0, 0.25f }, DoublerCase { 48000.0, 1.0f, true }));

// ---------------------------------------------------------------- unison

namespace
{
struct Voice
{
    double baseMs, depthMs, rateHz, startPhase, left, right;
};

constexpr Voice voices[] = {
    { 14.0, 4.2, 0.31, 0.0, 1.0, 0.0 },
    { 19.0, 4.8, 0.47, 1.7, 0.0, 1.0 },
    { 24.0, 4.0, 0.59, 3.4, 0.924, 0.383 },
    { 30.0, 5.0, 0.38, 5.1, 0.383, 0.924 },
};
} // namespace

struct UnisonCase
{
    double rate;
    bool leftOnly;   // input in the left channel only: the voices take the mono sum
};

class VocalChainUnison : public ::testing::TestWithParam<UnisonCase> {};

TEST_P (VocalChainUnison, FourPannedVoicesAtTheirSweepingDelays)
{
    // With the doubler at width 0 each pulse returns once per voice, at half
    // level times the voice's pan in each channel, delayed by the voice's
    // sweep. The output must be the direct sound plus exactly those copies.
    const double rate = GetParam().rate;
    const bool leftOnly = GetParam().leftOnly;
    auto p = only (false, true, false, false);
    p.width = 0.0f;
    p.unison = true;
    const size_t spacing = samples (0.1, rate);
    const auto x = pulses (samples (4.0, rate), spacing, 0.5f);
    const std::vector<float> silence (x.size(), 0.0f);
    const auto out = render (p, rate, x, leftOnly ? silence : x);
    const auto direct = renderMono (only (false, false, false, false), rate, x).left;   // the high-passed input
    const double monoShare = leftOnly ? 0.5 : 1.0;

    // Expected copies: the direct sound read through each voice's delay with
    // linear interpolation (d samples behind the write is the sample written
    // d - 1 earlier).
    std::vector<double> expectedLeft (x.size(), 0.0), expectedRight (x.size(), 0.0);
    for (const auto& voice : voices)
    {
        const double step = twoPiF * voice.rateHz / rate;
        for (size_t n = 0; n < x.size(); ++n)
        {
            const double d = (std::sin (voice.startPhase + static_cast<double> (n + 1) * step) * voice.depthMs + voice.baseMs) * 0.001 * rate - 1.0;
            const double back = static_cast<double> (n) - d;
            const double whole = std::floor (back);
            const double f = back - whole;
            const auto at = [&] (double k) { return k >= 0.0 ? static_cast<double> (direct[static_cast<size_t> (k)]) : 0.0; };
            const double s = at (whole) * (1.0 - f) + at (whole + 1.0) * f;
            expectedLeft[n] += 0.5 * voice.left * monoShare * s;
            expectedRight[n] += 0.5 * voice.right * monoShare * s;
        }
    }
    for (size_t n = 0; n < x.size(); ++n)
    {
        ASSERT_NEAR (out.left[n] - direct[n], expectedLeft[n], 0.004) << "left at " << n;
        ASSERT_NEAR (out.right[n] - (leftOnly ? 0.0f : direct[n]), expectedRight[n], 0.004) << "right at " << n;
    }
}

INSTANTIATE_TEST_SUITE_P (Cases, VocalChainUnison,
                          ::testing::Values (UnisonCase { 44100.0, false }, UnisonCase { 48000.0, false }, UnisonCase { 48000.0, true }));

// ---------------------------------------------------------------- echo

namespace
{
// One pass through an echo line: one-pole high-pass at 280 Hz, then one-pole
// low-pass at 3.2 kHz, each with the pole exp(-2 pi fc / rate).
double echoPassGain (double f, double rate)
{
    const auto z = std::polar (1.0, -2.0 * vctest::pi * f / rate);
    const auto lowPass = [&] (double fc)
    {
        const double c = 1.0 - std::exp (-2.0 * vctest::pi * fc / rate);
        return c / (1.0 - (1.0 - c) * z);
    };
    return std::abs ((1.0 - lowPass (280.0)) * lowPass (3200.0));
}
} // namespace

struct EchoCase
{
    double rate;
    double frequency;
    float send;
    bool rightOnly = false;   // input in the right channel only: the echo takes the mono sum
};

class VocalChainEchoRepeats : public ::testing::TestWithParam<EchoCase> {};

TEST_P (VocalChainEchoRepeats, PingPongWithFilteredPassesAndFeedback042)
{
    // A 150 ms tone burst with a 250 ms echo: repeats alternate left, right,
    // left, right. Each pass through a line band-limits once; only the return
    // from B into A carries the 0.42 feedback.
    const auto c = GetParam();
    const double rate = c.rate;
    auto p = only (false, false, true, false);
    p.delay = c.send;
    p.delaySync = false;
    p.delayMs = 250.0f;
    const size_t d = samples (0.25, rate);
    const size_t length = 5 * d;
    const auto x = vcrig::burst (c.frequency, 0.2, rate, length, 0, samples (0.15, rate));
    const auto out = render (p, rate, c.rightOnly ? std::vector<float> (x.size(), 0.0f) : x, x);

    const auto level = [&] (const std::vector<float>& y, size_t k)
    {
        const size_t from = k * d + samples (0.025, rate);
        return vctest::toneAmplitude (y, from, from + samples (0.1, rate), c.frequency, rate);
    };
    const double dry = level (out.right, 0);
    const double rep1 = level (out.left, 1), rep2 = level (out.right, 2), rep3 = level (out.left, 3), rep4 = level (out.right, 4);
    const double pass = echoPassGain (c.frequency, rate);
    const double hp = vctest::cookbookHighPass (rate, 90.0, 0.707).magnitude (c.frequency, rate);

    EXPECT_NEAR (dry, 0.2 * hp, 0.002) << "the direct sound";
    const double sent = c.send * (c.rightOnly ? 0.5 : 1.0);
    EXPECT_NEAR (rep1 / dry, sent * pass, 0.02 * sent * pass) << "first repeat, left";
    EXPECT_NEAR (rep2 / rep1, pass, 0.02 * pass) << "second repeat, right: one more pass";
    EXPECT_NEAR (rep3 / rep2, 0.42 * pass, 0.02 * 0.42 * pass) << "third repeat, left: fed back at 0.42";
    EXPECT_NEAR (rep4 / rep3, pass, 0.02 * pass) << "fourth repeat, right";
    EXPECT_NEAR (rep3 * rep1 / (rep2 * rep2), 0.42, 0.01) << "feedback, whatever the filters";

    // Ping-pong: each repeat is heard on its own side only.
    EXPECT_LT (level (out.right, 1), 0.01 * rep1);
    EXPECT_LT (level (out.left, 2), 0.01 * rep2);
    EXPECT_LT (level (out.right, 3), 0.01 * rep3);
    EXPECT_LT (level (out.left, 4), 0.01 * rep4);
}

INSTANTIATE_TEST_SUITE_P (Cases, VocalChainEchoRepeats,
                          ::testing::Values (EchoCase { 48000.0, 1000.0, 1.0f }, EchoCase { 48000.0, 280.0, 0.6f },
                                             EchoCase { 48000.0, 3200.0, 1.0f }, EchoCase { 44100.0, 150.0, 1.0f },
                                             EchoCase { 44100.0, 6000.0, 0.8f }, EchoCase { 48000.0, 1000.0, 1.0f, true }));

TEST (VocalChainEchoTime, GlidesToANewTimeWithA150msConstant)
{
    // The free time moves from 200 ms to 300 ms at a block boundary. A pulse
    // sent afterwards comes back when the gliding delay has caught up with
    // its age: delay(n) = 300 ms - 100 ms * exp(-(n - change) / 150 ms).
    const double rate = 48000.0;
    auto p = only (false, false, true, false);
    p.delay = 1.0f;
    p.delaySync = false;
    p.delayMs = 200.0f;
    auto later = p;
    later.delayMs = 300.0f;
    const size_t change = 256 * 40;
    const double k = 1.0 - std::exp (-1.0 / (0.15 * rate));
    // Where the repeat of a pulse sent at `sent` is found, with the time
    // changed at `changeAt`.
    const auto repeatOf = [&] (size_t sent, size_t changeAt)
    {
        vctest::FlushDenormals ftz;
        auto engine = vcrig::makeEngine (p, rate);
        std::vector<float> left (sent + samples (0.4, rate) + 64, 0.0f), right = left;
        left[sent] = right[sent] = 0.5f;
        for (size_t start = 0; start < left.size(); start += 256)
        {
            engine->setParameters (start >= changeAt ? later : p);
            engine->process (left.data() + start, right.data() + start, static_cast<int> (std::min<size_t> (256, left.size() - start)), 120.0);
        }
        return vcrig::findTap (left, sent + samples (0.15, rate), sent + samples (0.35, rate)).position;
    };
    // The echo filters and the latency place a repeat a fixed distance after
    // the delay; measured with the time already at 300 ms from the start.
    const double offset = repeatOf (change, 0) - (static_cast<double> (change) + 0.3 * rate);

    for (const double sentAfter : { 0.0, 0.05, 0.15, 0.4 })
    {
        const size_t sent = change + samples (sentAfter, rate);
        const auto delayAt = [&] (double n)
        { return 0.3 * rate - 0.1 * rate * std::pow (1.0 - k, n - static_cast<double> (change) + 1.0); };
        const double expected = tapPosition (sent, delayAt) + 1.0 + offset;
        EXPECT_NEAR (repeatOf (sent, change), expected, 0.5) << "pulse " << sentAfter << " s after the change";
    }
}

// ---------------------------------------------------------------- reverb

namespace
{
struct ReverbRuns
{
    std::vector<float> mono, echoes, shimmered;
    vcrig::Stereo wet;   // reverb part of the output: VERB on minus VERB off
};

// The signals that can reach the reverb, recovered from the engine itself,
// and what the reverb adds to the output.
ReverbRuns reverbRuns (ChainParameters p, double rate, const std::vector<float>& x)
{
    ReverbRuns r;
    r.mono = renderMono (only (false, false, false, false), rate, x).left;   // the high-passed input

    auto echoP = only (false, false, true, false);
    echoP.delay = p.delay;
    echoP.delaySync = p.delaySync;
    echoP.delayMs = p.delayMs;
    const auto echo = renderMono (echoP, rate, x);
    r.echoes.resize (x.size());
    for (size_t i = 0; i < x.size(); ++i)
        r.echoes[i] = (echo.left[i] - r.mono[i]) + (echo.right[i] - r.mono[i]);

    ShimmerShifter shifter;
    shifter.prepare (rate);
    r.shimmered.resize (x.size());
    for (size_t i = 0; i < x.size(); ++i)
        r.shimmered[i] = shifter.process (r.mono[i]);

    p.verbOn = true;
    const auto on = renderMono (p, rate, x);
    p.verbOn = false;
    const auto off = renderMono (p, rate, x);
    r.wet = { vcrig::difference (on.left, off.left), vcrig::difference (on.right, off.right) };
    return r;
}

vcrig::Stereo reverbOf (const std::vector<float>& input, double rate, float decay)
{
    FdnReverb reverb;
    reverb.prepare (rate);
    reverb.setDecay (decay);
    vcrig::Stereo out { std::vector<float> (input.size()), std::vector<float> (input.size()) };
    for (size_t i = 0; i < input.size(); ++i)
        reverb.process (input[i], out.left[i], out.right[i]);
    return out;
}

std::vector<float> scaled (const std::vector<float>& x, float gain)
{
    auto y = x;
    for (auto& v : y)
        v *= gain;
    return y;
}
} // namespace

struct SendCase
{
    double rate;
    float reverb, delay, shimmer;
};

class VocalChainReverbSends : public ::testing::TestWithParam<SendCase> {};

TEST_P (VocalChainReverbSends, SignalEchoesAndShimmerReachTheReverbAtTheirLevels)
{
    // The reverb is linear, so its part of the output splits into what the
    // signal, the echoes and the shimmer each put in. Expected: signal at the
    // reverb send, echoes at a quarter of it, shimmer at 0.9 times its
    // amount, and the sum heard at 0.9. A very quiet input leaves the duck
    // out of the picture.
    const auto c = GetParam();
    auto p = only (false, false, false, true);
    p.reverb = c.reverb;
    p.delay = c.delay;
    p.shimmer = c.shimmer;
    p.delaySync = false;
    p.delayMs = 90.0f;
    const size_t length = samples (0.8, c.rate);
    std::vector<float> x (length, 0.0f);
    uint32_t seed = 12345;
    for (size_t i = 0; i < samples (0.03, c.rate); ++i)
    {
        seed = seed * 1664525u + 1013904223u;
        x[i] = 0.0005f * (static_cast<float> (seed >> 8) / 8388608.0f - 1.0f);
    }
    const auto r = reverbRuns (p, c.rate, x);

    const auto fromSignal = reverbOf (scaled (r.mono, c.reverb), c.rate, p.decay);
    const auto fromEchoes = reverbOf (scaled (r.echoes, 0.25f * c.reverb), c.rate, p.decay);
    const auto fromShimmer = reverbOf (scaled (r.shimmered, 0.9f * c.shimmer), c.rate, p.decay);

    for (int channel = 0; channel < 2; ++channel)
    {
        const auto pick = [channel] (const vcrig::Stereo& s) -> const std::vector<float>& { return channel == 0 ? s.left : s.right; };
        std::vector<std::vector<float>> basis;
        std::vector<const char*> names;
        if (c.reverb > 0.0f)
        {
            basis.push_back (pick (fromSignal));
            names.push_back ("signal");
        }
        if (c.reverb > 0.0f && c.delay > 0.0f)
        {
            basis.push_back (pick (fromEchoes));
            names.push_back ("echoes");
        }
        if (c.shimmer > 0.0f)
        {
            basis.push_back (pick (fromShimmer));
            names.push_back ("shimmer");
        }
        const auto w = vcrig::fitWeights (pick (r.wet), basis, 0, length);
        for (size_t k = 0; k < w.size(); ++k)
            EXPECT_NEAR (w[k], 0.9, 0.01) << names[k] << ", channel " << channel;

        // And nothing else: the fit accounts for the whole reverb part.
        double residual = 0.0;
        for (size_t i = 0; i < length; ++i)
        {
            double model = 0.0;
            for (size_t k = 0; k < w.size(); ++k)
                model += w[k] * basis[k][i];
            residual += (pick (r.wet)[i] - model) * (pick (r.wet)[i] - model);
        }
        EXPECT_LT (residual, 1e-3 * vcrig::energy (pick (r.wet), 0, length) + 1e-30) << "channel " << channel;
    }
    if (c.reverb == 0.0f && c.shimmer == 0.0f)
    {
        EXPECT_EQ (vcrig::peakAbs (r.wet.left, 0, length) + vcrig::peakAbs (r.wet.right, 0, length), 0.0);
    }
}

INSTANTIATE_TEST_SUITE_P (Cases, VocalChainReverbSends,
                          ::testing::Values (SendCase { 48000.0, 0.35f, 0.28f, 0.25f }, SendCase { 48000.0, 1.0f, 1.0f, 0.0f },
                                             SendCase { 44100.0, 0.6f, 0.0f, 1.0f }, SendCase { 48000.0, 0.0f, 1.0f, 0.0f }));

TEST (VocalChainReverbSendGlide, SendsGlideInWith20msWhenTurnedUp)
{
    // Reverb and shimmer sends turned up from 0 at a block boundary over
    // steady quiet noise: what reaches the reverb is the signal and the
    // shimmer scaled by the 20 ms glide, heard at 0.9. Sends that jumped
    // would leave a residue the fit cannot explain.
    const double rate = 48000.0;
    auto before = only (false, false, false, true);
    before.reverb = 0.0f;
    before.shimmer = 0.0f;
    before.delay = 0.0f;
    auto after = before;
    after.reverb = 1.0f;
    after.shimmer = 1.0f;
    const size_t on = 256 * 20, length = on + samples (0.3, rate);
    std::vector<float> x (length);
    uint32_t seed = 777;
    for (auto& v : x)
    {
        seed = seed * 1664525u + 1013904223u;
        v = 0.0005f * (static_cast<float> (seed >> 8) / 8388608.0f - 1.0f);
    }

    const auto wetWith = [&] (bool verbOn)
    {
        vctest::FlushDenormals ftz;
        auto a = before, b = after;
        a.verbOn = b.verbOn = verbOn;
        auto engine = vcrig::makeEngine (a, rate);
        const auto latency = static_cast<size_t> (engine->limiter.lookahead);
        auto left = x, right = x;
        left.resize (length + latency, 0.0f);
        right.resize (length + latency, 0.0f);
        for (size_t start = 0; start < left.size(); start += 256)
        {
            engine->setParameters (start >= on ? b : a);
            engine->process (left.data() + start, right.data() + start, static_cast<int> (std::min<size_t> (256, left.size() - start)), 120.0);
        }
        left.erase (left.begin(), left.begin() + static_cast<std::ptrdiff_t> (latency));
        left.resize (length);
        return left;
    };
    const auto wet = vcrig::difference (wetWith (true), wetWith (false));

    const auto mono = renderMono (only (false, false, false, false), rate, x).left;
    ShimmerShifter shifter;
    shifter.prepare (rate);
    const double k = 1.0 - std::exp (-1.0 / (0.02 * rate));
    std::vector<float> signalIn (length, 0.0f), shimmerIn (length, 0.0f);
    for (size_t i = 0; i < length; ++i)
    {
        const double send = i < on ? 0.0 : 1.0 - std::pow (1.0 - k, static_cast<double> (i - on + 1));
        const float shifted = shifter.process (mono[i]);
        signalIn[i] = static_cast<float> (send * mono[i]);
        shimmerIn[i] = static_cast<float> (send * 0.9 * shifted);
    }
    const std::vector<std::vector<float>> basis { reverbOf (signalIn, rate, after.decay).left, reverbOf (shimmerIn, rate, after.decay).left };
    const auto w = vcrig::fitWeights (wet, basis, 0, length);
    EXPECT_NEAR (w[0], 0.9, 0.01) << "signal";
    EXPECT_NEAR (w[1], 0.9, 0.01) << "shimmer";
    double residual = 0.0;
    for (size_t i = 0; i < length; ++i)
    {
        const double e = wet[i] - w[0] * basis[0][i] - w[1] * basis[1][i];
        residual += e * e;
    }
    EXPECT_LT (residual, 1e-3 * vcrig::energy (wet, 0, length));
}

class VocalChainReverbPredelay : public ::testing::TestWithParam<double> {};

TEST_P (VocalChainReverbPredelay, FirstReflection35msPlusTheShortestLine)
{
    // Left hears line 0 first (1117 samples at 48 kHz), right line 1 (1307).
    const double rate = GetParam();
    auto p = only (false, false, false, true);
    p.reverb = 1.0f;
    p.shimmer = 0.0f;
    p.delay = 0.0f;
    std::vector<float> x (samples (0.15, rate), 0.0f);
    x[0] = 0.05f;
    const auto r = reverbRuns (p, rate, x);

    const auto first = [] (const std::vector<float>& y)
    {
        for (size_t i = 0; i < y.size(); ++i)
            if (std::abs (y[i]) > 1e-12f)
                return static_cast<double> (i);
        return -1.0;
    };
    const double predelay = std::floor (static_cast<double> (static_cast<float> (0.035 * rate))) - 1.0;
    EXPECT_NEAR (first (r.wet.left), predelay + std::round (1117.0 * rate / 48000.0) + 3.0, 1.0);
    EXPECT_NEAR (first (r.wet.right), predelay + std::round (1307.0 * rate / 48000.0) + 3.0, 1.0);
}

INSTANTIATE_TEST_SUITE_P (Rates, VocalChainReverbPredelay, ::testing::Values (44100.0, 48000.0));

struct DecayCase
{
    double rate;
    float decay;
};

class VocalChainReverbDecay : public ::testing::TestWithParam<DecayCase> {};

TEST_P (VocalChainReverbDecay, TailFallsSixtyDecibelsInTheDecayTimeAndDarkens)
{
    // Around 300 Hz the lines' 5.2 kHz damping takes next to nothing and the
    // tail falls 60 dB in the decay time. Around 1 kHz every trip through a
    // line also loses the damping's attenuation there, so the tail is shorter.
    const auto c = GetParam();
    auto p = only (false, false, false, true);
    p.reverb = 1.0f;
    p.shimmer = 0.0f;
    p.delay = 0.0f;
    p.decay = c.decay;
    std::vector<float> x (samples (0.3 + 1.2 * c.decay, c.rate), 0.0f);
    x[0] = 0.05f;
    const auto out = renderMono (p, c.rate, x);

    // Trips per second through a line of the network, averaged over the eight.
    double tripsPerSecond = 0.0;
    for (const double base : { 1117.0, 1307.0, 1523.0, 1789.0, 2053.0, 2297.0, 2593.0, 2927.0 })
        tripsPerSecond += c.rate / (std::round (base * c.rate / 48000.0) + 4.0) / 8.0;
    const double damping = 1.0 - std::exp (-2.0 * vctest::pi * 5200.0 / c.rate);

    for (const double f : { 300.0, 1000.0 })
    {
        auto band = out;
        for (auto* y : { &band.left, &band.right })
            for (int pass = 0; pass < 2; ++pass)
            {
                vctest::ReferenceBiquad filter { vctest::cookbookBandPass (c.rate, f, 2.0) };
                for (auto& v : *y)
                    v = static_cast<float> (filter.process (v));
            }
        const auto z = std::polar (1.0, -2.0 * vctest::pi * f / c.rate);
        const double lossPerTripDb = -vctest::toDb (std::abs (damping / (1.0 - (1.0 - damping) * z)));
        const double expected = 60.0 / (60.0 / c.decay + lossPerTripDb * tripsPerSecond);
        EXPECT_NEAR (vcrig::rt60 (band.left, band.right, samples (0.1, c.rate), c.rate), expected, 0.05 * expected)
            << "decay " << c.decay << " at " << f << " Hz";
    }
}

INSTANTIATE_TEST_SUITE_P (Cases, VocalChainReverbDecay,
                          ::testing::Values (DecayCase { 48000.0, 0.8f }, DecayCase { 48000.0, 2.8f },
                                             DecayCase { 44100.0, 1.4f }, DecayCase { 44100.0, 4.5f }));

class FdnReverbFirstReflection : public ::testing::TestWithParam<double> {};

TEST_P (FdnReverbFirstReflection, IsTheDiffusedPulseThroughOneLineAndTheBandLimits)
{
    // The first sound out of each side is the pulse after the predelay, the
    // direct path of the four 0.6 diffusers ((-0.6)^4), a quarter into the
    // line, half at the output sum and the first step of the 250 Hz
    // high-pass and the 9 kHz low-pass. A fractional predelay splits it.
    const double rate = GetParam();
    FdnReverb reverb;
    reverb.prepare (rate);
    std::vector<float> left (8000), right (8000);
    for (size_t i = 0; i < left.size(); ++i)
        reverb.process (i == 0 ? 1.0f : 0.0f, left[i], right[i]);

    const double predelay = static_cast<double> (static_cast<float> (0.035 * rate));
    const double split = 1.0 - (predelay - std::floor (predelay));
    const double highPassStep = std::exp (-2.0 * vctest::pi * 250.0 / rate);
    const double lowPassStep = 1.0 - std::exp (-2.0 * vctest::pi * 9000.0 / rate);
    const double expected = split * std::pow (0.6, 4.0) * 0.25 * 0.5 * highPassStep * lowPassStep;
    for (const auto* y : { &left, &right })
    {
        size_t first = 0;
        while (first < y->size() && (*y)[first] == 0.0f)
            ++first;
        ASSERT_LT (first, y->size());
        EXPECT_NEAR ((*y)[first], expected, expected * 1e-3) << (y == &left ? "left" : "right");
    }
}

INSTANTIATE_TEST_SUITE_P (Rates, FdnReverbFirstReflection, ::testing::Values (44100.0, 48000.0, 96000.0));

// ---------------------------------------------------------------- duck

namespace
{
// A steady tone at half the sample rate: constant magnitude through the
// high-pass, so the duck's envelope settles on its amplitude.
std::vector<float> keeper (size_t length, size_t end, float amplitude, size_t begin = 0)
{
    std::vector<float> x (length, 0.0f);
    for (size_t i = begin; i < end; ++i)
        x[i] = (i % 2 == 0) ? amplitude : -amplitude;
    return x;
}

vcrig::Stereo wetPart (const ChainParameters& base, double rate, const std::vector<float>& x,
                       const std::vector<float>* right = nullptr)
{
    auto p = base;
    p.verbOn = true;
    const auto on = render (p, rate, x, right != nullptr ? *right : x);
    p.verbOn = false;
    const auto off = render (p, rate, x, right != nullptr ? *right : x);
    return { vcrig::difference (on.left, off.left), vcrig::difference (on.right, off.right) };
}

// How loud the reverb of a quiet pulse at `at` is heard while a keeper
// signal runs until `keeperEnd`, against the pulse heard alone: the reverb is
// linear, so the keeper's own reverb is taken out by a run without the pulse.
std::vector<double> duckedGain (double rate, size_t length, size_t at, size_t keeperEnd, float keeperLevel,
                                size_t window, size_t windows, bool keeperLeftOnly = false)
{
    auto p = only (false, false, false, true);
    p.reverb = 1.0f;
    p.shimmer = 0.0f;
    p.delay = 0.0f;
    const auto k = keeper (length, keeperEnd, keeperLevel);
    auto kx = k;
    kx[at] += 0.01f;
    std::vector<float> x (length, 0.0f);
    x[at] = 0.01f;

    // With the keeper in the left channel only, the right carries just the pulse.
    const auto alone = wetPart (p, rate, x);
    const auto withKeeper = wetPart (p, rate, kx, keeperLeftOnly ? &x : nullptr);
    const std::vector<float> silence (length, 0.0f);
    const auto keeperOnly = wetPart (p, rate, k, keeperLeftOnly ? &silence : nullptr);
    const auto pulseUnderKeeper = vcrig::difference (withKeeper.left, keeperOnly.left);

    std::vector<double> gains;
    const size_t start = at + samples (0.06, rate);   // past the predelay and first lines
    for (size_t w = 0; w < windows; ++w)
    {
        double xy = 0.0, xx = 0.0;
        for (size_t i = start + w * window; i < start + (w + 1) * window; ++i)
        {
            xy += static_cast<double> (pulseUnderKeeper[i]) * alone.left[i];
            xx += static_cast<double> (alone.left[i]) * alone.left[i];
        }
        gains.push_back (xy / xx);
    }
    return gains;
}
} // namespace

class VocalChainDuck : public ::testing::TestWithParam<double> {};

TEST_P (VocalChainDuck, InputHalvesTheReverbWhileItLasts)
{
    // Any input above 1/6 ducks fully: the reverb is heard at half level.
    const double rate = GetParam();
    const size_t length = samples (1.0, rate);
    const auto gains = duckedGain (rate, length, samples (0.2, rate), length, 0.3f, samples (0.05, rate), 10);
    for (size_t w = 0; w < gains.size(); ++w)
        EXPECT_NEAR (gains[w], 0.5, 0.01) << "window " << w;

    // A keeper at 0.1 ducks by 6 * 0.1 of the way: the reverb at 0.7.
    const auto partial = duckedGain (rate, length, samples (0.2, rate), length, 0.1f, samples (0.05, rate), 10);
    for (size_t w = 0; w < partial.size(); ++w)
        EXPECT_NEAR (partial[w], 0.7, 0.01) << "window " << w;

    // The duck follows the mono sum: 0.2 in one channel counts as 0.1.
    const auto oneSide = duckedGain (rate, length, samples (0.2, rate), length, 0.2f, samples (0.05, rate), 10, true);
    for (size_t w = 0; w < oneSide.size(); ++w)
        EXPECT_NEAR (oneSide[w], 0.7, 0.01) << "one side, window " << w;
}

TEST_P (VocalChainDuck, RecoversWithA220msReleaseAfterTheInputStops)
{
    // The keeper (0.3) stops when the pulse arrives; its envelope then falls
    // as 0.3 * exp(-t / 220 ms) and the duck as six times that, capped at 1.
    const double rate = GetParam();
    const size_t at = samples (0.3, rate);
    const size_t window = samples (0.02, rate);
    const auto gains = duckedGain (rate, samples (1.4, rate), at, at, 0.3f, window, 45);
    for (size_t w = 0; w < gains.size(); ++w)
    {
        const double t = 0.06 + (static_cast<double> (w) + 0.5) * 0.02;
        const double duck = std::min (6.0 * 0.3 * std::exp (-t / 0.22), 1.0);
        EXPECT_NEAR (gains[w], 1.0 - 0.5 * duck, 0.02) << "at " << t << " s";
    }
}

TEST_P (VocalChainDuck, DucksWithinMillisecondsOfTheInput)
{
    // A pulse's reverb is ringing when a keeper at 0.3 starts: the envelope
    // rises as 0.3 * (1 - exp(-t / 3 ms)), the duck as six times that, so the
    // reverb is fully halved after 2.4 ms. Sample by sample, where the pulse's
    // reverb is not near a zero crossing.
    const double rate = GetParam();
    auto p = only (false, false, false, true);
    p.reverb = 1.0f;
    p.shimmer = 0.0f;
    p.delay = 0.0f;
    const size_t length = samples (0.3, rate), start = samples (0.2, rate);
    const auto k = keeper (length, length, 0.3f, start);
    std::vector<float> x (length, 0.0f);
    x[0] = 0.01f;
    auto kx = k;
    kx[0] += 0.01f;
    const auto alone = wetPart (p, rate, x);
    const auto keeperOnly = wetPart (p, rate, k);
    const auto both = wetPart (p, rate, kx);

    int checked = 0;
    for (size_t i = start; i < start + samples (0.006, rate); ++i)
    {
        const double reference = alone.left[i];
        if (std::abs (reference) < 1e-5)
            continue;
        const double t = static_cast<double> (i - start + 1) / rate;
        const double duck = std::min (6.0 * 0.3 * (1.0 - std::exp (-t / 0.003)), 1.0);
        EXPECT_NEAR ((both.left[i] - keeperOnly.left[i]) / reference, 1.0 - 0.5 * duck, 0.03) << "at " << t * 1000.0 << " ms";
        ++checked;
    }
    EXPECT_GT (checked, 50);
}

INSTANTIATE_TEST_SUITE_P (Rates, VocalChainDuck, ::testing::Values (44100.0, 48000.0));

// ---------------------------------------------------------------- shimmer

namespace
{
// Energy near f (two band-passes of Q 4): the grains' restarts spread a
// tone into sidebands 22 Hz apart, so a single bin would miss much of it.
double bandEnergy (const std::vector<float>& y, size_t from, size_t to, double f, double rate)
{
    vctest::ReferenceBiquad first { vctest::cookbookBandPass (rate, f, 4.0) };
    vctest::ReferenceBiquad second = first;
    double e = 0.0;
    for (size_t i = 0; i < to; ++i)
    {
        const double v = second.process (first.process (y[i]));
        if (i >= from)
            e += v * v;
    }
    return e / static_cast<double> (to - from);
}
} // namespace

class VocalChainShimmer : public ::testing::TestWithParam<double> {};

TEST_P (VocalChainShimmer, A440InputRingsAt880InTheReverb)
{
    // With the reverb send at 0 only the shimmer feeds the reverb: what the
    // reverb adds is the octave above the input.
    const double rate = GetParam();
    auto p = only (false, false, false, true);
    p.reverb = 0.0f;
    p.delay = 0.0f;
    p.shimmer = 1.0f;
    const size_t length = samples (1.5, rate);
    const auto x = vctest::sine (440.0, 0.1, rate, length);
    const auto wet = wetPart (p, rate, x);
    const size_t from = samples (0.5, rate), to = length;
    for (const auto* y : { &wet.left, &wet.right })
    {
        const double octave = bandEnergy (*y, from, to, 880.0, rate);
        EXPECT_GT (octave, 20.0 * bandEnergy (*y, from, to, 440.0, rate));
        EXPECT_GT (octave, 20.0 * bandEnergy (*y, from, to, 1320.0, rate));
        EXPECT_GT (octave, 20.0 * bandEnergy (*y, from, to, 660.0, rate));
    }

    p.shimmer = 0.0f;
    const auto none = wetPart (p, rate, x);
    EXPECT_EQ (vcrig::peakAbs (none.left, 0, length) + vcrig::peakAbs (none.right, 0, length), 0.0);
}

INSTANTIATE_TEST_SUITE_P (Rates, VocalChainShimmer, ::testing::Values (44100.0, 48000.0));

class ShimmerBand : public ::testing::TestWithParam<double> {};

TEST_P (ShimmerBand, OctaveComesOutWholeThroughThe700HzTo9kHzBand)
{
    // Input frequencies whose period fits a whole number of times into half
    // of the 45 ms grain: both grains read the octave in phase and their
    // windows sum to one, so the octave leaves at the input's level times the
    // one-pole 700 Hz high-pass and 9 kHz low-pass.
    const double f = GetParam();
    const double rate = 48000.0;
    const auto out = vctest::shiftedSine (f, rate, 48000);

    const auto z = std::polar (1.0, -2.0 * vctest::pi * 2.0 * f / rate);
    const auto lowPass = [&] (double fc)
    {
        const double c = 1.0 - std::exp (-2.0 * vctest::pi * fc / rate);
        return c / (1.0 - (1.0 - c) * z);
    };
    const double expected = 0.5 * std::abs ((1.0 - lowPass (700.0)) * lowPass (9000.0));
    EXPECT_NEAR (vctest::toneAmplitude (out, 12000, 48000, 2.0 * f, rate), expected, 0.02 * expected) << f << " Hz in";
}

// 1080 samples of half grain: 9, 20, 45 and 90 periods.
INSTANTIATE_TEST_SUITE_P (Frequencies, ShimmerBand, ::testing::Values (400.0, 48000.0 / 54.0, 2000.0, 4000.0));

TEST (ShimmerShifter, A440SineComesOutAtOctaveAbove)
{
    ShimmerShifter s;
    s.prepare (44100.0);
    const auto in = vctest::sine (440.0, 0.5, 44100.0, 44100);
    std::vector<float> out (in.size());
    for (size_t i = 0; i < in.size(); ++i)
        out[i] = s.process (in[i]);
    const double octave = bandEnergy (out, 11025, 44100, 880.0, 44100.0);
    EXPECT_GT (octave, 0.01);
    EXPECT_GT (octave, 100.0 * bandEnergy (out, 11025, 44100, 440.0, 44100.0));
}
