/*
 * Unit tests for VocoderBank and its helper types Biquad, StereoHighPass and BankOutput. Most
 * tests build a bank through makeBank, which requests a band count before prepare, and then read
 * the bank's internals directly: filter coefficients and states, envelopes, fade, pendingBandCount
 * and noiseState. Expected values come from independent helpers in the anonymous namespace:
 * cookbook filter formulas, a limb-wise 48-bit generator and its mapping to noise. These let the
 * tests compare exactly instead of only checking shape. Signal helpers such as sine and carrier
 * assume testRate, so tests that prepare at another rate compute coefficients only.
 */
#include "engine/vocoder/VocoderBank.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>

namespace
{
// Shared by sine, carrier and the clarity coefficient lambda; a bank prepared at a different rate
// still gets signals generated at this rate.
constexpr double testRate = 48000.0;
constexpr double twoPi = 6.283185307179586;

// The bank is large and holds atomics: tests keep it on the heap.
std::unique_ptr<VocoderBank> makeBank (int bands = 16, double sampleRate = testRate)
{
    auto bank = std::make_unique<VocoderBank>();
    // Requested before prepare: an unprepared bank applies the count at once, so no crossfade is
    // pending when processing starts.
    bank->requestBandCount (bands);
    bank->prepare (sampleRate);
    return bank;
}

// Normalised coefficients with a0 divided out, named like the Biquad fields so expectCoefficients
// can compare them one to one.
struct Coefficients
{
    double b0, b1, b2, a1, a2;
};

// Audio EQ Cookbook band-pass, constant 0 dB peak gain.
Coefficients cookbookBandPass (double frequency, double q, double sampleRate)
{
    const double w0 = twoPi * frequency / sampleRate;
    // alpha = sin(w0) / (2Q); with b0 = alpha / a0 and b2 = -b0, the response peaks at exactly 1
    // at the centre.
    const double alpha = std::sin (w0) / (2.0 * q);
    const double a0 = 1.0 + alpha;
    return { alpha / a0, 0.0, -alpha / a0, -2.0 * std::cos (w0) / a0, (1.0 - alpha) / a0 };
}

// A 1e-12 tolerance only holds if the bank computes the same formula in double precision.
void expectCoefficients (const Biquad& section, const Coefficients& expected)
{
    EXPECT_NEAR (section.b0, expected.b0, 1.0e-12);
    EXPECT_NEAR (section.b1, expected.b1, 1.0e-12);
    EXPECT_NEAR (section.b2, expected.b2, 1.0e-12);
    EXPECT_NEAR (section.a1, expected.a1, 1.0e-12);
    EXPECT_NEAR (section.a2, expected.a2, 1.0e-12);
}

float sine (double frequency, int index, double amplitude = 1.0)
{
    return static_cast<float> (amplitude * std::sin (twoPi * frequency * index / testRate));
}

// A carrier with energy in every band: a 100 Hz saw on both sides.
float carrier (int index)
{
    // Rising saw with a 480-sample period at 48 kHz. For example, index 240 gives phase 0.5 and an
    // output of 0, and index 0 gives -1.
    const double phase = std::fmod (100.0 * index / testRate, 1.0);
    return static_cast<float> (2.0 * phase - 1.0);
}

// Voice-like modulator with a sibilant component, so bands and noise are both busy.
float busyModulator (int index)
{
    // 1 kHz lies inside the bands, and 7 kHz lies above the 5.5 kHz high-pass that the sibilance
    // tests use. The peak sum stays within ±0.7.
    return sine (1000.0, index, 0.4) + sine (7000.0, index, 0.3);
}

// True only when all four outputs are exactly zero, as on the sample where the band count
// switches.
bool isSilent (const BankOutput& o)
{
    return o.left == 0.0f && o.right == 0.0f && o.noiseLeft == 0.0f && o.noiseRight == 0.0f;
}

// True if any one output is exactly zero. The crossfade tests use it to prove that no sample
// before or after the switch drops to zero.
bool anySilent (const BankOutput& o)
{
    return o.left == 0.0f || o.right == 0.0f || o.noiseLeft == 0.0f || o.noiseRight == 0.0f;
}

// Independent 48-bit LCG in three 16-bit limbs, the way drand48 is usually written.
std::uint64_t referenceNext (std::uint64_t state)
{
    // Splits the 48-bit state into low, middle and high 16-bit limbs.
    const std::uint32_t x[3] { static_cast<std::uint32_t> (state & 0xFFFF),
                               static_cast<std::uint32_t> ((state >> 16) & 0xFFFF),
                               static_cast<std::uint32_t> ((state >> 32) & 0xFFFF) };
    // Multiplier limbs from low to high.
    const std::uint32_t a[3] { 0xE66D, 0xDEEC, 0x0005 };

    // Each limb product is at most 32 bits. Summing up to three of them plus a carry stays far
    // below 2^64, so no 64-bit overflow occurs. The low limb also adds the increment 0xB.
    std::uint64_t r0 = static_cast<std::uint64_t> (a[0]) * x[0] + 0xB;
    std::uint64_t r1 = static_cast<std::uint64_t> (a[0]) * x[1] + static_cast<std::uint64_t> (a[1]) * x[0] + (r0 >> 16);
    std::uint64_t r2 = static_cast<std::uint64_t> (a[0]) * x[2] + static_cast<std::uint64_t> (a[1]) * x[1]
                     + static_cast<std::uint64_t> (a[2]) * x[0] + (r1 >> 16);

    // Keeping only 16 bits of each partial sum drops everything at or above bit 48, which gives
    // the result modulo 2^48.
    return (r0 & 0xFFFF) | ((r1 & 0xFFFF) << 16) | ((r2 & 0xFFFF) << 32);
}

float referenceNoise (std::uint64_t state)
{
    // state >> 16 keeps the top 32 of 48 bits, so dividing by 2^32 gives [0, 1). Rounding to float
    // can round values near 2^32 up to exactly 1.0, and the min keeps u below 1, so the noise
    // stays in [-1, 1).
    const float u = std::min (static_cast<float> (state >> 16) / 4294967296.0f, 0.99999988f);
    return 2.0f * u - 1.0f;
}
} // namespace

//==============================================================================
// Biquad and high-pass

TEST (VocoderBiquad, DefaultSectionPassesInput)
{
    // A default-constructed section returns every input bit for bit, so its defaults act as a
    // pass-through.
    Biquad section;
    for (float x : { 0.5f, -1.0f, 0.123f, 0.0f })
        EXPECT_EQ (section.process (x), x);
}

TEST (VocoderBiquad, TransposedDirectFormTwoKeepsUnroundedState)
{
    Biquad section;
    // a1 is -0.5, so the reference recurrence below adds +0.5 * y.
    section.b0 = 0.1; section.b1 = 0.2; section.b2 = 0.3; section.a1 = -0.5; section.a2 = 0.25;

    double z1 = 0.0, z2 = 0.0;
    for (float x : { 1.0f, 0.0f, -0.5f, 0.25f, 0.0f })
    {
        // The reference runs entirely in double. Comparing z1 and z2 exactly shows that the
        // section keeps its state in double and rounds only its output to float.
        const double xd = x;
        const double y = 0.1 * xd + z1;
        z1 = 0.2 * xd + 0.5 * y + z2;
        z2 = 0.3 * xd - 0.25 * y;

        EXPECT_EQ (section.process (x), static_cast<float> (y));
        EXPECT_EQ (section.z1, z1);
        EXPECT_EQ (section.z2, z2);
    }
}

TEST (VocoderBiquad, BandPassHasUnityGainAtItsCentre)
{
    auto bank = makeBank (8);
    const double centre = bank->centreFrequencies[3];
    // Copied into a local, so running the sine through it leaves the bank's own band 3 state
    // untouched.
    Biquad section = bank->modulatorFilters[0].section (3);

    float peak = 0.0f;
    for (int i = 0; i < 48000; ++i)
    {
        const float y = section.process (static_cast<float> (std::sin (twoPi * centre * i / testRate)));
        // The first half second is skipped so the start-up transient does not count toward the
        // peak.
        if (i > 24000)
            peak = std::max (peak, std::abs (y));
    }
    EXPECT_NEAR (peak, 1.0f, 0.01f);
}

TEST (VocoderBiquad, SibilanceHighPassIsCookbookDesignInEverySection)
{
    auto bank = makeBank();
    // Cookbook high-pass at 5.5 kHz with Q 0.707. The numerator is (1 + cos w)/2, -(1 + cos w), (1
    // + cos w)/2.
    const double w = twoPi * 5500.0 / testRate;
    const double alpha = std::sin (w) / (2.0 * 0.707);
    const double a0 = 1.0 + alpha;
    const Coefficients expected { (1.0 + std::cos (w)) / 2.0 / a0, -(1.0 + std::cos (w)) / a0,
                                  (1.0 + std::cos (w)) / 2.0 / a0, -2.0 * std::cos (w) / a0, (1.0 - alpha) / a0 };

    // Both the detector and the noise filter, in every channel and every section of each cascade,
    // must carry identical coefficients.
    for (const auto* filter : { &bank->sibilanceDetector, &bank->noiseFilter })
        for (const auto& cascade : filter->channels)
            for (const auto& section : cascade)
                expectCoefficients (section, expected);
}

TEST (VocoderBiquad, StereoHighPassChannelsAreIndependent)
{
    auto bank = makeBank();
    // Copied so that poking channel 0 does not disturb the bank's own noise filter.
    StereoHighPass filter = bank->noiseFilter;

    // A single sample into channel 0 must leave both sections of channel 1 at zero state.
    filter.process (0, 1.0f);
    EXPECT_NE (filter.channels[0][0].z1, 0.0);
    EXPECT_EQ (filter.channels[1][0].z1, 0.0);
    EXPECT_EQ (filter.channels[1][1].z1, 0.0);
}

//==============================================================================
// Band layout

TEST (VocoderBankLayout, QualityAndOutputGainPerBandCount)
{
    struct Case { int bands; double q; float outputGain; };
    // Q and the make-up gain grow with the band count. These gains also drive the expected levels
    // in the absolute-level test.
    const Case cases[] {
        { 4, 0.7, 6.0847f },
        { 8, 1.4363, 10.4654f },
        { 12, 2.2783, 14.3723f },
        { 16, 3.1161, 18.0f },
        { 20, 3.9521, 21.4334f },
        { 32, 6.4569, 30.959f },
    };

    for (const auto& c : cases)
    {
        auto bank = makeBank (c.bands);
        EXPECT_EQ (bank->numBands, c.bands);
        EXPECT_NEAR (bank->q, c.q, 1.0e-4) << c.bands;
        EXPECT_NEAR (bank->outputGain, c.outputGain, 6.0e-4f) << c.bands;
    }

    // Exact equality at 16 bands, not just within the tolerance above.
    EXPECT_EQ (makeBank (16)->outputGain, 18.0f);
}

TEST (VocoderBankLayout, TwoBandsAreTheSmallestLayout)
{
    auto bank = makeBank (2);
    EXPECT_EQ (bank->numBands, 2);
    // Two bands share the Q of 0.7 with the four-band layout, and their two centres sit exactly on
    // the range ends.
    EXPECT_EQ (bank->q, 0.7);
    EXPECT_NEAR (bank->centreFrequencies[0], 120.0, 1.0e-9);
    EXPECT_NEAR (bank->centreFrequencies[1], 9000.0, 1.0e-9);

    // Out-of-range requests land on the nearest valid layout.
    bank->setBandCount (1);
    EXPECT_EQ (bank->numBands, 2);
    bank->setBandCount (40);
    EXPECT_EQ (bank->numBands, 32);
}

TEST (VocoderBankLayout, CentresAreLogEvenAndWeightsLinearFrom120HzTo9kHz)
{
    for (int n : { 4, 8, 12, 16, 20, 32 })
    {
        SCOPED_TRACE (n);
        auto bank = makeBank (n);
        const auto last = static_cast<std::size_t> (n - 1);

        EXPECT_NEAR (bank->centreFrequencies[0], 120.0, 1.0e-9);
        EXPECT_NEAR (bank->centreFrequencies[last], 9000.0, 1.0e-9);
        EXPECT_EQ (bank->bandWeights[0], 1.0f);
        EXPECT_EQ (bank->bandWeights[last], 2.5f);

        // 9000 / 120 = 75, so each step multiplies by 75^(1/(n-1)). For n = 4 the step is about
        // 4.217, which gives centres near 120, 506, 2134 and 9000 Hz.
        const double step = std::pow (75.0, 1.0 / (n - 1));
        for (std::size_t i = 1; i <= last; ++i)
        {
            EXPECT_NEAR (bank->centreFrequencies[i] / bank->centreFrequencies[i - 1], step, 1.0e-12);
            // The weights rise by 1.5/(n-1) per band. For n = 4 the step is 0.5, giving weights 1,
            // 1.5, 2 and 2.5.
            EXPECT_NEAR (bank->bandWeights[i] - bank->bandWeights[i - 1], 1.5f / static_cast<float> (n - 1), 1.0e-6f);
        }
    }
}

TEST (VocoderBankLayout, FiltersAreCookbookBandPassesAtTheCentres)
{
    auto bank = makeBank (12);
    for (std::size_t i = 0; i < 12; ++i)
    {
        SCOPED_TRACE (i);
        const auto expected = cookbookBandPass (bank->centreFrequencies[i], bank->q, testRate);
        // Each filter set has two cascaded stages. With no formant shift, the modulator and both
        // carrier sets match at every stage.
        for (std::size_t stage = 0; stage < 2; ++stage)
        {
            expectCoefficients (bank->modulatorFilters[stage].section (i), expected);
            expectCoefficients (bank->carrierLeftFilters[stage].section (i), expected);
            expectCoefficients (bank->carrierRightFilters[stage].section (i), expected);
        }
    }
}

TEST (VocoderBankLayout, FormantShiftMovesCarrierBandsAndCapsThemBelowNyquist)
{
    // At 32 kHz the Nyquist frequency is 16 kHz, and the expected carrier cap of 14.4 kHz is 90 %
    // of it.
    const double rate = 32000.0;
    auto bank = makeBank (32, rate);
    // As the expectations below show, a shift of 12 doubles every carrier centre and leaves the
    // modulator filters alone.
    bank->setFormant (12.0f);

    for (std::size_t i = 0; i < 32; ++i)
    {
        SCOPED_TRACE (i);
        const double centre = bank->centreFrequencies[i];
        // For example, the top band at 9000 Hz asks for 18000 Hz and is held at 14400 Hz.
        const double carrierFrequency = std::min (2.0 * centre, 14400.0);
        expectCoefficients (bank->modulatorFilters[1].section (i), cookbookBandPass (centre, bank->q, rate));
        expectCoefficients (bank->carrierLeftFilters[0].section (i), cookbookBandPass (carrierFrequency, bank->q, rate));
        expectCoefficients (bank->carrierRightFilters[1].section (i), cookbookBandPass (carrierFrequency, bank->q, rate));
    }

    // The top band asks for 18 kHz: carrier capped at 14.4 kHz, modulator stays at 9 kHz.
    expectCoefficients (bank->carrierLeftFilters[0].section (31), cookbookBandPass (14400.0, bank->q, rate));
    expectCoefficients (bank->modulatorFilters[0].section (31), cookbookBandPass (9000.0, bank->q, rate));
}

TEST (VocoderBankLayout, FormantChangeKeepsStatesAndSameValueDoesNothing)
{
    auto bank = makeBank (8);
    // 100 samples of signal so that the filter states and envelopes are non-zero before the shift.
    for (int i = 0; i < 100; ++i)
        bank->processSample (busyModulator (i), carrier (i), carrier (i));

    const Biquad before = bank->carrierLeftFilters[0].section (2);
    bank->setFormant (-7.0f);
    const Biquad after = bank->carrierLeftFilters[0].section (2);
    // The coefficients change while z1 and z2 survive, so a formant change retunes the filters
    // without resetting them, and the envelopes are kept too.
    EXPECT_NE (after.a1, before.a1);
    EXPECT_EQ (after.z1, before.z1);
    EXPECT_EQ (after.z2, before.z2);
    EXPECT_NE (bank->envelopes[2], 0.0f);

    // A sentinel coefficient: a repeated identical formant must not recompute, so the sentinel
    // survives.
    bank->carrierLeftFilters[0].b0[2] = 42.0;
    bank->setFormant (-7.0f);
    EXPECT_EQ (bank->carrierLeftFilters[0].b0[2], 42.0);
}

TEST (VocoderBankLayout, SetBandCountClearsEveryBand)
{
    auto bank = makeBank (32);
    for (int i = 0; i < 500; ++i)
        bank->processSample (busyModulator (i), carrier (i), carrier (i));

    // The clearing covers every band up to maxBands, not only the eight that stay in use.
    bank->setBandCount (8);
    for (std::size_t b = 0; b < VocoderBank::maxBands; ++b)
    {
        EXPECT_EQ (bank->envelopes[b], 0.0f);
        for (const auto* cascade : { &bank->modulatorFilters, &bank->carrierLeftFilters, &bank->carrierRightFilters })
            for (const auto& stage : *cascade)
            {
                EXPECT_EQ (stage.z1[b], 0.0);
                EXPECT_EQ (stage.z2[b], 0.0);
            }
    }
}

//==============================================================================
// Clarity

TEST (VocoderBankClarity, CoefficientsFollowTheEnvelopeTimes)
{
    struct Case { float clarity; double attackMs, releaseMs; float noiseAmount; };
    // Attack is 8 - 7c ms, release is 90 - 72c ms and the noise amount is 0.15 + 0.85c. For
    // example, c = 0.5 gives 4.5 ms, 54 ms and 0.575.
    const Case cases[] {
        { 0.0f, 8.0, 90.0, 0.15f },
        { 0.5f, 4.5, 54.0, 0.575f },
        { 1.0f, 1.0, 18.0, 1.0f },
    };

    // One-pole smoothing coefficient for a time in ms. For 8 ms at 48 kHz, that is 384 samples,
    // giving 1 - exp(-1/384), about 0.0026.
    auto coefficient = [] (double ms) { return 1.0 - std::exp (-1000.0 / (ms * testRate)); };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.clarity);
        auto bank = makeBank();
        bank->setClarity (c.clarity, false);

        EXPECT_EQ (bank->clarity, c.clarity);
        EXPECT_NEAR (bank->attackCoeff, coefficient (c.attackMs), 1.0e-6);
        EXPECT_NEAR (bank->releaseCoeff, coefficient (c.releaseMs), 1.0e-6);
        // The sibilance follower uses fixed times of 0.5 ms and 10 ms whatever the clarity.
        EXPECT_NEAR (bank->sibilanceAttackCoeff, coefficient (0.5), 1.0e-6);
        EXPECT_NEAR (bank->sibilanceReleaseCoeff, coefficient (10.0), 1.0e-6);
        EXPECT_FLOAT_EQ (bank->noiseAmount, c.noiseAmount);
    }
}

TEST (VocoderBankClarity, UnchangedValueRecomputesOnlyWhenForced)
{
    auto bank = makeBank();
    bank->setClarity (0.25f, false);
    const float attack = bank->attackCoeff;

    // The sentinel shows whether the next call recomputed anything.
    bank->attackCoeff = -1.0f;
    bank->setClarity (0.25f, false);
    EXPECT_EQ (bank->attackCoeff, -1.0f);

    // force = true recomputes even though the clarity value is unchanged.
    bank->setClarity (0.25f, true);
    EXPECT_EQ (bank->attackCoeff, attack);
}

//==============================================================================
// Band-count crossfade

TEST (VocoderBankCrossfade, RequestBeforePrepareIsAppliedByPrepare)
{
    // Constructed on the stack and never prepared, so the band-count request is applied
    // immediately.
    VocoderBank bank;
    bank.requestBandCount (8);
    EXPECT_EQ (bank.numBands, 8);
    // -1 marks that no band-count change is pending.
    EXPECT_EQ (bank.pendingBandCount, -1);

    // prepare builds Q and the centres for the count already requested.
    bank.prepare (testRate);
    EXPECT_TRUE (bank.prepared);
    EXPECT_NEAR (bank.q, 1.4363, 1.0e-4);
    EXPECT_NEAR (bank.centreFrequencies[7], 9000.0, 1.0e-9);
}

TEST (VocoderBankCrossfade, RequestingTheCurrentCountWhenSteadyDoesNothing)
{
    auto bank = makeBank (16);
    // When steady at full fade, a request for the current count starts no crossfade.
    bank->requestBandCount (16);
    EXPECT_EQ (bank->pendingBandCount, -1);
    EXPECT_EQ (bank->fade, 1.0f);
}

TEST (VocoderBankCrossfade, FadesOutSwitchesOnOneSilentSampleAndFadesIn)
{
    auto bank = makeBank (16);
    int i = 0;
    // 0.2 s of warm-up lifts the sibilance envelope above 0.003, so the noise outputs are non-zero
    // too.
    for (; i < 9600; ++i)
        bank->processSample (busyModulator (i), carrier (i), carrier (i));

    ASSERT_FALSE (anySilent (bank->processSample (busyModulator (i), carrier (i), carrier (i))));
    ++i;
    ASSERT_GT (bank->sibilanceEnvelope, 0.003f);
    bank->requestBandCount (8);
    EXPECT_EQ (bank->pendingBandCount, 8);

    // Fade out: 6 ms is 288 samples at 48 kHz.
    int fadeOutSamples = 0;
    BankOutput output;
    float previousFade = bank->fade;
    // Runs until the count actually switches; the 1000-sample guard stops a runaway loop.
    while (bank->numBands == 16 && fadeOutSamples < 1000)
    {
        output = bank->processSample (busyModulator (i), carrier (i), carrier (i));
        ++i;
        ++fadeOutSamples;
        // Only samples before the switch must be non-zero and show a strictly falling fade.
        if (bank->numBands == 16)
        {
            ASSERT_FALSE (anySilent (output)) << fadeOutSamples;
            ASSERT_LT (bank->fade, previousFade);
            previousFade = bank->fade;
        }
    }

    // 6 ms at 48 kHz is 288 samples, with ±1 allowed for where the switch lands.
    EXPECT_NEAR (fadeOutSamples, 288, 1);
    // The switch sample itself is exactly silent on all four outputs, with the fade at 0 and
    // nothing pending.
    EXPECT_TRUE (isSilent (output));
    EXPECT_EQ (bank->fade, 0.0f);
    EXPECT_EQ (bank->pendingBandCount, -1);

    // The new bands start from cleared envelopes: one attack step from zero at most.
    for (std::size_t b = 0; b < 8; ++b)
        EXPECT_LE (bank->envelopes[b], bank->attackCoeff * 0.7f) << b;
    // Bands beyond the new count stay fully cleared.
    for (std::size_t b = 8; b < 32; ++b)
        EXPECT_EQ (bank->envelopes[b], 0.0f) << b;

    // Fade in over another 6 ms, never silent again.
    int fadeInSamples = 0;
    while (bank->fade < 1.0f && fadeInSamples < 1000)
    {
        ASSERT_FALSE (anySilent (bank->processSample (busyModulator (i), carrier (i), carrier (i))));
        ++i;
        ++fadeInSamples;
    }
    // The fade-in uses the same 288-sample ramp.
    EXPECT_NEAR (fadeInSamples, 288, 1);
    EXPECT_EQ (bank->numBands, 8);
}

TEST (VocoderBankCrossfade, RequestBackToCurrentCountReversesWithoutSwitching)
{
    auto bank = makeBank (16);
    int i = 0;
    for (; i < 4800; ++i)
        bank->processSample (busyModulator (i), carrier (i), carrier (i));

    bank->requestBandCount (32);
    for (int n = 0; n < 100; ++n, ++i)
        bank->processSample (busyModulator (i), carrier (i), carrier (i));
    const float lowest = bank->fade;
    // The fade is linear: after 100 of 288 steps it stands at 1 - 100/288, about 0.653.
    EXPECT_NEAR (lowest, 1.0f - 100.0f / 288.0f, 1.0e-4f);

    // Asking for the current count mid-fade cancels the pending change instead of queuing it.
    bank->requestBandCount (16);
    EXPECT_EQ (bank->pendingBandCount, -1);

    int climb = 0;
    while (bank->fade < 1.0f && climb < 1000)
    {
        ASSERT_FALSE (anySilent (bank->processSample (busyModulator (i), carrier (i), carrier (i))));
        ++i;
        ++climb;
    }
    // The climb back takes the same 100 steps, so the ramp slope is identical in both directions.
    EXPECT_NEAR (climb, 100, 1);
    EXPECT_EQ (bank->numBands, 16);
    // No switch happened: the envelopes were never cleared.
    EXPECT_GT (*std::max_element (bank->envelopes.begin(), bank->envelopes.begin() + 16), 0.05f);
}

TEST (VocoderBankCrossfade, NewerRequestReplacesPendingOne)
{
    auto bank = makeBank (16);
    // 50 samples into the fade-out toward 8 bands, the fade is near 1 - 50/288.
    bank->requestBandCount (8);
    for (int i = 0; i < 50; ++i)
        bank->processSample (0.0f, 0.0f, 0.0f);

    // The newer target overwrites the pending one without restarting the fade.
    bank->requestBandCount (32);
    EXPECT_EQ (bank->pendingBandCount, 32);
    // 400 samples cover the remaining ramp of about 238 samples, so the switch lands on 32 bands.
    for (int i = 0; i < 400; ++i)
        bank->processSample (0.0f, 0.0f, 0.0f);
    EXPECT_EQ (bank->numBands, 32);
}

//==============================================================================
// Sibilance noise

TEST (VocoderBankNoise, StaysExactlyZeroBelowTheSibilanceThreshold)
{
    struct Case { const char* name; double frequency, amplitude; };
    // The cases are silence, a 7 kHz tone too quiet to pass the threshold, and a louder 500 Hz
    // tone mostly rejected by the 5.5 kHz high-pass.
    const Case cases[] {
        { "silence", 7000.0, 0.0 },
        { "quiet 7 kHz", 7000.0, 0.002 },
        { "moderate 500 Hz", 500.0, 0.05 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto bank = makeBank();
        for (int i = 0; i < 48000; ++i)
        {
            const auto o = bank->processSample (sine (c.frequency, i, c.amplitude), carrier (i), carrier (i));
            // The gate must give exact zeros on every sample, not merely small values.
            ASSERT_EQ (o.noiseLeft, 0.0f) << i;
            ASSERT_EQ (o.noiseRight, 0.0f) << i;
        }
        EXPECT_LE (bank->sibilanceEnvelope, 0.003f);
    }
}

TEST (VocoderBankNoise, SibilantModulatorOpensTheNoise)
{
    auto bank = makeBank();
    float peak = 0.0f;
    // 0.1 s of a 7 kHz tone with no carrier: the noise path opens even when the carrier is silent.
    for (int i = 0; i < 4800; ++i)
        peak = std::max (peak, std::abs (bank->processSample (sine (7000.0, i, 0.3), 0.0f, 0.0f).noiseLeft));
    EXPECT_GT (peak, 0.01f);
}

TEST (VocoderBankNoise, GeneratorFollowsDrand48FromSeed1234)
{
    // By hand: 1234 * 0x5DEECE66D + 11 mod 2^48, twice.
    EXPECT_EQ (referenceNext (1234), 0x1C4C91EEB975ull);
    EXPECT_EQ (referenceNext (0x1C4C91EEB975ull), 0x03E60B2014DCull);

    auto bank = makeBank();
    // The seed is already in place after construction and prepare.
    EXPECT_EQ (bank->noiseState, 1234u);

    // Two draws per sample: left, then right.
    std::uint64_t expected = 1234;
    for (int i = 0; i < 100; ++i)
    {
        bank->processSample (0.0f, 0.0f, 0.0f);
        // Two generator steps per sample even on silent input, so the generator advances whether
        // or not the gate is open.
        expected = referenceNext (referenceNext (expected));
        ASSERT_EQ (bank->noiseState, expected) << i;
    }

    // prepare never reseeds.
    bank->prepare (44100.0);
    EXPECT_EQ (bank->noiseState, expected);
}

TEST (VocoderBankNoise, FirstNoiseSampleIsFilteredDrawTimesSibilanceGain)
{
    auto bank = makeBank();
    // Written directly so the gate is open without any warm-up.
    bank->sibilanceEnvelope = 1.0f;   // held open; silent modulator lets it release one step

    const auto o = bank->processSample (0.0f, 0.0f, 0.0f);

    // One release step from 1.0 toward the silent modulator's zero level.
    const float envelope = 1.0f + (0.0f - 1.0f) * bank->sibilanceReleaseCoeff;
    // The amount above the 0.003 threshold, clipped at zero, scaled as the test expects.
    const float gain = std::max (envelope - 0.003f, 0.0f) * bank->noiseAmount * 2.5f * 1.0f;
    // From cleared state each section outputs b0 times its input.
    const double b0 = bank->noiseFilter.channels[0][0].b0;
    // The noise path has two sections starting from cleared state. Rounding to float between them
    // mirrors each section casting its output.
    auto firstOutput = [b0] (float x) { return static_cast<float> (b0 * static_cast<float> (b0 * x)); };

    // The first and second states after seed 1234 give the left and right draws.
    const float drawLeft = referenceNoise (0x1C4C91EEB975ull);
    const float drawRight = referenceNoise (0x03E60B2014DCull);
    // The top 32 bits of the first state, 0x1C4C91EE, equal 474780142, so the draw is about 2 ×
    // 0.2211 - 1 = -0.779.
    EXPECT_NEAR (drawLeft, 2.0f * 474780142.0f / 4294967296.0f - 1.0f, 1.0e-7f);
    EXPECT_EQ (o.noiseLeft, firstOutput (drawLeft) * gain);
    EXPECT_EQ (o.noiseRight, firstOutput (drawRight) * gain);
}

TEST (VocoderBankNoise, TwoInstancesProduceIdenticalNoise)
{
    // Band layout and a repeated prepare play no part in the noise.
    auto first = makeBank (16);
    // A different band count, a second prepare and no carrier for this instance must still give
    // bit-identical noise.
    auto second = makeBank (8);
    second->prepare (testRate);

    for (int i = 0; i < 4800; ++i)
    {
        const auto a = first->processSample (busyModulator (i), carrier (i), carrier (i));
        const auto b = second->processSample (busyModulator (i), 0.0f, 0.0f);
        ASSERT_EQ (a.noiseLeft, b.noiseLeft) << i;
        ASSERT_EQ (a.noiseRight, b.noiseRight) << i;
    }
    // A non-zero noise sample here shows the comparison above was not between zeros. The call also
    // advances the first bank by two steps.
    EXPECT_NE (first->processSample (busyModulator (4800), 0.0f, 0.0f).noiseLeft, 0.0f);
    // After that extra call, the first bank stands exactly two generator steps past the second.
    EXPECT_EQ (first->noiseState, referenceNext (referenceNext (second->noiseState)));
}

//==============================================================================
// Envelopes and published levels

TEST (VocoderBankLevels, SineAtABandCentreMakesThatBandLoudest)
{
    for (std::size_t target : { std::size_t { 0 }, std::size_t { 3 }, std::size_t { 5 }, std::size_t { 7 } })
    {
        SCOPED_TRACE (target);
        auto bank = makeBank (8);
        const double frequency = bank->centreFrequencies[target];
        // Half a second at 0.5 amplitude lets every envelope settle.
        for (int i = 0; i < 24000; ++i)
            bank->processSample (sine (frequency, i, 0.5), carrier (i), carrier (i));

        const auto loudest = std::max_element (bank->envelopes.begin(), bank->envelopes.begin() + 8);
        EXPECT_EQ (static_cast<std::size_t> (loudest - bank->envelopes.begin()), target);
    }
}

TEST (VocoderBankLevels, EnvelopeRisesWithAttackAndFallsWithRelease)
{
    auto bank = makeBank (8);
    // Clarity 1 selects the shortest attack and release, making the step sizes large enough to
    // check.
    bank->setClarity (1.0f, false);
    // Band 2 starts above its input level, so it must take the release branch.
    bank->envelopes[2] = 0.5f;

    // From cleared filters the first output of each section is b0 times its input.
    const float m = 0.8f;
    bank->processSample (m, 0.0f, 0.0f);

    // Both stages share band 0's coefficients, so the first output is b0 × b0 × m.
    const double b0 = bank->modulatorFilters[0].b0[0];
    const float level = std::abs (static_cast<float> (b0 * static_cast<float> (b0 * m)));
    // From zero, the envelope rises by exactly one attack step toward the rectified level.
    EXPECT_EQ (bank->envelopes[0], level * bank->attackCoeff);

    const float levelTwo = std::abs (static_cast<float> (bank->modulatorFilters[0].b0[2]
                                                         * static_cast<float> (bank->modulatorFilters[0].b0[2] * m)));
    ASSERT_LT (levelTwo, 0.5f);
    // Band 2 moves one release step from 0.5 toward its smaller input.
    EXPECT_EQ (bank->envelopes[2], 0.5f + (levelTwo - 0.5f) * bank->releaseCoeff);
}

TEST (VocoderBankLevels, PublishesOnlyTheBandsInUse)
{
    auto bank = makeBank (8);
    // A sentinel marks which entries get published.
    for (auto& level : bank->bandLevels)
        level.store (-1.0f);

    for (int i = 0; i < 4800; ++i)
        bank->processSample (busyModulator (i), carrier (i), carrier (i));
    // Publishes envelope × weight for each of the first numBands bands and stores the count.
    bank->updateBandLevels();

    EXPECT_EQ (bank->bandLevelCount.load(), 8);
    for (std::size_t b = 0; b < 8; ++b)
        EXPECT_EQ (bank->bandLevels[b].load(), bank->envelopes[b] * bank->bandWeights[b]) << b;
    for (std::size_t b = 8; b < 32; ++b)
        EXPECT_EQ (bank->bandLevels[b].load(), -1.0f) << b;

    // Fewer bands: entries above the count keep their older values.
    const float oldFifth = bank->bandLevels[5].load();
    // setBandCount clears the envelopes, so band 0 now publishes 0 while band 5, above the new
    // count, keeps its older value.
    bank->setBandCount (4);
    bank->updateBandLevels();
    EXPECT_EQ (bank->bandLevelCount.load(), 4);
    EXPECT_EQ (bank->bandLevels[0].load(), 0.0f);
    EXPECT_EQ (bank->bandLevels[5].load(), oldFifth);
}

TEST (VocoderBankLevels, OutputIsSilentWithoutCarrier)
{
    auto bank = makeBank();
    for (int i = 0; i < 4800; ++i)
    {
        // With a zero carrier, the band outputs are exactly zero despite a busy modulator; the
        // noise outputs are not checked here.
        const auto o = bank->processSample (busyModulator (i), 0.0f, 0.0f);
        ASSERT_EQ (o.left, 0.0f);
        ASSERT_EQ (o.right, 0.0f);
    }
}
