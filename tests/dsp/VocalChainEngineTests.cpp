/*
 * Checks VocalChainEngine and its parameter records against fixed numbers: defaults and factory
 * presets, ring sizes and filter coefficients after prepare, echo-time arithmetic and glides, the
 * dry and bypassed paths, section fades, compressor make-up, echo and reverb routing, output
 * bounds and block-size independence. Every engine is built with makeEngine and fed through run,
 * which calls setParameters before each block the way the processor does. Many tests read the
 * engine's public members directly (limiter.lookahead, currentDelaySamples, the smoothed section
 * levels, each StereoBiquad's coefficients), so renaming those members breaks them. Output lags
 * input by the limiter lookahead, so comparisons index output sample i + la against input sample
 * i.
 */
#include "engine/vocalchain/ChainParameters.h"
#include "engine/vocalchain/FactoryPresets.h"
#include "engine/vocalchain/VocalChainEngine.h"
#include "tests/dsp/VocalChainEngineRig.h"
#include "tests/dsp/VocalChainTestHelpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

using vctest::Cookbook;

namespace
{
// An engine prepared the way the processor runs it, with `p` already in force
// (so the smoothed values start at their targets).
using vcrig::makeEngine;

// Runs whole buffers through the engine in processor-sized blocks.
void run (VocalChainEngine& engine, const ChainParameters& p, std::vector<float>& left, std::vector<float>& right,
          double bpm = 120.0, size_t blockSize = 256)
{
    // The last block may be short: 4800 samples in blocks of 512 gives nine full blocks and one of
    // 192.
    for (size_t start = 0; start < left.size(); start += blockSize)
    {
        const auto n = std::min (blockSize, left.size() - start);
        // Parameters are applied before every block, so a caller can prepare with one record and
        // run with another; the change takes effect from the first block and the engine's
        // smoothing does the rest.
        engine.setParameters (p);
        engine.process (left.data() + start, right.data() + start, static_cast<int> (n), bpm);
    }
}

// All four section switches off; every other field keeps its default.
ChainParameters sectionsOff() { return vcrig::only (false, false, false, false); }

// DC, sub-bass, midrange and top: content that any filter in the path would alter.
std::vector<float> testSignal (size_t length, double rate, float scale = 1.0f)
{
    // DC of 0.1 plus sines of 0.25 at 30 Hz, 0.2 at 1 kHz and 0.1 at 9 kHz, so the peak never
    // exceeds 0.65 times `scale`.
    std::vector<float> x (length);
    for (size_t i = 0; i < length; ++i)
    {
        const double t = static_cast<double> (i) / rate;
        x[i] = scale * static_cast<float> (0.1 + 0.25 * std::sin (2.0 * vctest::pi * 30.0 * t)
                                           + 0.2 * std::sin (2.0 * vctest::pi * 1000.0 * t)
                                           + 0.1 * std::sin (2.0 * vctest::pi * 9000.0 * t));
    }
    return x;
}

void expectCoefficients (const StereoBiquad& f, const Cookbook& c, const char* what)
{
    // The tolerance is relative for coefficients larger than 1 and absolute (2e-7) for smaller
    // ones, enough to cover rounding of the stored values without hiding a wrong design.
    const double tol = 2e-7;
    EXPECT_NEAR (f.b0, c.nb0(), tol * std::max (1.0, std::abs (c.nb0()))) << what;
    EXPECT_NEAR (f.b1, c.nb1(), tol * std::max (1.0, std::abs (c.nb1()))) << what;
    EXPECT_NEAR (f.b2, c.nb2(), tol * std::max (1.0, std::abs (c.nb2()))) << what;
    EXPECT_NEAR (f.a1, c.na1(), tol * std::max (1.0, std::abs (c.na1()))) << what;
    EXPECT_NEAR (f.a2, c.na2(), tol * std::max (1.0, std::abs (c.na2()))) << what;
}
} // namespace

// ---------------------------------------------------------------- parameters and presets

TEST (ChainParameters, DefaultsAreTheParameterDefaults)
{
    // Exact float comparisons are sound here because both sides come from the same float literals.
    const ChainParameters p;
    EXPECT_EQ (p.comp, 0.55f);
    EXPECT_EQ (p.drive, 0.3f);
    EXPECT_EQ (p.air, 0.65f);
    EXPECT_EQ (p.width, 0.5f);
    EXPECT_EQ (p.delay, 0.28f);
    EXPECT_EQ (p.delayDiv, 1);
    EXPECT_EQ (p.reverb, 0.35f);
    EXPECT_EQ (p.decay, 2.8f);
    EXPECT_EQ (p.output, 0.0f);
    EXPECT_EQ (p.shimmer, 0.25f);
    EXPECT_TRUE (p.delaySync);
    EXPECT_EQ (p.delayMs, 350.0f);
    EXPECT_EQ (p.tempo, 100.0f);
    EXPECT_EQ (p.lowCut, 20.0f);
    EXPECT_EQ (p.highCut, 20000.0f);
    EXPECT_EQ (p.mix, 1.0f);
    EXPECT_FALSE (p.unison);
    EXPECT_TRUE (p.toneOn);
    EXPECT_TRUE (p.spaceOn);
    EXPECT_TRUE (p.echoOn);
    EXPECT_TRUE (p.verbOn);
}

// Compares the 21 fields listed below with exact equality; a field not listed here is not checked
// by any test that uses this.
bool sameFields (const ChainParameters& a, const ChainParameters& b)
{
    return a.comp == b.comp && a.drive == b.drive && a.air == b.air && a.width == b.width && a.delay == b.delay
        && a.delayDiv == b.delayDiv && a.reverb == b.reverb && a.decay == b.decay && a.output == b.output
        && a.shimmer == b.shimmer && a.delaySync == b.delaySync && a.delayMs == b.delayMs && a.tempo == b.tempo
        && a.lowCut == b.lowCut && a.highCut == b.highCut && a.mix == b.mix && a.unison == b.unison
        && a.toneOn == b.toneOn && a.spaceOn == b.spaceOn && a.echoOn == b.echoOn && a.verbOn == b.verbOn;
}

TEST (FactoryPresets, SignatureIsTheDefaultRecord)
{
    // The first preset must equal a default-constructed record in every compared field, not just
    // the ten preset columns.
    EXPECT_STREQ (factoryPresets[0].name, "Signature");
    EXPECT_TRUE (sameFields (factoryPresets[0].values, ChainParameters {}));
}

// The ten fields a preset sets; every other field of a preset is expected at its default.
struct PresetRow
{
    const char* name;
    float comp, drive, air, width, delay;
    int delayDiv;
    float reverb, decay, output, shimmer;
};

class FactoryPresetRows : public ::testing::TestWithParam<std::pair<size_t, PresetRow>> {};

TEST_P (FactoryPresetRows, HoldTheirTenFieldsAndDefaultsElsewhere)
{
    const auto& [index, row] = GetParam();
    const auto& preset = factoryPresets[index];
    EXPECT_STREQ (preset.name, row.name);

    // Starting from a default record makes the check also require tempo, delayMs, the cuts, mix,
    // unison and the section switches to stay at their defaults.
    ChainParameters expected;
    expected.comp = row.comp;
    expected.drive = row.drive;
    expected.air = row.air;
    expected.width = row.width;
    expected.delay = row.delay;
    expected.delayDiv = row.delayDiv;
    expected.reverb = row.reverb;
    expected.decay = row.decay;
    expected.output = row.output;
    expected.shimmer = row.shimmer;
    EXPECT_TRUE (sameFields (preset.values, expected)) << row.name;
}

INSTANTIATE_TEST_SUITE_P (
    Table, FactoryPresetRows,
    ::testing::Values (std::make_pair (size_t { 0 }, PresetRow { "Signature", 0.55f, 0.3f, 0.65f, 0.5f, 0.28f, 1, 0.35f, 2.8f, 0.0f, 0.25f }),
                       std::make_pair (size_t { 1 }, PresetRow { "Intimate", 0.6f, 0.2f, 0.5f, 0.25f, 0.1f, 1, 0.15f, 1.4f, 0.0f, 0.0f }),
                       std::make_pair (size_t { 2 }, PresetRow { "Stadium", 0.5f, 0.35f, 0.7f, 0.75f, 0.4f, 2, 0.6f, 4.5f, 0.0f, 0.45f }),
                       std::make_pair (size_t { 3 }, PresetRow { "Dark Moody", 0.5f, 0.45f, 0.3f, 0.5f, 0.3f, 3, 0.45f, 3.2f, 0.0f, 0.15f })));

TEST (FactoryPresets, ThereAreFour)
{
    // Both checks run at compile time, so a wrong count or a preset table that is not usable in
    // constant expressions stops the build instead of failing at run time.
    static_assert (factoryPresets.size() == 4);
    static_assert (factoryPresets[2].values.delayDiv == 2, "usable at compile time");
}

// ---------------------------------------------------------------- prepare

TEST (VocalChainEngine, LimiterLookaheadIsOneMillisecond)
{
    // One millisecond of samples: 44.1 becomes 44 at 44.1 kHz.
    for (const auto& [rate, lookahead] : { std::pair { 44100.0, 44 }, std::pair { 48000.0, 48 }, std::pair { 96000.0, 96 } })
        EXPECT_EQ (makeEngine (ChainParameters {}, rate)->limiter.lookahead, lookahead) << rate;
}

TEST (VocalChainEngine, TimeToCoefficientFollowsTheRate)
{
    auto engine = makeEngine (ChainParameters {}, 48000.0);
    // 20 ms at 48 kHz is 960 samples, so the one-pole coefficient is 1 - exp(-1/960).
    EXPECT_FLOAT_EQ (engine->timeToCoefficient (20.0), static_cast<float> (1.0 - std::exp (-1.0 / 960.0)));
    // Calling prepare again must re-derive the rate: at 96 kHz the same 20 ms spans 1920 samples.
    engine->prepare (96000.0);
    EXPECT_FLOAT_EQ (engine->timeToCoefficient (20.0), static_cast<float> (1.0 - std::exp (-1.0 / 1920.0)));
}

TEST (VocalChainEngine, PrepareSizesRings)
{
    auto engine = makeEngine (ChainParameters {}, 48000.0);
    // The trailing numbers are the lengths each ring needs; the sizes checked are the next power
    // of two at or above them.
    EXPECT_EQ (engine->unisonRing.buffer.size(), 4096u);      // 3844
    EXPECT_EQ (engine->doublerRing.buffer.size(), 4096u);     // 2884
    EXPECT_EQ (engine->echoLeft.buffer.size(), 131072u);      // 105604
    EXPECT_EQ (engine->echoRight.buffer.size(), 131072u);
    // Exact comparison of the four starting phases, spaced 1.7 apart.
    EXPECT_EQ (engine->unisonPhase, (std::array<double, 4> { 0.0, 1.7, 3.4, 5.1 }));
}

// ---------------------------------------------------------------- filter designs

class VocalChainFixedDesigns : public ::testing::TestWithParam<double> {};

TEST_P (VocalChainFixedDesigns, MatchCookbook)
{
    const double rate = GetParam();
    auto engine = makeEngine (ChainParameters {}, rate);
    expectCoefficients (engine->inputHighPass, vctest::cookbookHighPass (rate, 90.0, 0.707), "input high-pass");
    expectCoefficients (engine->mudCut, vctest::cookbookPeaking (rate, 300.0, 0.9, -2.5), "mud cut");
    expectCoefficients (engine->presence, vctest::cookbookPeaking (rate, 3500.0, 0.8, 1.5), "presence");
    expectCoefficients (engine->deEssBand, vctest::cookbookBandPass (rate, 7000.0, 1.5), "de-esser band");
    // At the default air of 0.65 the shelf gain is 0.65 * 7 = 4.55 dB.
    expectCoefficients (engine->airShelf, vctest::cookbookHighShelf (rate, 11000.0, 0.8, 0.65 * 7.0), "air shelf");
}

INSTANTIATE_TEST_SUITE_P (Rates, VocalChainFixedDesigns, ::testing::Values (44100.0, 48000.0, 88200.0, 96000.0));

TEST (VocalChainEngine, AirShelfSpansZeroToSevenDecibels)
{
    for (float air : { 0.0f, 0.5f, 1.0f })
    {
        ChainParameters p;
        p.air = air;
        auto engine = makeEngine (p);
        expectCoefficients (engine->airShelf, vctest::cookbookHighShelf (48000.0, 11000.0, 0.8, air * 7.0), "air shelf");
        // Builds a design from the coefficients the engine actually stored (a0 = 1), so the
        // measured response reflects their rounding.
        const Cookbook rounded { engine->airShelf.b0, engine->airShelf.b1, engine->airShelf.b2, 1.0,
                                 engine->airShelf.a1, engine->airShelf.a2 };
        // Just below Nyquist the shelf has reached its full gain (0 dB at air 0, 3.5 dB at 0.5, 7
        // dB at 1) within 0.05 dB, and at 100 Hz it is flat within 0.01 dB.
        EXPECT_NEAR (vctest::toDb (rounded.magnitude (23999.0, 48000.0)), air * 7.0, 0.05) << air;
        EXPECT_NEAR (vctest::toDb (rounded.magnitude (100.0, 48000.0)), 0.0, 0.01) << air;
    }
}

struct CutSwitchCase
{
    float lowCut, highCut;
    bool lowOn, highOn;
};

class VocalChainCutSwitches : public ::testing::TestWithParam<CutSwitchCase> {};

TEST_P (VocalChainCutSwitches, OffAtTheTextThresholds)
{
    // The cases put the low-cut switch point between 21 and 22 Hz and the high-cut one between
    // 19490 and 19500 Hz; the defaults of 20 and 20000 leave both cuts off.
    const auto c = GetParam();
    ChainParameters p;
    p.lowCut = c.lowCut;
    p.highCut = c.highCut;
    auto engine = makeEngine (p);
    EXPECT_EQ (engine->lowCutOn, c.lowOn);
    EXPECT_EQ (engine->highCutOn, c.highOn);
}

INSTANTIATE_TEST_SUITE_P (Thresholds, VocalChainCutSwitches,
                          ::testing::Values (CutSwitchCase { 20.0f, 20000.0f, false, false },
                                             CutSwitchCase { 21.0f, 19500.0f, false, false },
                                             CutSwitchCase { 22.0f, 19490.0f, true, true },
                                             CutSwitchCase { 500.0f, 2000.0f, true, true }));

struct HighCutDesignCase
{
    double rate;
    float highCut;
    double designedAt;
};

class VocalChainHighCutDesign : public ::testing::TestWithParam<HighCutDesignCase> {};

TEST_P (VocalChainHighCutDesign, IsCappedAtPointFourFiveOfTheRate)
{
    const auto c = GetParam();
    ChainParameters p;
    p.highCut = c.highCut;
    auto engine = makeEngine (p, c.rate);
    // Coefficients are only compared when the cut is on; every case sets a frequency below the
    // 19490 Hz switch point.
    ASSERT_TRUE (engine->highCutOn);
    // alpha = sin(w) / 1.414 is the cookbook form with Q = 0.707.
    expectCoefficients (engine->highCutFilter, vctest::cookbookLowPass (c.rate, c.designedAt, 0.707), "high cut");
}

INSTANTIATE_TEST_SUITE_P (Rates, VocalChainHighCutDesign,
                          ::testing::Values (HighCutDesignCase { 48000.0, 19000.0f, 19000.0 },
                                             HighCutDesignCase { 48000.0, 2000.0f, 2000.0 },
                                             HighCutDesignCase { 44100.0, 19400.0f, 19400.0 },
                                             HighCutDesignCase { 32000.0, 19000.0f, 14400.0 },
                                             HighCutDesignCase { 22050.0, 12000.0f, 9922.5 }));

TEST (VocalChainEngine, LowCutIsASecondOrderHighPass)
{
    ChainParameters p;
    p.lowCut = 180.0f;
    auto engine = makeEngine (p);
    expectCoefficients (engine->lowCutFilter, vctest::cookbookHighPass (48000.0, 180.0, 0.707), "low cut");
}

TEST (VocalChainEngine, SwitchedOffCutKeepsItsLastDesign)
{
    ChainParameters p;
    p.highCut = 5000.0f;
    auto engine = makeEngine (p);
    // Remember the 5 kHz design before the cut is switched off.
    const float b0 = engine->highCutFilter.b0;
    p.highCut = 20000.0f;
    // 20000 Hz switches the cut off, which must leave the stored design untouched; b0 is compared
    // exactly.
    engine->setParameters (p);
    EXPECT_FALSE (engine->highCutOn);
    EXPECT_EQ (engine->highCutFilter.b0, b0);
}

// Assumes a0 has been normalised to 1; strict inequalities also reject poles on the unit circle.
bool isStable (const StereoBiquad& f)
{
    // Poles of z^2 + a1 z + a2 lie inside the unit circle (stability triangle).
    return std::abs (f.a2) < 1.0f && std::abs (f.a1) < 1.0f + f.a2;
}

class VocalChainStableDesigns : public ::testing::TestWithParam<double> {};

// Maximum air, a 500 Hz low cut and a 19 kHz high cut switch every section on and give each its
// hardest design for the rate.
TEST_P (VocalChainStableDesigns, EverySectionIsStable)
{
    ChainParameters p;
    p.air = 1.0f;
    p.lowCut = 500.0f;
    p.highCut = 19000.0f;
    auto engine = makeEngine (p, GetParam());
    for (const auto* f : { &engine->inputHighPass, &engine->mudCut, &engine->presence, &engine->airShelf,
                           &engine->deEssBand, &engine->lowCutFilter, &engine->highCutFilter })
        EXPECT_TRUE (isStable (*f)) << "a1 " << f->a1 << " a2 " << f->a2;
}

// The low rates put the 7 kHz and 11 kHz designs above Nyquist unless they
// are capped.
INSTANTIATE_TEST_SUITE_P (Rates, VocalChainStableDesigns,
                          ::testing::Values (8000.0, 11025.0, 16000.0, 22050.0, 44100.0, 48000.0, 192000.0));

// ---------------------------------------------------------------- echo time

struct EchoTimeCase
{
    bool sync;
    int delayDiv;
    float delayMs;
    double bpm;
    float samples;   // at 48 kHz
};

class VocalChainEchoTime : public ::testing::TestWithParam<EchoTimeCase> {};

TEST_P (VocalChainEchoTime, JumpsToTargetAfterPrepare)
{
    const auto c = GetParam();
    ChainParameters p;
    p.delaySync = c.sync;
    p.delayDiv = c.delayDiv;
    p.delayMs = c.delayMs;
    auto engine = makeEngine (p);
    // A negative value after prepare marks that no echo time has been set yet, so the first
    // processed block takes the target directly instead of gliding towards it.
    ASSERT_LT (engine->currentDelaySamples, 0.0f);

    std::vector<float> l (64, 0.0f), r (64, 0.0f);
    run (*engine, p, l, r, c.bpm);
    EXPECT_EQ (engine->currentDelaySamples, c.samples);
}

// Synced times are beats (60 / bpm) times 0.5, 0.75, 1, 1.5 or 2 for index 0 to 4; tempos outside
// 30 to 300, and NaN, fall back to 120 rather than the record's tempo of 100. Free times are
// clamped to 20 ms (960 samples) and 2 s (96000 samples).
INSTANTIATE_TEST_SUITE_P (
    Cases, VocalChainEchoTime,
    ::testing::Values (EchoTimeCase { true, 2, 350.0f, 120.0, 24000.0f },   // 1/4 at 120: 0.5 s
                       EchoTimeCase { true, 2, 350.0f, 0.0, 24000.0f },     // no usable tempo: 120
                       EchoTimeCase { true, 2, 350.0f, 400.0, 24000.0f },
                       EchoTimeCase { true, 2, 350.0f, 29.9, 24000.0f },
                       EchoTimeCase { true, 2, 350.0f, -120.0, 24000.0f },
                       EchoTimeCase { true, 2, 350.0f, std::numeric_limits<double>::quiet_NaN(), 24000.0f },
                       EchoTimeCase { true, 2, 350.0f, 300.0, 9600.0f },    // 300 is still in range
                       EchoTimeCase { true, 1, 350.0f, 100.0, 21600.0f },   // 1/8 dotted at 100: 0.45 s
                       EchoTimeCase { true, 0, 350.0f, 120.0, 12000.0f },
                       EchoTimeCase { true, 3, 350.0f, 120.0, 36000.0f },
                       EchoTimeCase { true, 4, 350.0f, 30.0, 96000.0f },    // 4 s clamped to 2 s
                       EchoTimeCase { true, 9, 350.0f, 120.0, 48000.0f },   // index clamped to 1/2
                       EchoTimeCase { true, -2, 350.0f, 120.0, 12000.0f },  // index clamped to 1/8
                       EchoTimeCase { false, 2, 350.0f, 120.0, 16800.0f },  // free time ignores tempo
                       EchoTimeCase { false, 2, 20.0f, 120.0, 960.0f },     // exactly the lower clamp
                       EchoTimeCase { false, 2, 5.0f, 120.0, 960.0f },
                       EchoTimeCase { false, 2, 1500.0f, 120.0, 72000.0f },
                       EchoTimeCase { false, 2, 3000.0f, 120.0, 96000.0f }));

// 200 ms is 9600 samples; the first block jumps there exactly, so the second run measures only the
// glide.
TEST (VocalChainEngine, EchoTimeGlidesWithA150msConstant)
{
    ChainParameters p;
    p.delaySync = false;
    p.delayMs = 200.0f;   // 9600 samples
    auto engine = makeEngine (p);
    std::vector<float> l (256, 0.0f), r (256, 0.0f);
    run (*engine, p, l, r);
    ASSERT_EQ (engine->currentDelaySamples, 9600.0f);

    p.delayMs = 400.0f;   // 19200 samples
    std::vector<float> l2 (7200, 0.0f), r2 (7200, 0.0f);   // 150 ms
    run (*engine, p, l2, r2);
    // After one 150 ms time constant the remaining fraction of the 9600-sample gap should be e^-1,
    // about 0.368, leaving the delay near 19200 - 3532 = 15668 samples; the tolerance is about 19
    // samples.
    const double remaining = (19200.0 - engine->currentDelaySamples) / 9600.0;
    EXPECT_NEAR (remaining, std::exp (-1.0), 2e-3);
}

// ---------------------------------------------------------------- signal path

class VocalChainDryPath : public ::testing::TestWithParam<double> {};

// The right channel is negated and halved so a leak between channels would break the exact
// comparisons; exact equality also means the default 20 Hz and 20 kHz cuts stay out of the path.
TEST_P (VocalChainDryPath, MixZeroPassesRawInputDelayedByTheLimiter)
{
    const double rate = GetParam();
    ChainParameters p;   // every section on, but fully dry
    p.mix = 0.0f;
    auto engine = makeEngine (p, rate);
    const auto in = testSignal (8192, rate, 0.9f);
    auto l = in;
    auto r = in;
    for (auto& x : r)
        x = -0.5f * x;
    run (*engine, p, l, r);

    const auto la = static_cast<size_t> (engine->limiter.lookahead);
    // The lookahead starts out silent, so the first la outputs are exactly zero.
    for (size_t i = 0; i < la; ++i)
        ASSERT_EQ (l[i], 0.0f);
    for (size_t i = la; i < in.size(); ++i)
    {
        ASSERT_EQ (l[i], in[i - la]) << i;
        ASSERT_EQ (r[i], -0.5f * in[i - la]) << i;
    }
}

INSTANTIATE_TEST_SUITE_P (Rates, VocalChainDryPath, ::testing::Values (44100.0, 48000.0, 96000.0));

// Unlike the case above, the cuts and output gain must still act when the mix is fully dry.
TEST (VocalChainEngine, MixZeroStillRunsCutsAndOutputGain)
{
    ChainParameters p;
    p.mix = 0.0f;
    p.lowCut = 150.0f;
    p.highCut = 5000.0f;
    p.output = -6.0f;
    auto engine = makeEngine (p);
    const auto in = testSignal (8192, 48000.0, 0.8f);
    auto l = in;
    auto r = in;
    run (*engine, p, l, r);

    vctest::ReferenceBiquad lowCut { vctest::cookbookHighPass (48000.0, 150.0, 0.707) };
    vctest::ReferenceBiquad highCut { vctest::cookbookLowPass (48000.0, 5000.0, 0.707) };
    // -6 dB is a factor of about 0.501.
    const double gain = std::pow (10.0, -6.0 / 20.0);
    const auto la = static_cast<size_t> (engine->limiter.lookahead);
    for (size_t i = 0; i + la < in.size(); ++i)
    {
        const double expected = highCut.process (lowCut.process (in[i])) * gain;
        ASSERT_NEAR (l[i + la], expected, 2e-5) << i;
        // Both channels get the same input, so the outputs must match bit for bit.
        ASSERT_EQ (r[i + la], l[i + la]);
    }
}

struct BypassCase
{
    float output;
    bool unison;
};

class VocalChainAllSectionsOff : public ::testing::TestWithParam<BypassCase> {};

// Each case is checked against a reference 90 Hz high-pass times 10^(output/20); at +3.5 dB (about
// 1.50) the 0.325 input peak stays near 0.49. The last case checks that unison switched on changes
// nothing here.
TEST_P (VocalChainAllSectionsOff, OutputIsHighPassedInputTimesGain)
{
    // TONE off keeps the 90 Hz high-pass; with SPACE off the unison is silent
    // even when switched on.
    auto p = sectionsOff();
    p.output = GetParam().output;
    p.unison = GetParam().unison;
    auto engine = makeEngine (p);
    const auto in = testSignal (12000, 48000.0, 0.5f);
    auto l = in;
    auto r = in;
    for (auto& x : r)
        x *= 0.25f;
    run (*engine, p, l, r);

    vctest::ReferenceBiquad hpLeft { vctest::cookbookHighPass (48000.0, 90.0, 0.707) };
    // Copied before use so each channel's reference filter starts from the same clear state.
    vctest::ReferenceBiquad hpRight = hpLeft;
    const double gain = std::pow (10.0, p.output / 20.0);
    const auto la = static_cast<size_t> (engine->limiter.lookahead);
    for (size_t i = 0; i + la < in.size(); ++i)
    {
        ASSERT_NEAR (l[i + la], hpLeft.process (in[i]) * gain, 2e-5) << i;
        ASSERT_NEAR (r[i + la], hpRight.process (in[i] * 0.25f) * gain, 2e-5) << i;
    }
}

INSTANTIATE_TEST_SUITE_P (Gains, VocalChainAllSectionsOff,
                          ::testing::Values (BypassCase { 0.0f, false }, BypassCase { -12.0f, false },
                                             BypassCase { 3.5f, false }, BypassCase { 0.0f, true }));

TEST (VocalChainEngine, HighPassRemovesDcAndSubBassWithToneOff)
{
    auto p = sectionsOff();
    auto engine = makeEngine (p);
    std::vector<float> l (48000), r;
    for (size_t i = 0; i < l.size(); ++i)
        l[i] = 0.3f + static_cast<float> (0.3 * std::sin (2.0 * vctest::pi * 20.0 * static_cast<double> (i) / 48000.0));
    r = l;
    run (*engine, p, l, r);
    // 20 Hz through a 90 Hz second-order high-pass: about -26 dB; DC: gone.
    const double out20 = vctest::toneAmplitude (l, 24000, 48000, 20.0, 48000.0);
    // Measured over the second half second, after the filter has settled; the level must match the
    // cookbook magnitude at 20 Hz within 0.05 dB.
    EXPECT_NEAR (vctest::toDb (out20 / 0.3), vctest::toDb (vctest::cookbookHighPass (48000.0, 90.0, 0.707).magnitude (20.0, 48000.0)), 0.05);
    double mean = 0.0;
    // Averages the same settled half; the 0.3 DC offset must fall below 1e-3.
    for (size_t i = 24000; i < 48000; ++i)
        mean += l[i];
    EXPECT_NEAR (mean / 24000.0, 0.0, 1e-3);
}

// ---------------------------------------------------------------- section fades

struct FadeCase
{
    const char* name;
    bool ChainParameters::*flag;
    float VocalChainEngine::*smoothed;
};

class VocalChainSectionFade : public ::testing::TestWithParam<FadeCase> {};

// Each section flag, and the unison flag, drives a smoothed level that jumps to its target at
// prepare and then follows later switches with a 20 ms (960-sample) one-pole glide.
TEST_P (VocalChainSectionFade, FollowsTheSwitchWithA20msConstant)
{
    const auto c = GetParam();
    ChainParameters p;
    p.*(c.flag) = false;
    auto engine = makeEngine (p);
    // Switched off before prepare, the smoothed level starts at exactly 0.
    ASSERT_EQ ((*engine).*(c.smoothed), 0.0f);

    p.*(c.flag) = true;
    // One sample moves the level by 1 - exp(-1/960), about 0.00104.
    std::vector<float> l (1, 0.1f), r (1, 0.1f);
    run (*engine, p, l, r);
    const float afterOne = (*engine).*(c.smoothed);
    EXPECT_GT (afterOne, 0.0f);
    EXPECT_LT (afterOne, 0.002f);   // 1 - exp(-1/960)

    // 959 more samples make 960 in all, one time constant, so the level reaches 1 - e^-1, about
    // 0.632.
    std::vector<float> l20 (959, 0.1f), r20 (959, 0.1f);   // 20 ms in total
    run (*engine, p, l20, r20);
    EXPECT_NEAR ((*engine).*(c.smoothed), 1.0 - std::exp (-1.0), 1e-3);

    p.*(c.flag) = false;
    std::vector<float> l2 (960, 0.1f), r2 (960, 0.1f);
    run (*engine, p, l2, r2);
    // Switching off for one more time constant decays that to 0.632 * e^-1, about 0.233.
    EXPECT_NEAR ((*engine).*(c.smoothed), (1.0 - std::exp (-1.0)) * std::exp (-1.0), 1e-3);
}

// Each case is named after its flag, so failures show which section's fade is wrong.
INSTANTIATE_TEST_SUITE_P (Switches, VocalChainSectionFade,
                          ::testing::Values (FadeCase { "tone", &ChainParameters::toneOn, &VocalChainEngine::currentTone },
                                             FadeCase { "space", &ChainParameters::spaceOn, &VocalChainEngine::currentSpace },
                                             FadeCase { "echo", &ChainParameters::echoOn, &VocalChainEngine::currentEcho },
                                             FadeCase { "verb", &ChainParameters::verbOn, &VocalChainEngine::currentVerb },
                                             FadeCase { "unison", &ChainParameters::unison, &VocalChainEngine::currentUnison }),
                          [] (const auto& testInfo) { return std::string (testInfo.param.name); });

TEST (VocalChainEngine, SwitchingToneOnHasNoStep)
{
    // Fading TONE in over a steady sine changes the output gradually.
    auto p = sectionsOff();
    // The whole sine is rendered by one engine in two halves, with TONE switched on only for the
    // second.
    auto engine = makeEngine (p);
    const auto l = vctest::sine (200.0, 0.2, 48000.0, 9600);
    std::vector<float> first (l.begin(), l.begin() + 4800), firstR = first;
    run (*engine, p, first, firstR);
    p.toneOn = true;
    std::vector<float> second (l.begin() + 4800, l.end()), secondR = second;
    run (*engine, p, second, secondR);

    float largestStep = 0.0f;
    // Starting from the last sample of the first half makes the seam between the two runs count as
    // a step too.
    float previous = first.back();
    for (float y : second)
    {
        largestStep = std::max (largestStep, std::abs (y - previous));
        previous = y;
    }
    // A 200 Hz sine of this level moves at most about 0.02 per sample; the
    // make-up gain alone would double that if it arrived at once.
    EXPECT_LT (largestStep, 0.03f);
}

// ---------------------------------------------------------------- compressor make-up

struct MakeUpCase
{
    float comp;
    double makeUpDb;
};

class VocalChainMakeUp : public ::testing::TestWithParam<MakeUpCase> {};

TEST_P (VocalChainMakeUp, AppliesBelowTheThreshold)
{
    // A -60 dBFS 1 kHz tone through TONE alone: below every threshold, so the
    // level change is the make-up gain plus the fixed EQ, the small-signal
    // gain of the saturation (0.5 / tanh 0.5 at drive 0) and the DC blocker.
    const auto c = GetParam();
    // Only TONE is on, and drive 0 and air 0 keep the saturation and shelf at their simplest, so
    // the fixed gains can be predicted.
    auto p = sectionsOff();
    p.toneOn = true;
    p.comp = c.comp;
    p.drive = 0.0f;
    p.air = 0.0f;   // a flat shelf
    auto engine = makeEngine (p);
    const double f = 1000.0;
    auto l = vctest::sine (f, 0.001, 48000.0, 48000);
    auto r = l;
    run (*engine, p, l, r);
    // A zero envelope confirms no gain reduction took place, so the whole residual level is
    // make-up.
    ASSERT_EQ (engine->compEnvelopeDb, 0.0f);

    // The blocker's coefficient is read from the engine so its exact response at 1 kHz can be
    // taken out.
    const double dc = static_cast<double> (engine->dcBlockCoeff);
    const Cookbook dcBlocker { 1.0 - dc, -(1.0 - dc), 0.0, 1.0, -(1.0 - dc), 0.0 };   // x - lowpass(x)
    // Sum in dB of every fixed stage at 1 kHz; the saturation term alone is 20 log10(0.5 / tanh
    // 0.5), about +0.685 dB.
    const double fixedDb = vctest::toDb (vctest::cookbookHighPass (48000.0, 90.0, 0.707).magnitude (f, 48000.0))
                         + vctest::toDb (vctest::cookbookPeaking (48000.0, 300.0, 0.9, -2.5).magnitude (f, 48000.0))
                         + vctest::toDb (vctest::cookbookPeaking (48000.0, 3500.0, 0.8, 1.5).magnitude (f, 48000.0))
                         + vctest::toDb (0.5 / std::tanh (0.5))
                         + vctest::toDb (dcBlocker.magnitude (f, 48000.0));

    // Measured over the settled second half of the one-second tone, relative to the 0.001 input.
    const double measuredDb = vctest::toDb (vctest::toneAmplitude (l, 24000, 48000, f, 48000.0) / 0.001);
    EXPECT_NEAR (measuredDb - fixedDb, c.makeUpDb, 0.01);
}

INSTANTIATE_TEST_SUITE_P (Amounts, VocalChainMakeUp,
                          ::testing::Values (MakeUpCase { 0.0f, 1.5 }, MakeUpCase { 0.55f, 6.69 }, MakeUpCase { 1.0f, 10.8 }));

TEST (VocalChainEngine, CompressorReducesLoudMaterial)
{
    auto p = sectionsOff();
    p.toneOn = true;
    p.comp = 1.0f;   // threshold -30 dB, ratio 5
    auto engine = makeEngine (p);
    // Half a second of a 0.5-amplitude 1 kHz sine.
    auto l = vctest::sine (1000.0, 0.5, 48000.0, 24000);
    auto r = l;
    run (*engine, p, l, r);
    // About -6 dB peak over a -30 dB threshold: roughly 24 dB over, 19 dB of reduction.
    EXPECT_GT (engine->compEnvelopeDb, 15.0f);
    EXPECT_LT (engine->compEnvelopeDb, 21.0f);
}

// ---------------------------------------------------------------- echo and reverb routing

namespace
{
// Takes the record by value so the send can be overwritten; feeds a 0.5 impulse on both channels
// and returns only the left output.
std::vector<float> impulseResponse (ChainParameters p, float echoSend)
{
    p.delay = echoSend;
    auto engine = makeEngine (p);
    std::vector<float> l (30000, 0.0f), r (30000, 0.0f);
    l[0] = 0.5f;
    r[0] = 0.5f;
    run (*engine, p, l, r);
    return l;
}

// Exact comparison: any bit of difference in [from, to) counts.
bool differAfter (const std::vector<float>& a, const std::vector<float>& b, size_t from, size_t to)
{
    for (size_t i = from; i < to; ++i)
        if (a[i] != b[i])
            return true;
    return false;
}
} // namespace

TEST (VocalChainEngine, EchoOffStillFeedsTheReverb)
{
    auto p = sectionsOff();
    p.delaySync = false;
    p.delayMs = 100.0f;   // 4800 samples
    // 100 ms is 4800 samples at 48 kHz; shimmer is set to 0 for every response.
    p.shimmer = 0.0f;

    // Without the reverb, the send makes no difference when ECHO is off.
    const auto dryA = impulseResponse (p, 0.0f);
    const auto dryB = impulseResponse (p, 1.0f);
    // With ECHO and VERB both off, changing the send from 0 to 1 must leave the output
    // bit-identical.
    EXPECT_EQ (dryA, dryB);

    // With ECHO on the repeat appears in the direct sum (a control for the setup).
    p.echoOn = true;
    // The window 4800 to 5000 holds the first repeat together with the 48-sample lookahead.
    EXPECT_TRUE (differAfter (impulseResponse (p, 0.0f), impulseResponse (p, 1.0f), 4800, 5000));

    // With ECHO off and VERB on, the echoes reach the reverb: identical until
    // the first repeat has been through the reverb, different afterwards.
    p.echoOn = false;
    p.verbOn = true;
    const auto wetA = impulseResponse (p, 0.0f);
    const auto wetB = impulseResponse (p, 1.0f);
    // The boundary at 4800 + 2799 samples is where the repeat first shows up in the reverb output.
    EXPECT_FALSE (differAfter (wetA, wetB, 0, 4800 + 2799));
    EXPECT_TRUE (differAfter (wetA, wetB, 4800 + 2799, wetA.size()));
}

TEST (VocalChainEngine, EchoRepeatsPingPong)
{
    // A repeat every echo time, alternating sides: A (left) first, then B.
    auto p = sectionsOff();
    p.echoOn = true;
    p.delay = 1.0f;
    p.delaySync = false;
    p.delayMs = 50.0f;   // 2400 samples
    auto engine = makeEngine (p);
    // The burst is 48 samples, one cycle of 1 kHz, on both channels.
    std::vector<float> l (12000, 0.0f), r (12000, 0.0f);
    for (size_t i = 0; i < 48; ++i)   // a short 1 kHz burst, inside the echo band
        l[i] = r[i] = static_cast<float> (0.5 * std::sin (2.0 * vctest::pi * 1000.0 * static_cast<double> (i) / 48000.0));
    run (*engine, p, l, r);

    // Each window spans 1200 samples, half the 2400-sample echo spacing, so it never reaches the
    // next repeat.
    auto energy = [] (const std::vector<float>& x, size_t from)
    {
        double e = 0.0;
        for (size_t i = from; i < from + 1200; ++i)
            e += static_cast<double> (x[i]) * x[i];
        return e;
    };
    const size_t la = static_cast<size_t> (engine->limiter.lookahead);
    // First repeat at 2401 samples, on the left only; second at 4802, on the right only.
    EXPECT_GT (energy (l, 2400 + la), 100.0 * energy (r, 2400 + la));
    EXPECT_GT (energy (r, 4800 + la), 100.0 * energy (l, 4800 + la));
}

// ---------------------------------------------------------------- bounds

struct BoundsCase
{
    const char* name;
    double rate;
    bool maximum;
    double bpm;
};

// The maximum record puts every control at its top; the minimum puts them at the bottom, switches
// every section off and leaves a 2 kHz high cut and -12 dB of output gain on a fully dry mix.
ChainParameters extremeParameters (bool maximum)
{
    ChainParameters p;
    if (maximum)
    {
        p.comp = p.drive = p.air = p.width = p.delay = p.reverb = p.shimmer = p.mix = 1.0f;
        p.delayDiv = 4;
        p.decay = 6.0f;
        p.output = 12.0f;
        p.delayMs = 1500.0f;
        p.tempo = 240.0f;
        p.lowCut = 500.0f;
        p.highCut = 20000.0f;
        p.unison = true;
        p.delaySync = true;
        p.toneOn = p.spaceOn = p.echoOn = p.verbOn = true;
    }
    else
    {
        p.comp = p.drive = p.air = p.width = p.delay = p.reverb = p.shimmer = p.mix = 0.0f;
        p.delayDiv = 0;
        p.decay = 0.5f;
        p.output = -12.0f;
        p.delayMs = 20.0f;
        p.tempo = 40.0f;
        p.lowCut = 20.0f;
        p.highCut = 2000.0f;
        p.unison = false;
        p.delaySync = false;
        p.toneOn = p.spaceOn = p.echoOn = p.verbOn = false;
    }
    return p;
}

class VocalChainBounds : public ::testing::TestWithParam<BoundsCase> {};

// Three seconds at the case's rate: noise up to twice full scale, then a sine of 1.5, then
// silence, run in blocks of 512 at the case's host tempo.
TEST_P (VocalChainBounds, OutputIsFiniteAndWithinUnity)
{
    const auto c = GetParam();
    vctest::FlushDenormals ftz;
    const auto p = extremeParameters (c.maximum);
    auto engine = makeEngine (p, c.rate);

    // Loud noise, then a hot sine, then silence for the tails.
    const auto n = static_cast<size_t> (c.rate * 3.0);
    std::vector<float> l (n, 0.0f), r (n, 0.0f);
    // A fixed seed makes the noise, and so any failure, repeatable.
    std::mt19937 rng (7);
    std::uniform_real_distribution<float> noise (-2.0f, 2.0f);
    for (size_t i = 0; i < n / 3; ++i)
    {
        l[i] = noise (rng);
        r[i] = noise (rng);
    }
    // At 8 kHz the 7 kHz sine lies above Nyquist and aliases to 1 kHz; the other rates carry it as
    // 7 kHz.
    for (size_t i = n / 3; i < 2 * n / 3; ++i)
        l[i] = r[i] = static_cast<float> (1.5 * std::sin (2.0 * vctest::pi * 7000.0 * static_cast<double> (i) / c.rate));
    run (*engine, p, l, r, c.bpm, 512);

    float peak = 0.0f;
    for (size_t i = 0; i < n; ++i)
    {
        ASSERT_TRUE (std::isfinite (l[i]) && std::isfinite (r[i])) << i;
        // Every sample, including the tails, must be finite and within unity on both channels.
        ASSERT_LE (std::abs (l[i]), 1.0f) << i;
        ASSERT_LE (std::abs (r[i]), 1.0f) << i;
        peak = std::max ({ peak, std::abs (l[i]), std::abs (r[i]) });
    }
    // Guards against passing the bounds by producing silence.
    EXPECT_GT (peak, 0.01f);   // something came through
}

// 30 and 300 bpm are the edges of the accepted tempo range, and 0 takes the 120 bpm fallback.
INSTANTIATE_TEST_SUITE_P (Extremes, VocalChainBounds,
                          ::testing::Values (BoundsCase { "min48k", 48000.0, false, 120.0 },
                                             BoundsCase { "max48k", 48000.0, true, 120.0 },
                                             BoundsCase { "max44k", 44100.0, true, 30.0 },
                                             BoundsCase { "max96k", 96000.0, true, 300.0 },
                                             BoundsCase { "min96k", 96000.0, false, 0.0 },
                                             BoundsCase { "max16k", 16000.0, true, 120.0 },
                                             BoundsCase { "max8k", 8000.0, true, 120.0 }),
                          [] (const auto& testInfo) { return std::string (testInfo.param.name); });

TEST (VocalChainEngine, EmptyBlockIsHarmless)
{
    auto engine = makeEngine (ChainParameters {});
    float l = 0.0f;
    float r = 0.0f;
    engine->process (&l, &r, 0, 120.0);
    // Even a zero-length block sets the echo time: the default index 1 is 0.75 of a 0.5 s beat at
    // 120 bpm, so 48000 * 0.375 = 18000 samples.
    EXPECT_EQ (engine->currentDelaySamples, static_cast<float> (48000.0 * 0.75 * 60.0 / 120.0));
}

// Controls glide per sample, so how the host cuts the audio into blocks must
// not show in the output, not even while the drive, width and sends move.
TEST (VocalChainEngine, BlockSizeDoesNotChangeTheOutputWhileControlsGlide)
{
    // The engine is prepared with `start` and run with `moved`, so drive, width, shimmer and
    // reverb glide throughout the render, with unison on.
    ChainParameters start;
    start.drive = 0.0f;
    start.unison = true;
    ChainParameters moved = start;
    moved.drive = 1.0f;
    moved.width = 1.0f;
    moved.shimmer = 0.8f;
    moved.reverb = 0.7f;

    // A fresh engine per render, so each block size starts from the same state.
    const auto render = [&] (size_t blockSize)
    {
        auto engine = makeEngine (start);
        auto left = testSignal (4800, 48000.0, 0.8f);
        auto right = testSignal (4800, 48000.0, 0.6f);
        run (*engine, moved, left, right, 120.0, blockSize);
        // Right is appended to left so one mismatch search covers both channels.
        left.insert (left.end(), right.begin(), right.end());
        return left;
    };

    const auto whole = render (4800);
    // 1-sample blocks, 37-sample blocks that leave a final block of 27, and 512-sample blocks that
    // leave one of 192, all against a single 4800-sample block.
    for (size_t blockSize : { size_t { 1 }, size_t { 37 }, size_t { 512 } })
    {
        const auto split = render (blockSize);
        // The index of the first differing sample; it equals the full length only when the two
        // renders are bit-identical.
        const auto firstDifference = std::mismatch (whole.begin(), whole.end(), split.begin()).first - whole.begin();
        EXPECT_EQ (firstDifference, static_cast<long> (whole.size())) << "blocks of " << blockSize;
    }
}
