// Measured behaviour of the TONE section and the dry/wet mix: compressor
// curve and timing, de-esser, equaliser and saturation, each isolated by
// switching the other sections off.

#include "tests/dsp/VocalChainEngineRig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <string>
#include <vector>

using vcrig::only;
using vcrig::render;
using vcrig::samples;

namespace
{
// TONE alone, with the saturation and the air shelf as linear as they get.
ChainParameters toneOnly (float comp)
{
    auto p = only (true, false, false, false);
    p.comp = comp;
    p.drive = 0.0f;
    p.air = 0.0f;
    return p;
}

// A tone with exactly 24 samples a period, well away from the de-esser's
// band: its level in one channel shows the gain the compressor applies.
double probeFrequency (double rate) { return rate / 24.0; }

std::vector<float> alternating (double amplitude, size_t length, size_t on, size_t off)
{
    // A tone at half the sample rate: the 90 Hz high-pass passes it with unit
    // gain, so the detector sees a constant magnitude.
    std::vector<float> x (length, 0.0f);
    for (size_t i = on; i < std::min (off, length); ++i)
        x[i] = static_cast<float> ((i % 2 == 0) ? amplitude : -amplitude);
    return x;
}

struct CompressorCurve
{
    float comp;
    double threshold, slope;
};

CompressorCurve curveFor (float comp)
{
    // Threshold -10 to -30 dB and ratio 1.5 to 5 across the control.
    const double ratio = 1.5 + 3.5 * comp;
    return { comp, -10.0 - 20.0 * comp, 1.0 - 1.0 / ratio };
}

// Gain reduction of a 6 dB soft knee at `over` dB above the threshold.
double expectedReduction (double over, double slope)
{
    if (over <= -3.0)
        return 0.0;
    if (over <= 3.0)
        return (over + 3.0) * (over + 3.0) * slope / 12.0;
    return over * slope;
}

// Loud key on one channel over [on, off), small probe on the other; returns
// the probe channel's output.
std::vector<float> keyedProbe (const ChainParameters& p, double rate, size_t length, double keyAmplitude, size_t on,
                               size_t off, bool keyLeft)
{
    const auto probe = vctest::sine (probeFrequency (rate), 0.001, rate, length);
    const auto key = alternating (keyAmplitude, length, on, off);
    const auto out = keyLeft ? render (p, rate, key, probe) : render (p, rate, probe, key);
    return keyLeft ? out.right : out.left;
}
} // namespace

// ---------------------------------------------------------------- compressor

struct LinkedCase
{
    float comp;
    bool keyLeft;
    double rate;
};

class VocalChainCompressorCurve : public ::testing::TestWithParam<LinkedCase> {};

TEST_P (VocalChainCompressorCurve, LoudChannelReducesTheOtherByTheKneeCurve)
{
    // The detector takes the louder channel, so a key on one side sets the
    // gain of both; the quiet probe on the other side shows that gain.
    const auto c = GetParam();
    const auto p = toneOnly (c.comp);
    const auto curve = curveFor (c.comp);
    const size_t length = samples (0.4, c.rate);
    const double f = probeFrequency (c.rate);
    const size_t from = samples (0.25, c.rate), to = from + 24 * 200;

    const double unreduced = vctest::toneAmplitude (keyedProbe (p, c.rate, length, 0.0, 0, 0, c.keyLeft), from, to, f, c.rate);
    ASSERT_GT (unreduced, 0.0005);

    for (const double over : { -6.0, -3.0, -1.5, 0.0, 1.5, 3.0, 10.0, 20.0 })
    {
        const double key = std::pow (10.0, (curve.threshold + over) / 20.0);
        if (key > 0.8)
            continue;   // the output limiter would take over
        const auto out = keyedProbe (p, c.rate, length, key, 0, length, c.keyLeft);
        const double reductionDb = vctest::toDb (unreduced / vctest::toneAmplitude (out, from, to, f, c.rate));
        EXPECT_NEAR (reductionDb, expectedReduction (over, curve.slope), 0.05)
            << "comp " << c.comp << ", key " << (c.keyLeft ? "left" : "right") << ", " << over << " dB over";
    }
}

INSTANTIATE_TEST_SUITE_P (Cases, VocalChainCompressorCurve,
                          ::testing::Values (LinkedCase { 1.0f, true, 48000.0 }, LinkedCase { 1.0f, false, 48000.0 },
                                             LinkedCase { 0.55f, true, 44100.0 }, LinkedCase { 0.55f, false, 48000.0 },
                                             LinkedCase { 0.0f, false, 44100.0 }));

class VocalChainCompressorTiming : public ::testing::TestWithParam<double> {};

TEST_P (VocalChainCompressorTiming, AttacksIn4msAndReleasesIn70ms)
{
    // The reduction in dB moves toward its target exponentially: 63 % of the
    // way after one time constant.
    const double rate = GetParam();
    const auto p = toneOnly (1.0f);
    const auto curve = curveFor (1.0f);
    const size_t length = samples (0.9, rate), on = samples (0.1, rate), off = samples (0.5, rate);
    const double target = 20.0 * curve.slope;   // key 20 dB over the threshold
    const auto out = keyedProbe (p, rate, length, std::pow (10.0, (curve.threshold + 20.0) / 20.0), on, off, false);

    const double f = probeFrequency (rate);
    const double unreduced = vctest::toneAmplitude (out, on - 24 * 100, on - 24, f, rate);
    const auto reductionAt = [&] (size_t centre)
    { return vctest::toDb (unreduced / vctest::toneAmplitude (out, centre - 12, centre + 12, f, rate)); };

    EXPECT_NEAR (reductionAt (off - 24 * 10), target, 0.05);

    size_t n = on;
    while (n < off && reductionAt (n) < target * (1.0 - std::exp (-1.0)))
        ++n;
    EXPECT_NEAR (static_cast<double> (n - on) / rate * 1000.0, 4.0, 0.4) << "attack";

    n = off;
    while (n < length - 12 && reductionAt (n) > target * std::exp (-1.0))
        ++n;
    EXPECT_NEAR (static_cast<double> (n - off) / rate * 1000.0, 70.0, 4.0) << "release";
}

INSTANTIATE_TEST_SUITE_P (Rates, VocalChainCompressorTiming, ::testing::Values (44100.0, 48000.0));

// ---------------------------------------------------------------- de-esser and equaliser

namespace
{
// Gain in dB that TONE adds to a steady tone at f (TONE on against TONE off).
double toneGainDb (ChainParameters p, double f, double rate, double amplitude)
{
    const size_t length = samples (0.3, rate);
    const auto x = vctest::sine (f, amplitude, rate, length);
    const size_t from = samples (0.15, rate), to = length;
    p.toneOn = true;
    const auto on = vcrig::renderMono (p, rate, x);
    p.toneOn = false;
    const auto off = vcrig::renderMono (p, rate, x);
    const double left = vctest::toDb (vctest::toneAmplitude (on.left, from, to, f, rate) / vctest::toneAmplitude (off.left, from, to, f, rate));
    const double right = vctest::toDb (vctest::toneAmplitude (on.right, from, to, f, rate) / vctest::toneAmplitude (off.right, from, to, f, rate));
    EXPECT_NEAR (right, left, 0.01) << "both channels alike at " << f << " Hz";
    return left;
}

double fixedEqDb (double f, double rate)
{
    return vctest::toDb (vctest::cookbookPeaking (rate, 300.0, 0.9, -2.5).magnitude (f, rate))
         + vctest::toDb (vctest::cookbookPeaking (rate, 3500.0, 0.8, 1.5).magnitude (f, rate));
}
} // namespace

class VocalChainDeEsser : public ::testing::TestWithParam<double> {};

TEST_P (VocalChainDeEsser, Pulls7kHzDownAgainst1kHz)
{
    // A lone 7 kHz tone is all sibilance: its band level equals the full
    // level, 2.5 times the 0.4 trigger, so it is reduced by 0.4^0.7 (-5.6 dB).
    // A 1 kHz tone barely reaches the band and passes.
    const double rate = GetParam();
    const auto p = toneOnly (0.0f);   // quiet tones stay below the knee
    const double at7k = toneGainDb (p, 7000.0, rate, 0.05) - fixedEqDb (7000.0, rate);
    const double at1k = toneGainDb (p, 1000.0, rate, 0.05) - fixedEqDb (1000.0, rate);
    EXPECT_NEAR (at7k - at1k, vctest::toDb (std::pow (0.4, 0.7)), 0.25);
}

namespace
{
// Level of the 7 kHz component of the left output over 2 ms windows.
std::vector<double> sibilanceLevels (const ChainParameters& p, double rate, const std::vector<float>& x, size_t from, size_t windows)
{
    const auto out = vcrig::renderMono (p, rate, x);
    std::vector<double> levels;
    const size_t w = samples (0.002, rate);
    for (size_t k = 0; k < windows; ++k)
        levels.push_back (vctest::toneAmplitude (out.left, from + k * w, from + (k + 1) * w, 7000.0, rate));
    return levels;
}

// First window whose level is within `fraction` of the way from `start` to `end` (in dB).
double timeToReach (const std::vector<double>& levels, double start, double end, double fraction, double windowSeconds)
{
    for (size_t k = 0; k < levels.size(); ++k)
        if (std::abs (vctest::toDb (levels[k] / start)) >= fraction * std::abs (vctest::toDb (end / start)))
            return (static_cast<double> (k) + 0.5) * windowSeconds;
    return 1e9;
}
} // namespace

TEST_P (VocalChainDeEsser, StartsAsTheFullBandLevelFallsAway)
{
    // A quiet 7 kHz tone under a loud 500 Hz one: the band is far below 0.4 of
    // the full level, nothing is reduced. When the 500 Hz stops, the full-band
    // envelope falls with its 80 ms release toward the 7 kHz level and the
    // reduction sets in: half of its final -5.6 dB once 0.4 * full / band has
    // come down to 0.63. Were the envelope falling toward the tone's peak,
    // that would take 80 ms * ln (10 / 0.58) = 228 ms; it falls toward the
    // tone's instantaneous magnitude, so a little sooner.
    const double rate = GetParam();
    const auto p = toneOnly (0.0f);
    const size_t length = samples (1.0, rate), stop = samples (0.3, rate);
    auto x = vctest::sine (7000.0, 0.01, rate, length);
    const auto loud = vcrig::burst (500.0, 0.1, rate, length, 0, stop);
    for (size_t i = 0; i < length; ++i)
        x[i] += loud[i];
    const auto levels = sibilanceLevels (p, rate, x, stop, 300);
    const double before = vctest::toneAmplitude (vcrig::renderMono (p, rate, x).left, stop - samples (0.1, rate), stop, 7000.0, rate);
    const double after = levels.back();
    EXPECT_NEAR (vctest::toDb (after / before), vctest::toDb (std::pow (0.4, 0.7)), 0.3);
    const double halfway = timeToReach (levels, before, after, 0.5, 0.002);
    EXPECT_GT (halfway, 0.16);
    EXPECT_LT (halfway, 0.080 * std::log (10.0 / 0.58) + 0.005);
}

TEST_P (VocalChainDeEsser, LetsGoWithinMillisecondsWhenTheSibilanceDrops)
{
    // A loud 7 kHz tone with a 1 kHz one is reduced; when it drops to a fifth,
    // the band envelope falls with its 25 ms release and the reduction is
    // gone within about 9 ms (the full-band envelope, 80 ms, holds on).
    const double rate = GetParam();
    const auto p = toneOnly (0.0f);
    const size_t length = samples (0.5, rate), drop = samples (0.3, rate);
    auto x = vctest::sine (1000.0, 0.1, rate, length);
    const auto hiss = vctest::sine (7000.0, 1.0, rate, length);
    for (size_t i = 0; i < length; ++i)
        x[i] += hiss[i] * (i < drop ? 0.1f : 0.02f);
    const auto levels = sibilanceLevels (p, rate, x, drop, 50);
    // Unreduced level of the quiet 7 kHz: the same tone with no de-essing
    // history, long after the drop.
    const double settled = levels.back();
    size_t k = 0;
    while (k < levels.size() && vctest::toDb (settled / levels[k]) > 0.5)
        ++k;
    EXPECT_NEAR ((static_cast<double> (k) + 0.5) * 2.0, 9.0, 4.0) << "ms until the reduction is under 0.5 dB";
}

INSTANTIATE_TEST_SUITE_P (Rates, VocalChainDeEsser, ::testing::Values (44100.0, 48000.0));

struct EqCase
{
    double rate;
    float air;
};

class VocalChainEqualiser : public ::testing::TestWithParam<EqCase> {};

TEST_P (VocalChainEqualiser, MudCutPresenceAndAirAtTheirFrequencies)
{
    // Relative to 1 kHz, TONE's response is the 300 Hz cut (-2.5 dB), the
    // 3.5 kHz lift (+1.5 dB) and the 11 kHz shelf (air * 7 dB). Frequencies
    // where the de-esser would act are left out.
    const auto c = GetParam();
    auto p = toneOnly (0.0f);
    p.air = c.air;
    const double reference = toneGainDb (p, 1000.0, c.rate, 0.01);
    for (const double f : { 120.0, 300.0, 600.0, 2500.0, 3500.0, 16000.0, 19000.0 })
    {
        const double expected = fixedEqDb (f, c.rate) - fixedEqDb (1000.0, c.rate)
                              + vctest::toDb (vctest::cookbookHighShelf (c.rate, 11000.0, 0.8, c.air * 7.0).magnitude (f, c.rate))
                              - vctest::toDb (vctest::cookbookHighShelf (c.rate, 11000.0, 0.8, c.air * 7.0).magnitude (1000.0, c.rate));
        // The DC blocker's 20 Hz corner still shows a little at 120 Hz.
        const double tolerance = f < 200.0 ? 0.15 : 0.08;
        EXPECT_NEAR (toneGainDb (p, f, c.rate, 0.01) - reference, expected, tolerance) << f << " Hz, air " << c.air;
    }
}

INSTANTIATE_TEST_SUITE_P (Cases, VocalChainEqualiser,
                          ::testing::Values (EqCase { 48000.0, 0.0f }, EqCase { 48000.0, 1.0f }, EqCase { 44100.0, 0.65f }));

// ---------------------------------------------------------------- saturation

namespace
{
struct Harmonics
{
    double dc, h1, h2, h3;
};

// The drive curve applied to a sine of amplitude a, analysed over one cycle.
Harmonics curveHarmonics (double drive, double a)
{
    const double k = 1.0 + 4.0 * drive;
    const double bias = 0.08 * drive;
    const double norm = 0.5 / std::tanh (0.5 * k);
    const int m = 8192;
    std::complex<double> c1, c2, c3;
    double dc = 0.0;
    for (int i = 0; i < m; ++i)
    {
        const double th = 2.0 * vctest::pi * i / m;
        const double y = (std::tanh (k * a * std::sin (th) + bias) - std::tanh (bias)) * norm;
        dc += y;
        c1 += y * std::polar (1.0, -th);
        c2 += y * std::polar (1.0, -2.0 * th);
        c3 += y * std::polar (1.0, -3.0 * th);
    }
    return { dc / m, 2.0 * std::abs (c1) / m, 2.0 * std::abs (c2) / m, 2.0 * std::abs (c3) / m };
}
} // namespace

struct DriveCase
{
    double rate;
    float drive;
};

class VocalChainSaturation : public ::testing::TestWithParam<DriveCase> {};

TEST_P (VocalChainSaturation, DriveCurveBiasAndDcBlocker)
{
    // Opposite sines in the two channels: half their sum holds only what the
    // bias makes (DC and even harmonics), half their difference the odd part.
    const auto c = GetParam();
    auto p = toneOnly (0.0f);
    p.drive = c.drive;
    const double rate = c.rate;
    const double f = rate / 48.0;   // 48 samples a period
    const double amplitude = 0.15;  // below the compressor's knee at comp 0
    const size_t length = samples (0.4, rate);
    const auto x = vctest::sine (f, amplitude, rate, length);
    std::vector<float> minusX (x.size());
    for (size_t i = 0; i < x.size(); ++i)
        minusX[i] = -x[i];
    const auto out = render (p, rate, x, minusX);
    std::vector<float> even (length), odd (length);
    for (size_t i = 0; i < length; ++i)
    {
        even[i] = 0.5f * (out.left[i] + out.right[i]);
        odd[i] = 0.5f * (out.left[i] - out.right[i]);
    }

    // Level reaching the curve: +1.5 dB make-up at comp 0, the high-pass and the fixed EQ.
    const double into = amplitude * std::pow (10.0, 1.5 / 20.0)
                      * vctest::cookbookHighPass (rate, 90.0, 0.707).magnitude (f, rate)
                      * std::pow (10.0, fixedEqDb (f, rate) / 20.0);
    const auto expected = curveHarmonics (c.drive, into);

    const size_t from = samples (0.2, rate), to = from + 48 * 150;
    EXPECT_NEAR (vctest::toneAmplitude (odd, from, to, f, rate), expected.h1, expected.h1 * 0.01) << "fundamental";
    EXPECT_NEAR (vctest::toneAmplitude (odd, from, to, 3.0 * f, rate), expected.h3, expected.h3 * 0.05 + 1e-5) << "third";
    EXPECT_NEAR (vctest::toneAmplitude (even, from, to, 2.0 * f, rate), expected.h2, expected.h2 * 0.05 + 1e-6) << "second";

    if (c.drive == 0.0f)
    {
        EXPECT_LT (vcrig::peakAbs (even, 0, length), 1e-6) << "no bias, no even part";
        return;
    }

    // The bias leaves DC behind the curve; the blocker then removes it with
    // its 20 Hz time constant (8 ms).
    std::vector<double> t, logMean;
    for (size_t k = 3; k < 25; ++k)
    {
        const double m = vcrig::mean (even, 48 * k, 48 * (k + 1));
        ASSERT_GT (m * expected.dc, 0.0) << "DC has the curve's sign at period " << k;
        t.push_back ((static_cast<double> (k) + 0.5) * 48.0 / rate);
        logMean.push_back (std::log (std::abs (m)));
    }
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    const double n = static_cast<double> (t.size());
    for (size_t i = 0; i < t.size(); ++i)
    {
        sx += t[i];
        sy += logMean[i];
        sxx += t[i] * t[i];
        sxy += t[i] * logMean[i];
    }
    const double slope = (n * sxy - sx * sy) / (n * sxx - sx * sx);
    const double intercept = (sy - slope * sx) / n;
    EXPECT_NEAR (-1.0 / slope * 1000.0, 1000.0 / (2.0 * vctest::pi * 20.0), 0.6) << "blocker time constant, ms";
    EXPECT_NEAR (std::exp (intercept), std::abs (expected.dc), std::abs (expected.dc) * 0.1) << "DC behind the curve";
    EXPECT_LT (std::abs (vcrig::mean (even, from, to)), std::abs (expected.dc) * 0.01) << "DC left after the blocker";
}

INSTANTIATE_TEST_SUITE_P (Drives, VocalChainSaturation,
                          ::testing::Values (DriveCase { 48000.0, 1.0f }, DriveCase { 44100.0, 0.45f },
                                             DriveCase { 48000.0, 0.0f }));

// ---------------------------------------------------------------- smoothing

struct GlideCase
{
    const char* name;
    double rate;
    ChainParameters before, after;
    bool dcInput = false;       // measure a DC level instead of a tone
    bool onlyTheChange = false; // measure what the change adds: subtract a run that stays at `before`
    double lagMs = 0.0;         // the change is heard this much later (an echo's delay)
    double expectedMs = 20.0;   // when the level is 63 % of the way there

    friend void PrintTo (const GlideCase& c, std::ostream* os) { *os << c.name; }
};

ChainParameters glideParameters (bool tone, float output, float mix)
{
    auto p = toneOnly (0.0f);
    p.toneOn = tone;
    p.output = output;
    p.mix = mix;
    return p;
}

ChainParameters widthParameters (float width)
{
    auto p = only (false, true, false, false);
    p.width = width;
    return p;
}

ChainParameters echoSendParameters (float send)
{
    auto p = only (false, false, true, false);
    p.delay = send;
    p.delaySync = false;
    p.delayMs = 500.0f;
    return p;
}

ChainParameters driveParameters (float drive)
{
    auto p = toneOnly (0.0f);
    p.drive = drive;
    return p;
}

// Drive 0 to 1 gliding with 20 ms: a quiet tone's gain follows the curve's
// slope at the origin, k * sech^2 (bias) * 0.5 / tanh (0.5 k), which is not
// linear in the drive; the time its level is 63 % of the way there.
double driveGlideMs()
{
    const auto slope = [] (double d)
    {
        const double k = 1.0 + 4.0 * d;
        const double sech = 1.0 / std::cosh (0.08 * d);
        return k * sech * sech * 0.5 / std::tanh (0.5 * k);
    };
    const double goal = slope (0.0) + (slope (1.0) - slope (0.0)) * (1.0 - std::exp (-1.0));
    double d = 0.0;
    while (slope (d) < goal)
        d += 1e-5;
    return -20.0 * std::log (1.0 - d);
}

class VocalChainGlide : public ::testing::TestWithParam<GlideCase> {};

TEST_P (VocalChainGlide, ChangesReachTheSound63PercentIn20ms)
{
    // A control changed at a block boundary over a steady quiet signal: the
    // output level moves 63 % of the way to its new value in 20 ms.
    const auto c = GetParam();
    const double rate = c.rate;
    const double f = rate / 48.0;
    const size_t on = 256 * static_cast<size_t> (std::ceil (0.2 * rate / 256.0));
    const size_t length = on + samples ((c.lagMs + 300.0) * 0.001, rate);
    auto x = vctest::sine (f, 0.01, rate, length);
    if (c.dcInput)
        for (auto& v : x)
            v = 0.01f;

    const auto run = [&] (bool change)
    {
        vctest::FlushDenormals ftz;
        auto engine = vcrig::makeEngine (c.before, rate);
        const auto latency = static_cast<size_t> (engine->limiter.lookahead);
        auto left = x, right = x;
        left.resize (length + latency, 0.0f);
        right.resize (length + latency, 0.0f);
        for (size_t start = 0; start < left.size(); start += 256)
        {
            engine->setParameters (change && start >= on ? c.after : c.before);
            engine->process (left.data() + start, right.data() + start, static_cast<int> (std::min<size_t> (256, left.size() - start)), 120.0);
        }
        left.erase (left.begin(), left.begin() + static_cast<std::ptrdiff_t> (latency));
        return left;
    };
    auto left = run (true);
    if (c.onlyTheChange)
        left = vcrig::difference (left, run (false));

    const auto level = [&] (size_t centre)
    { return c.dcInput ? vcrig::mean (left, centre - 24, centre + 24) : vctest::toneAmplitude (left, centre - 24, centre + 24, f, rate); };
    const double before = level (on - 48 * 10), after = level (length - 48 * 2);
    ASSERT_GT (std::abs (after - before), 0.1 * std::max (std::abs (before), std::abs (after)));
    size_t n = on;
    while (n < length - 24 && std::abs (level (n) - before) < std::abs (after - before) * (1.0 - std::exp (-1.0)))
        ++n;
    EXPECT_NEAR (static_cast<double> (n - on) / rate * 1000.0, c.expectedMs + c.lagMs, 1.0) << c.name;
}

INSTANTIATE_TEST_SUITE_P (
    Controls, VocalChainGlide,
    ::testing::Values (GlideCase { "toneOn44k", 44100.0, glideParameters (false, 0.0f, 1.0f), glideParameters (true, 0.0f, 1.0f) },
                       GlideCase { "toneOn48k", 48000.0, glideParameters (false, 0.0f, 1.0f), glideParameters (true, 0.0f, 1.0f) },
                       GlideCase { "output", 48000.0, glideParameters (false, -12.0f, 1.0f), glideParameters (false, 0.0f, 1.0f) },
                       GlideCase { "mix", 44100.0, glideParameters (false, 0.0f, 1.0f), glideParameters (false, 0.0f, 0.0f), true },
                       GlideCase { "width", 48000.0, widthParameters (0.0f), widthParameters (1.0f), false, true },
                       GlideCase { "echoSend", 48000.0, echoSendParameters (0.0f), echoSendParameters (1.0f), false, true, 500.0 },
                       GlideCase { "drive", 44100.0, driveParameters (0.0f), driveParameters (1.0f), false, false, 0.0, driveGlideMs() }),
    [] (const auto& testInfo) { return std::string (testInfo.param.name); });

// ---------------------------------------------------------------- dry/wet

class VocalChainMix : public ::testing::TestWithParam<float> {};

TEST_P (VocalChainMix, BlendsTheUntouchedInputWithTheWetPath)
{
    // The wet path's high-pass removes DC, the dry part keeps it: the DC that
    // comes out is the dry share, the 1 kHz tone comes out whole.
    const float mix = GetParam();
    auto p = only (false, false, false, false);
    p.mix = mix;
    const double rate = 48000.0;
    const size_t length = samples (0.5, rate);
    auto x = vctest::sine (1000.0, 0.3, rate, length);
    for (auto& v : x)
        v += 0.2f;
    const auto out = vcrig::renderMono (p, rate, x);
    const size_t from = samples (0.3, rate), to = length;
    EXPECT_NEAR (vcrig::mean (out.left, from, to), 0.2 * (1.0 - mix), 0.002) << "mix " << mix;
    EXPECT_NEAR (vctest::toneAmplitude (out.right, from, to, 1000.0, rate), 0.3, 0.003) << "mix " << mix;
}

INSTANTIATE_TEST_SUITE_P (Amounts, VocalChainMix, ::testing::Values (0.25f, 0.5f, 0.8f));
