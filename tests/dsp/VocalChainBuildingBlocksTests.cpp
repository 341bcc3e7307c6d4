/*
 * Tests the building blocks shared by the vocal chain. DelayRing is a power-of-two ring with a
 * mask, read by a delay where 1 is the newest sample, with linear interpolation and a whole-sample
 * tap. OnePole is a one-pole smoother with coefficient 1 - exp(-2π f / rate); its state is the
 * low-pass, and its high-pass is the input minus that. StereoBiquad builds cookbook high-pass and
 * peaking designs in transposed form, with separate state per channel. The sine in chainmath is
 * checked against std::sin. Reference designs, magnitudes and decibel conversion come from the
 * vctest helpers.
 */
#include "engine/vocalchain/ChainMath.h"
#include "engine/vocalchain/DelayRing.h"
#include "engine/vocalchain/OnePole.h"
#include "engine/vocalchain/StereoBiquad.h"
#include "tests/dsp/VocalChainTestHelpers.h"

#include <gtest/gtest.h>

#include <cmath>

using vctest::Cookbook;

// ---------------------------------------------------------------- DelayRing

struct RingSizeCase
{
    // Length passed to prepare. It may be zero or negative.
    int wanted;
    // Expected buffer size: the smallest power of two at least `wanted`, and never below 1.
    int size;
};

class DelayRingSizing : public ::testing::TestWithParam<RingSizeCase> {};

TEST_P (DelayRingSizing, RoundsUpToPowerOfTwo)
{
    const auto c = GetParam();
    DelayRing ring;
    ring.prepare (c.wanted);
    EXPECT_EQ (static_cast<int> (ring.buffer.size()), c.size);
    EXPECT_EQ (ring.mask, c.size - 1);
    EXPECT_EQ (ring.writeIndex, 0);
}

// 1025 needs the next power, 2048. 105604 lies between 2^16 (65536) and 2^17, so it gets 131072.
INSTANTIATE_TEST_SUITE_P (Lengths, DelayRingSizing,
                          ::testing::Values (RingSizeCase { -3, 1 }, RingSizeCase { 0, 1 }, RingSizeCase { 1, 1 },
                                             RingSizeCase { 2, 2 }, RingSizeCase { 3, 4 }, RingSizeCase { 5, 8 },
                                             RingSizeCase { 1024, 1024 }, RingSizeCase { 1025, 2048 },
                                             RingSizeCase { 105604, 131072 }));

// A second prepare on a ring that has been written to must resize it and start writing from slot 0
// again.
TEST (DelayRing, PrepareResetsWriteIndexOfAUsedRing)
{
    DelayRing ring;
    ring.prepare (8);
    ring.write (1.0f);
    ring.write (2.0f);
    ring.prepare (16);
    EXPECT_EQ (ring.writeIndex, 0);
    EXPECT_EQ (ring.mask, 15);
}

TEST (DelayRing, DelayOfOneIsTheNewestSample)
{
    DelayRing ring;
    ring.prepare (8);
    for (float x : { 10.0f, 20.0f, 30.0f })
        ring.write (x);
    EXPECT_EQ (ring.read (1.0f), 30.0f);
    EXPECT_EQ (ring.read (2.0f), 20.0f);
    EXPECT_EQ (ring.read (3.0f), 10.0f);
    // Delay 4 reaches a slot never written since prepare, which reads as zero.
    EXPECT_EQ (ring.read (4.0f), 0.0f);
}

struct FractionalCase
{
    float delay;
    float expected;
};

class DelayRingFractional : public ::testing::TestWithParam<FractionalCase> {};

TEST_P (DelayRingFractional, InterpolatesLinearlyBetweenNeighbours)
{
    DelayRing ring;
    ring.prepare (16);
    for (float x : { 10.0f, 20.0f, 40.0f, 80.0f })   // 80 is the newest
        ring.write (x);
    EXPECT_FLOAT_EQ (ring.read (GetParam().delay), GetParam().expected);
}

// Delay d mixes the samples at floor(d) and floor(d) + 1 by the fraction. 1.25 gives 0.75·80 +
// 0.25·40 = 70.
INSTANTIATE_TEST_SUITE_P (Delays, DelayRingFractional,
                          ::testing::Values (FractionalCase { 1.25f, 70.0f },   // 3/4 of 80, 1/4 of 40
                                             FractionalCase { 1.5f, 60.0f },
                                             FractionalCase { 2.75f, 25.0f },   // 1/4 of 40, 3/4 of 20
                                             FractionalCase { 3.5f, 15.0f },
                                             FractionalCase { 4.5f, 5.0f }));   // half of 10, half of the empty slot

TEST (DelayRing, WrappedAndNegativePositionsReadTheRightSamples)
{
    DelayRing ring;
    ring.prepare (8);
    // Values 1..8 fill slots 0..7. Then 9 and 10 overwrite slots 0 and 1, and the write index is
    // 10 & 7 = 2.
    for (int n = 0; n < 10; ++n)   // values 1..10; writeIndex ends at 2
        ring.write (static_cast<float> (n + 1));
    ASSERT_EQ (ring.writeIndex, 2);

    EXPECT_EQ (ring.read (1.0f), 10.0f);
    EXPECT_EQ (ring.read (2.0f), 9.0f);
    EXPECT_EQ (ring.read (3.0f), 8.0f);          // position -1 wraps to 7
    EXPECT_FLOAT_EQ (ring.read (3.5f), 7.5f);    // positions -2 and -1
    // Position 2 - 8 = -6 wraps to slot 2, which still holds 3.
    EXPECT_EQ (ring.read (8.0f), 3.0f);          // the oldest sample still held
    EXPECT_FLOAT_EQ (ring.read (2.5f), 8.5f);    // straddles the wrap: positions -1 and 0
}

TEST (DelayRing, TapIsTheWholeSampleRead)
{
    DelayRing ring;
    ring.prepare (16);
    // With n² in 16 slots after 21 writes, tap(1) is 20² = 400 and tap(16) is the oldest value
    // kept, 5² = 25.
    for (int n = 0; n < 21; ++n)   // wraps once, so taps cross the end of the buffer
        ring.write (static_cast<float> (n * n));
    for (int delay = 1; delay <= 16; ++delay)
        EXPECT_EQ (ring.tap (delay), ring.read (static_cast<float> (delay))) << "delay " << delay;
    EXPECT_EQ (ring.tap (1), 400.0f);
    EXPECT_EQ (ring.tap (16), 25.0f);
}

TEST (DelayRing, ClearZeroesContentButKeepsSize)
{
    DelayRing ring;
    // A request for 5 rounds up to 8 slots, which clear must keep.
    ring.prepare (5);
    for (int n = 0; n < 7; ++n)
        ring.write (1.0f);
    ring.clear();
    EXPECT_EQ (ring.buffer.size(), 8u);
    EXPECT_EQ (ring.mask, 7);
    EXPECT_EQ (ring.writeIndex, 0);
    for (float x : ring.buffer)
        EXPECT_EQ (x, 0.0f);
}

// ---------------------------------------------------------------- OnePole

TEST (OnePole, DefaultsToCoefficientPointOneAndEmptyState)
{
    OnePole p;
    EXPECT_EQ (p.coeff, 0.1f);
    EXPECT_EQ (p.state, 0.0f);
}

struct CoefficientCase
{
    double sampleRate;
    double frequency;
};

class OnePoleCoefficient : public ::testing::TestWithParam<CoefficientCase> {};

TEST_P (OnePoleCoefficient, MatchesExponentialForm)
{
    const auto c = GetParam();
    OnePole p;
    p.setFrequency (c.sampleRate, c.frequency);
    const double expected = 1.0 - std::exp (-2.0 * vctest::pi * c.frequency / c.sampleRate);
    // Exact equality holds because the coefficient is computed in double and rounded once to
    // float, as done here.
    EXPECT_EQ (p.coeff, static_cast<float> (expected));
}

INSTANTIATE_TEST_SUITE_P (Corners, OnePoleCoefficient,
                          ::testing::Values (CoefficientCase { 48000.0, 20.0 }, CoefficientCase { 48000.0, 280.0 },
                                             CoefficientCase { 48000.0, 3200.0 }, CoefficientCase { 44100.0, 700.0 },
                                             CoefficientCase { 96000.0, 9000.0 }, CoefficientCase { 48000.0, 5200.0 }));

TEST (OnePole, KnownCoefficientValues)
{
    // 1 - exp(-2 pi 1000 / 48000) = 0.1226942...
    EXPECT_NEAR (OnePole::coefficientFor (48000.0, 1000.0), 0.1226942, 1e-7);
    EXPECT_NEAR (OnePole::coefficientFor (48000.0, 5200.0), 1.0 - std::exp (-32672.563597333847 / 48000.0), 1e-7);
}

TEST (OnePole, LowPassStepFollowsGeometricApproach)
{
    OnePole p;
    // Each step is state += 0.25·(x - state), giving 0.25, then 0.4375, then 0.578125, that is 1 -
    // 0.75^n.
    p.coeff = 0.25f;
    // After n steps of a unit step: 1 - 0.75^n.
    EXPECT_FLOAT_EQ (p.lowPass (1.0f), 0.25f);
    EXPECT_FLOAT_EQ (p.lowPass (1.0f), 0.4375f);
    EXPECT_FLOAT_EQ (p.lowPass (1.0f), 0.578125f);
    EXPECT_FLOAT_EQ (p.state, 0.578125f);
}

TEST (OnePole, HighPassIsInputMinusLowPass)
{
    OnePole p;
    p.coeff = 0.25f;
    // High-pass is input minus the updated low-pass: 1 - 0.25 = 0.75, then 1 - 0.4375 = 0.5625.
    EXPECT_FLOAT_EQ (p.highPass (1.0f), 0.75f);
    EXPECT_FLOAT_EQ (p.highPass (1.0f), 0.5625f);
    EXPECT_FLOAT_EQ (p.state, 0.4375f);   // the state is the low-pass
    // A constant input is removed entirely in the long run.
    float y = 1.0f;
    // The high-pass output falls as 0.75^n, so after about 200 steps it is far below 1e-6.
    for (int i = 0; i < 200; ++i)
        y = p.highPass (1.0f);
    EXPECT_NEAR (y, 0.0f, 1e-6f);
}

// ---------------------------------------------------------------- StereoBiquad

TEST (StereoBiquad, DefaultPassesThrough)
{
    StereoBiquad f;
    for (float x : { 1.0f, -0.5f, 0.25f, 0.0f })
    {
        EXPECT_EQ (f.process (0, x), x);
        EXPECT_EQ (f.process (1, -x), -x);
    }
}

// The tolerance is relative for coefficients larger than 1 and absolute below that. 2e-7 leaves
// room for one rounding to float.
void expectCoefficients (const StereoBiquad& f, const Cookbook& c)
{
    // The design is done in double and rounded once to float.
    const double tol = 2e-7;
    EXPECT_NEAR (f.b0, c.nb0(), tol * std::max (1.0, std::abs (c.nb0())));
    EXPECT_NEAR (f.b1, c.nb1(), tol * std::max (1.0, std::abs (c.nb1())));
    EXPECT_NEAR (f.b2, c.nb2(), tol * std::max (1.0, std::abs (c.nb2())));
    EXPECT_NEAR (f.a1, c.na1(), tol * std::max (1.0, std::abs (c.na1())));
    EXPECT_NEAR (f.a2, c.na2(), tol * std::max (1.0, std::abs (c.na2())));
}

struct HighPassCase
{
    double sampleRate, frequency, q;
};

class StereoBiquadHighPass : public ::testing::TestWithParam<HighPassCase> {};

TEST_P (StereoBiquadHighPass, MatchesCookbook)
{
    const auto c = GetParam();
    StereoBiquad f;
    f.setHighPass (c.sampleRate, c.frequency, c.q);
    expectCoefficients (f, vctest::cookbookHighPass (c.sampleRate, c.frequency, c.q));
}

INSTANTIATE_TEST_SUITE_P (Designs, StereoBiquadHighPass,
                          ::testing::Values (HighPassCase { 48000.0, 90.0, 0.707 }, HighPassCase { 44100.0, 90.0, 0.707 },
                                             HighPassCase { 96000.0, 90.0, 0.707 }, HighPassCase { 48000.0, 500.0, 0.707 },
                                             HighPassCase { 48000.0, 2000.0, 2.0 }));

struct PeakingCase
{
    double sampleRate, frequency, q, gainDb;
};

class StereoBiquadPeaking : public ::testing::TestWithParam<PeakingCase> {};

TEST_P (StereoBiquadPeaking, MatchesCookbook)
{
    const auto c = GetParam();
    StereoBiquad f;
    f.setPeaking (c.sampleRate, c.frequency, c.q, c.gainDb);
    expectCoefficients (f, vctest::cookbookPeaking (c.sampleRate, c.frequency, c.q, c.gainDb));
}

TEST_P (StereoBiquadPeaking, HasItsGainAtTheCentre)
{
    const auto c = GetParam();
    StereoBiquad f;
    f.setPeaking (c.sampleRate, c.frequency, c.q, c.gainDb);
    // The float coefficients are wrapped back into a Cookbook with a0 = 1, so the gain measured is
    // that of the filter actually run.
    const Cookbook rounded { f.b0, f.b1, f.b2, 1.0, f.a1, f.a2 };
    EXPECT_NEAR (vctest::toDb (rounded.magnitude (c.frequency, c.sampleRate)), c.gainDb, 1e-3);
}

INSTANTIATE_TEST_SUITE_P (Designs, StereoBiquadPeaking,
                          ::testing::Values (PeakingCase { 48000.0, 300.0, 0.9, -2.5 },
                                             PeakingCase { 48000.0, 3500.0, 0.8, 1.5 },
                                             PeakingCase { 44100.0, 300.0, 0.9, -2.5 },
                                             PeakingCase { 96000.0, 3500.0, 0.8, 1.5 },
                                             PeakingCase { 48000.0, 1000.0, 4.0, 12.0 }));

TEST (StereoBiquad, HighPassIsThreeDecibelsDownAtItsCorner)
{
    StereoBiquad f;
    // With Q = 1/√2, the corner sits at 20·log10(1/√2) ≈ -3.0103 dB. Gain is unity at Nyquist and
    // zero at DC.
    f.setHighPass (48000.0, 1000.0, 0.7071067811865476);
    const Cookbook rounded { f.b0, f.b1, f.b2, 1.0, f.a1, f.a2 };
    EXPECT_NEAR (vctest::toDb (rounded.magnitude (1000.0, 48000.0)), -3.0103, 1e-3);
    EXPECT_NEAR (rounded.magnitude (24000.0, 48000.0), 1.0, 1e-6);
    EXPECT_NEAR (rounded.magnitude (0.0, 48000.0), 0.0, 1e-6);
}

TEST (StereoBiquad, TransposedFormMatchesDirectFormImpulseResponse)
{
    const auto design = vctest::cookbookPeaking (48000.0, 1000.0, 0.7, 6.0);
    StereoBiquad f;
    f.setPeaking (48000.0, 1000.0, 0.7, 6.0);
    // ReferenceBiquad runs the same design in direct form. The impulse responses must agree to
    // 1e-6 over 200 samples.
    vctest::ReferenceBiquad ref { design };
    for (int n = 0; n < 200; ++n)
    {
        const float x = n == 0 ? 1.0f : 0.0f;
        EXPECT_NEAR (f.process (0, x), ref.process (x), 1e-6) << "sample " << n;
    }
}

TEST (StereoBiquad, ChannelsKeepSeparateState)
{
    StereoBiquad both;
    both.setHighPass (48000.0, 200.0, 0.707);
    // Copied before any processing, so both start with the same coefficients and empty state. Only
    // the left traffic differs, and the right outputs must match exactly.
    StereoBiquad rightOnly = both;

    for (int n = 0; n < 64; ++n)
    {
        const float x = n == 0 ? 1.0f : 0.0f;
        both.process (0, 0.7f * static_cast<float> (n % 5));   // unrelated left traffic
        EXPECT_EQ (both.process (1, x), rightOnly.process (1, x));
    }
}

TEST (StereoBiquad, ClearZeroesStateButKeepsCoefficients)
{
    StereoBiquad f;
    f.setHighPass (48000.0, 200.0, 0.707);
    const float b0 = f.b0;
    // Both channels are driven so that each state is non-zero before clear.
    f.process (0, 1.0f);
    f.process (1, -1.0f);
    f.clear();
    EXPECT_EQ (f.z1[0], 0.0f);
    EXPECT_EQ (f.z1[1], 0.0f);
    EXPECT_EQ (f.z2[0], 0.0f);
    EXPECT_EQ (f.z2[1], 0.0f);
    EXPECT_EQ (f.b0, b0);
    // With both states zero, a unit impulse returns just b0.
    EXPECT_EQ (f.process (0, 1.0f), b0);
}

// ---------------------------------------------------------------- chainmath::sine

// The LFOs' sine stands in for the library's: over the phases they reach
// (0..2*pi, plus the doubler's offset of 1) it must agree to a few 1e-16,
// including both sides of the quadrant folds.
TEST (ChainMath, SineAgreesWithTheLibraryOverTheLfoRange)
{
    double worst = 0.0;
    double worstAt = 0.0;
    const auto check = [&] (double x)
    {
        const double error = std::abs (chainmath::sine (x) - std::sin (x));
        if (error > worst)
        {
            worst = error;
            worstAt = x;
        }
    };
    // 400001 points from -1 to 7.5 cover the doubler's offset below zero and a full turn plus one
    // above it.
    for (int i = 0; i <= 400000; ++i)
        check (-1.0 + 8.5 * i / 400000.0);
    // π/2, π, 3π/2, 2π and 2π rounded to float, each probed just below, on and just above the
    // fold.
    for (double fold : { 1.5707963267948966, 3.141592653589793, 4.71238898038469, 6.283185307179586, 6.2831854820251465 })
        for (double offset : { -1e-9, 0.0, 1e-9 })
            check (fold + offset);
    // 4.5e-16 is about two double ulps near 1, where the ulp is about 2.2e-16.
    EXPECT_LE (worst, 4.5e-16) << "at " << worstAt;
}
