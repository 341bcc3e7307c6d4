#include "engine/vocalchain/FdnReverb.h"
#include "engine/vocalchain/ShimmerShifter.h"
#include "tests/dsp/ShimmerTestSupport.h"
#include "tests/dsp/VocalChainTestHelpers.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

// ---------------------------------------------------------------- FdnReverb sizing

struct ReverbSizes
{
    double sampleRate;
    std::array<int, 4> diffuserDelay;
    std::array<int, 4> diffuserRing;
    std::array<int, 8> lineLength;
    std::array<int, 8> lineRing;
    int predelayRing;
    float predelaySamples;
};

class FdnReverbSizing : public ::testing::TestWithParam<ReverbSizes> {};

TEST_P (FdnReverbSizing, LengthsScaleWithTheRate)
{
    const auto& c = GetParam();
    FdnReverb reverb;
    reverb.prepare (c.sampleRate);

    for (size_t k = 0; k < 4; ++k)
    {
        EXPECT_EQ (reverb.diffusers[k].delay, c.diffuserDelay[k]) << "diffuser " << k;
        EXPECT_EQ (static_cast<int> (reverb.diffusers[k].ring.buffer.size()), c.diffuserRing[k]) << "diffuser " << k;
        EXPECT_FLOAT_EQ (reverb.diffusers[k].gain, 0.6f);
    }
    for (size_t i = 0; i < 8; ++i)
    {
        EXPECT_EQ (reverb.lineLength[i], c.lineLength[i]) << "line " << i;
        EXPECT_EQ (reverb.lineMask[i] + 1, c.lineRing[i]) << "line " << i;
    }
    // The lines share one ring of eight-sample frames, as long as the longest.
    EXPECT_EQ (static_cast<int> (reverb.lines.size()), c.lineRing[7] * 8);
    EXPECT_EQ (static_cast<int> (reverb.predelay.buffer.size()), c.predelayRing);
    EXPECT_FLOAT_EQ (reverb.predelaySamples, c.predelaySamples);
}

// Hand-computed: lround(base * rate / 48000); rings are the next power of two
// of delay + 6 (diffusers), lineLength + 68 (lines), trunc(0.2 * rate) + 4.
INSTANTIATE_TEST_SUITE_P (Rates, FdnReverbSizing,
    ::testing::Values (
        ReverbSizes { 48000.0, { 142, 107, 379, 277 }, { 256, 128, 512, 512 },
                      { 1117, 1307, 1523, 1789, 2053, 2297, 2593, 2927 },
                      { 2048, 2048, 2048, 2048, 4096, 4096, 4096, 4096 }, 16384, 1680.0f },
        ReverbSizes { 44100.0, { 130, 98, 348, 254 }, { 256, 128, 512, 512 },
                      { 1026, 1201, 1399, 1644, 1886, 2110, 2382, 2689 },
                      { 2048, 2048, 2048, 2048, 2048, 4096, 4096, 4096 }, 16384, 1543.5f },
        ReverbSizes { 96000.0, { 284, 214, 758, 554 }, { 512, 256, 1024, 1024 },
                      { 2234, 2614, 3046, 3578, 4106, 4594, 5186, 5854 },
                      { 4096, 4096, 4096, 4096, 8192, 8192, 8192, 8192 }, 32768, 3360.0f }));

TEST (FdnReverb, PrepareSetsModulationAndFilters)
{
    FdnReverb reverb;
    reverb.prepare (48000.0);
    for (size_t i = 0; i < 8; ++i)
    {
        EXPECT_DOUBLE_EQ (reverb.lfoPhase[i], 0.37 * static_cast<double> (i));
        EXPECT_DOUBLE_EQ (reverb.lfoRate[i], 0.25 + 0.07 * static_cast<double> (i));
        EXPECT_FLOAT_EQ (reverb.damping[i].coeff, static_cast<float> (1.0 - std::exp (-32672.563597333847 / 48000.0)));
    }
    EXPECT_FLOAT_EQ (reverb.outHighPassLeft.coeff, OnePole::coefficientFor (48000.0, 250.0));
    EXPECT_FLOAT_EQ (reverb.outHighPassRight.coeff, OnePole::coefficientFor (48000.0, 250.0));
    EXPECT_FLOAT_EQ (reverb.outLowPassLeft.coeff, OnePole::coefficientFor (48000.0, 9000.0));
    EXPECT_FLOAT_EQ (reverb.outLowPassRight.coeff, OnePole::coefficientFor (48000.0, 9000.0));
}

// ---------------------------------------------------------------- FdnReverb decay

TEST (FdnReverb, DefaultDecayGivesLineZeroItsGain)
{
    FdnReverb reverb;
    reverb.prepare (48000.0);   // prepare sets 2.8 s
    // 10^(-3 * 1117 / (2.8 * 48000)) = 10^(-0.0249330...) = 0.944206
    EXPECT_NEAR (reverb.lineGain[0], 0.944206, 2e-6);
}

class FdnReverbDecayTime : public ::testing::TestWithParam<double> {};

TEST_P (FdnReverbDecayTime, EveryLineFallsSixtyDecibelsInTheDecayTime)
{
    const double rate = GetParam();
    FdnReverb reverb;
    reverb.prepare (rate);
    for (float seconds : { 0.5f, 2.8f, 6.0f })
    {
        reverb.setDecay (seconds);
        for (size_t i = 0; i < 8; ++i)
        {
            // Passes through line i in `seconds`: seconds * rate / lineLength.
            const double passes = seconds * rate / reverb.lineLength[i];
            EXPECT_NEAR (std::pow (static_cast<double> (reverb.lineGain[i]), passes), 0.001, 1e-5)
                << seconds << " s, line " << i;
        }
    }
}

INSTANTIATE_TEST_SUITE_P (Rates, FdnReverbDecayTime, ::testing::Values (44100.0, 48000.0, 96000.0));

TEST (FdnReverb, DecayHasAFloorOfPointTwoSeconds)
{
    FdnReverb floorRef;
    floorRef.prepare (48000.0);
    floorRef.setDecay (0.2f);

    for (float seconds : { 0.1f, 0.0f, -1.0f })
    {
        FdnReverb reverb;
        reverb.prepare (48000.0);
        reverb.setDecay (seconds);
        for (size_t i = 0; i < 8; ++i)
        {
            EXPECT_EQ (reverb.lineGain[i], floorRef.lineGain[i]) << seconds << " s, line " << i;
            EXPECT_LT (reverb.lineGain[i], 1.0f);
        }
    }
    // 10^(-3 * 1117 / (0.2 * 48000)) = 10^(-0.3490625) = 0.447649
    EXPECT_NEAR (floorRef.lineGain[0], 0.447649, 2e-6);
}

// ---------------------------------------------------------------- FdnReverb impulse response

struct FirstSampleCase
{
    double sampleRate;
    int left;
    int right;
};

class FdnReverbImpulse : public ::testing::TestWithParam<FirstSampleCase> {};

TEST_P (FdnReverbImpulse, FirstNonZeroOutputs)
{
    const auto c = GetParam();
    FdnReverb reverb;
    reverb.prepare (c.sampleRate);

    int firstLeft = -1;
    int firstRight = -1;
    for (int n = 0; n < 8000; ++n)
    {
        float l = 0.0f;
        float r = 0.0f;
        reverb.process (n == 0 ? 1.0f : 0.0f, l, r);
        if (firstLeft < 0 && l != 0.0f)
            firstLeft = n;
        if (firstRight < 0 && r != 0.0f)
            firstRight = n;
    }
    EXPECT_EQ (firstLeft, c.left);
    EXPECT_EQ (firstRight, c.right);
}

// predelay - 1 + line length + 3, through line 0 (left) and line 1 (right);
// at 44.1 kHz the 1543.5-sample predelay reaches back 1542.5 samples, so its
// first half-weighted sample leaves after 1542.
INSTANTIATE_TEST_SUITE_P (Rates, FdnReverbImpulse,
                          ::testing::Values (FirstSampleCase { 48000.0, 2799, 2989 },
                                             FirstSampleCase { 44100.0, 1542 + 1026 + 3, 1542 + 1201 + 3 },
                                             FirstSampleCase { 96000.0, 3359 + 2234 + 3, 3359 + 2614 + 3 }));

TEST (FdnReverb, TailDecaysAndStaysFinite)
{
    FdnReverb reverb;
    reverb.prepare (48000.0);
    reverb.setDecay (0.5f);

    auto energyOver = [&reverb] (int samples, float input)
    {
        double e = 0.0;
        for (int n = 0; n < samples; ++n)
        {
            float l = 0.0f;
            float r = 0.0f;
            reverb.process (input * static_cast<float> ((n * 7919) % 13 - 6) / 6.0f, l, r);
            EXPECT_TRUE (std::isfinite (l) && std::isfinite (r));
            e += static_cast<double> (l) * l + static_cast<double> (r) * r;
        }
        return e;
    };

    const double loud = energyOver (24000, 1.0f);
    energyOver (24000, 0.0f);                       // 0.5 s: about -60 dB
    const double afterOneSecond = energyOver (24000, 0.0f);
    EXPECT_GT (loud, 0.0);
    EXPECT_LT (afterOneSecond, loud * 1e-9);        // 1 to 1.5 s later: far below -90 dB
}

TEST (FdnReverb, ResetSilencesTheTail)
{
    FdnReverb reverb;
    reverb.prepare (48000.0);
    for (int n = 0; n < 5000; ++n)
    {
        float l = 0.0f;
        float r = 0.0f;
        reverb.process (n % 100 == 0 ? 1.0f : 0.0f, l, r);
    }
    reverb.reset();
    for (int n = 0; n < 10000; ++n)
    {
        float l = 1.0f;
        float r = 1.0f;
        reverb.process (0.0f, l, r);
        ASSERT_EQ (l, 0.0f) << n;
        ASSERT_EQ (r, 0.0f) << n;
    }
}

TEST (FdnReverb, LfoPhasesStayWrappedAndSurviveReset)
{
    FdnReverb reverb;
    reverb.prepare (48000.0);
    for (int n = 0; n < 48000 * 5; ++n)
    {
        float l = 0.0f;
        float r = 0.0f;
        reverb.process (0.0f, l, r);
    }
    const auto phases = reverb.lfoPhase;
    for (double p : phases)
    {
        EXPECT_GE (p, 0.0);
        EXPECT_LE (p, 6.2831854820251465);
    }
    // 0.74 Hz for 5 s: 3.7 turns, so line 7 has wrapped and sits at 0.7 of a turn past its start.
    EXPECT_NEAR (phases[7], std::fmod (0.37 * 7 + 3.7 * 6.2831854820251465, 6.2831854820251465), 1e-6);
    reverb.reset();
    EXPECT_EQ (reverb.lfoPhase, phases);
}

// ---------------------------------------------------------------- ShimmerShifter

TEST (ShimmerShifter, PrepareSizesGrainAndRing)
{
    ShimmerShifter s;
    EXPECT_EQ (s.grainLength, 2000.0f);
    s.prepare (48000.0);
    EXPECT_FLOAT_EQ (s.grainLength, 2160.0f);
    EXPECT_EQ (s.ring.buffer.size(), 8192u);     // trunc(4800) + 4 -> 8192
    EXPECT_FLOAT_EQ (s.highPass.coeff, OnePole::coefficientFor (48000.0, 700.0));
    EXPECT_FLOAT_EQ (s.lowPass.coeff, OnePole::coefficientFor (48000.0, 9000.0));
    EXPECT_EQ (s.phase, 0.0);

    s.prepare (96000.0);
    EXPECT_FLOAT_EQ (s.grainLength, 4320.0f);
    EXPECT_EQ (s.ring.buffer.size(), 16384u);
}

TEST (ShimmerShifter, GrainWindowsSumToOne)
{
    // With a constant signal in the ring every read returns that constant, so
    // the two grains half a period apart must sum to exactly the input.
    ShimmerShifter s;
    s.prepare (48000.0);
    for (int n = 0; n < 4000; ++n)
        s.ring.write (0.5f);
    for (double p = 0.0; p < 1.0; p += 0.0371)
    {
        double q = p + 0.5;
        if (q >= 1.0)
            q -= 1.0;
        EXPECT_NEAR (s.readGrain (p) + s.readGrain (q), 0.5f, 1e-6f) << p;
    }
    EXPECT_EQ (s.readGrain (0.0), 0.0f);
}

TEST (ShimmerShifter, GrainReadDelayRunsFromFullGrainToOneSample)
{
    ShimmerShifter s;
    s.prepare (48000.0);
    for (int n = 0; n < 5000; ++n)
        s.ring.write (static_cast<float> (n));   // newest sample is 4999
    // At phase 0.5 the window is 1 and the delay is 0.5 * 2160 + 1 = 1081:
    // the sample written 1080 samples before the newest one.
    EXPECT_FLOAT_EQ (s.readGrain (0.5), 4999.0f - 1080.0f);
}

class ShimmerOctave : public ::testing::TestWithParam<double> {};

TEST_P (ShimmerOctave, SteadySineComesOutAnOctaveUp)
{
    // Frequencies whose period fits a whole number of times into half a grain
    // (1080 samples), so both grains read the sine in phase.
    const double f = GetParam();
    const double rate = 48000.0;
    const auto out = vctest::shiftedSine (f, rate, 48000);

    const size_t begin = 12000;   // past the first grains and the filters' settling
    const size_t end = 36000;     // half a second: 2 Hz bins
    const double octave = vctest::toneAmplitude (out, begin, end, 2.0 * f, rate);
    EXPECT_GT (octave, 0.2);
    for (double other : { f, 1.5 * f, 3.0 * f, 4.0 * f })
        EXPECT_LT (vctest::toneAmplitude (out, begin, end, other, rate), octave * 0.05) << other << " Hz";
}

INSTANTIATE_TEST_SUITE_P (Frequencies, ShimmerOctave, ::testing::Values (400.0, 800.0, 2000.0));

TEST (ShimmerShifter, SilenceGivesExactSilence)
{
    ShimmerShifter s;
    s.prepare (48000.0);
    for (int n = 0; n < 10000; ++n)
        ASSERT_EQ (s.process (0.0f), 0.0f) << n;
}

TEST (ShimmerShifter, SilenceAfterSignalEmptiesTheRing)
{
    vctest::FlushDenormals ftz;   // as in the plug-in's block
    ShimmerShifter s;
    s.prepare (48000.0);
    const auto in = vctest::sine (500.0, 0.8, 48000.0, 4800);
    for (float x : in)
        s.process (x);

    // After grainLength + 2 samples no grain reads anything but zeros; the
    // band-limit filters then only ring out their own states.
    for (int n = 0; n < 2162; ++n)
        s.process (0.0f);
    float previous = std::abs (s.process (0.0f));
    for (int n = 0; n < 48000; ++n)
    {
        const float y = std::abs (s.process (0.0f));
        ASSERT_LE (y, previous * 1.0001f + 1e-30f) << n;   // monotonic ring-out, no new signal
        previous = y;
    }
    EXPECT_LT (previous, 1e-30f);

    // reset brings it back to exact silence.
    s.reset();
    for (int n = 0; n < 100; ++n)
        ASSERT_EQ (s.process (0.0f), 0.0f);
}
