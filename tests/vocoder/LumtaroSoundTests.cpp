// What the vocoder sounds like, measured on its output: harmonics, unison
// spread, level relations, ramps, envelope speed, band layout, sibilance noise
// and the output ceiling.
#include "LumtaroTestSupport.h"

#include <gtest/gtest.h>

#include <random>

using namespace lumtaro_test;
using Variant = LumtaroProcessor::Variant;

namespace
{
    constexpr double rate = 48000.0;
    constexpr int latency = 48; // the limiter's one millisecond at 48 kHz
    const float squareGain = std::pow (10.0f, -4.8f / 20.0f);

    // The carrier alone at full width and unity level: the output is the
    // synthesiser, delayed by the limiter.
    Session soloCarrier()
    {
        Session s (Variant::instrument);
        s.set ("carrierSolo", 1.0f).set ("width", 1.0f).set ("level", 0.0f);
        return s;
    }

    // Centre of band i of an n-band layout: logarithmically even from 120 Hz to 9 kHz.
    double bandCentre (int i, int n) { return 120.0 * std::pow (75.0, static_cast<double> (i) / (n - 1)); }
}

//==============================================================================
// Carrier and PWM: each waveform's harmonic series, at its documented level.

TEST (LumtaroSound, CarrierWaveformsHaveTheirHarmonicSeries)
{
    // Amplitude of harmonic n of a unit waveform: a saw 2t-1 has 2/(pi n) on
    // every harmonic; a +-1 pulse of width w has 4/(pi n) |sin(pi n w)|, so a
    // half-width square has odd harmonics only and a quarter-width pulse loses
    // every fourth.
    const auto sawSeries = [] (int n, float) { return 2.0 / (M_PI * n); };
    const auto pulseSeries = [] (int n, float w) { return 4.0 / (M_PI * n) * std::abs (std::sin (M_PI * n * w)); };

    const struct
    {
        const char* what;
        float carrier, pwm, gain;
        double (*series) (int, float);
    } cases[] = {
        { "saw", 0, 0.5f, 1.0f, +sawSeries },
        { "saw ignores the pulse width", 0, 0.2f, 1.0f, +sawSeries },
        { "square", 2, 0.5f, squareGain, +pulseSeries },
        { "quarter pulse", 2, 0.25f, squareGain, +pulseSeries },
        { "narrow pulse", 2, 0.1f, squareGain, +pulseSeries },
        { "wide pulse", 2, 0.8f, squareGain, +pulseSeries },
    };

    const int note = 45; // 110 Hz: low enough that eight harmonics are far from Nyquist
    for (const auto& c : cases)
    {
        auto s = soloCarrier();
        s.set ("carrier", c.carrier).set ("pwm", c.pwm).prepare().noteOn (0, note);
        const auto out = s.run (ms (1200));

        // One voice at full velocity, one centred pair, half scale.
        const double f = noteHz (note) * leftDetune;
        const double fundamental = 0.5 * c.gain * c.series (1, c.pwm);

        // Every waveform, whatever its width, is centred on zero: 100 whole periods.
        const auto periods = static_cast<size_t> (std::lround (100.0 * rate / f));
        double sum = 0.0;
        for (size_t i = static_cast<size_t> (ms (150)); i < static_cast<size_t> (ms (150)) + periods; ++i)
            sum += out.left[i];
        EXPECT_NEAR (sum / static_cast<double> (periods), 0.0, 0.002) << c.what << ": offset";
        for (int n = 1; n <= 8; ++n)
        {
            const double expected = 0.5 * c.gain * c.series (n, c.pwm);
            const double measured = amplitudeAt (out.left, static_cast<size_t> (ms (150)), 48000, n * f);
            EXPECT_NEAR (measured, expected, 0.02 * fundamental + 0.02 * expected) << c.what << ", harmonic " << n;
        }
    }
}

TEST (LumtaroSound, HighNotesStayBandLimited)
{
    // A high note's harmonics run past Nyquist; what folds back lands between
    // the harmonics. The corrected edges keep those aliases well down.
    const int note = 96;
    const size_t n = 16384;
    for (const float carrier : { 0.0f, 2.0f })
    {
        auto s = soloCarrier();
        s.set ("carrier", carrier).prepare().noteOn (0, note);
        const auto out = s.run (ms (100) + static_cast<int> (n));

        const auto bins = spectrum (out.left, static_cast<size_t> (ms (100)), n);
        const double f = noteHz (note) * leftDetune, binHz = rate / static_cast<double> (n);
        double harmonic = 0.0, alias = 0.0;
        for (size_t k = 1; k < n / 2; ++k)
        {
            const double hz = static_cast<double> (k) * binHz;
            const double fromHarmonic = std::abs (hz / f - std::round (hz / f)) * f;
            (fromHarmonic < 4.0 * binHz ? harmonic : alias) += std::norm (bins[k]);
        }
        // Uncorrected edges leave the aliases about 12 dB down.
        EXPECT_LT (toDb (std::sqrt (alias / harmonic)), -24.0) << (carrier == 0.0f ? "saw" : "square");
    }
}

//==============================================================================
// Unison and Voices: detuned pairs with the documented detune, gains, pans and
// normalisation, each pair's oscillator A on the left and B on the right.

TEST (LumtaroSound, UnisonPairsAreDetunedPannedAndNormalised)
{
    const struct
    {
        const char* what;
        float carrier, unison, voices;
        int pairs;
        double cents, spread;
        bool quieterOuterPairs;
    } cases[] = {
        { "saw, unison off", 0, 0, 5, 1, 12, 0.8, false },
        { "saw, two pairs", 0, 1, 2, 2, 12, 0.8, false },
        { "saw, three pairs", 0, 1, 3, 3, 12, 0.8, false },
        { "square, three pairs", 2, 1, 3, 3, 12, 0.8, false },
        { "super saw, seven pairs whatever unison says", 1, 0, 2, 7, 22, 0.9, true },
    };

    const int note = 93; // 1760 Hz: the super saw's pairs lie 7.5 Hz apart
    const size_t start = static_cast<size_t> (ms (100)), length = 2 * 48000;

    for (const auto& c : cases)
    {
        auto s = soloCarrier();
        s.set ("carrier", c.carrier).set ("unison", c.unison).set ("voices", c.voices).prepare().noteOn (0, note);
        const auto out = s.run (static_cast<int> (start + length));

        const double waveformFundamental = c.carrier == 2 ? squareGain * 4.0 / M_PI : 2.0 / M_PI;
        std::vector<double> d (static_cast<size_t> (c.pairs)), gains (d.size());
        double sumOfSquares = 0.0;
        for (size_t k = 0; k < d.size(); ++k)
        {
            d[k] = c.pairs == 1 ? 0.0 : -1.0 + 2.0 * static_cast<double> (k) / (c.pairs - 1);
            gains[k] = c.quieterOuterPairs ? 1.0 - 0.35 * std::abs (d[k]) : 1.0;
            sumOfSquares += gains[k] * gains[k];
        }

        double totalLeft = 0.0;
        for (size_t k = 0; k < d.size(); ++k)
        {
            const double f = noteHz (note) * std::pow (2.0, d[k] * c.cents / 1200.0);
            const double angle = (d[k] * c.spread + 1.0) * M_PI * 0.25;
            const double common = 0.5 * waveformFundamental * gains[k] / std::sqrt (sumOfSquares);
            const double left = common * std::cos (angle) * std::sqrt (2.0);
            const double right = common * std::sin (angle) * std::sqrt (2.0);

            EXPECT_NEAR (amplitudeAt (out.left, start, length, f * leftDetune), left, 0.03 * left + 0.002)
                << c.what << ", pair " << k << " left";
            EXPECT_NEAR (amplitudeAt (out.right, start, length, f * rightDetune), right, 0.03 * right + 0.002)
                << c.what << ", pair " << k << " right";
            totalLeft += left;
        }

        // Normalised by the pairs' power: a seven-pair voice is not seven times louder.
        EXPECT_LT (totalLeft, 0.5 * waveformFundamental * std::sqrt (static_cast<double> (c.pairs)) * 1.05) << c.what;
    }
}

TEST (LumtaroSound, ASinglePairBeatsAtFivePointOneHertzAtA6)
{
    // Oscillator A runs 0.145 % flat and B 0.145 % sharp: left and right differ
    // by 0.29 % of the note, which a listener hears as a slow beat in mono.
    auto s = soloCarrier();
    s.prepare().noteOn (0, 93);
    const auto out = s.run (ms (2100));

    const size_t start = static_cast<size_t> (ms (100)), length = 96000;
    const double left = strongestFrequency (out.left, start, length, 1740.0, 1780.0);
    const double right = strongestFrequency (out.right, start, length, 1740.0, 1780.0);
    EXPECT_NEAR (left, 1760.0 * leftDetune, 0.05);
    EXPECT_NEAR (right, 1760.0 * rightDetune, 0.05);
    EXPECT_NEAR (right - left, 1760.0 * (rightDetune - leftDetune), 0.1);

    // The mono sum swells and fades at that rate: compare its level at a
    // crest of the beat with the level half a beat later.
    std::vector<float> mono (out.left.size());
    for (size_t i = 0; i < mono.size(); ++i)
        mono[i] = 0.5f * (out.left[i] + out.right[i]);
    const double beat = 1760.0 * (rightDetune - leftDetune);
    const auto halfBeat = static_cast<size_t> (rate / beat / 2.0);
    const size_t window = 960;
    size_t loudest = start;
    double loudestLevel = 0.0;
    for (size_t i = start; i < start + 2 * halfBeat; i += 96)
        if (const double l = rms (mono, i, window); l > loudestLevel)
        {
            loudestLevel = l;
            loudest = i;
        }
    EXPECT_LT (rms (mono, loudest + halfBeat, window), 0.5 * loudestLevel);
    EXPECT_GT (rms (mono, loudest + 2 * halfBeat, window), 0.9 * loudestLevel);
}

//==============================================================================
// Level, Mix and Width: exact relations between outputs.

TEST (LumtaroSound, LevelStepsAreExactDecibels)
{
    auto render = [] (float db)
    {
        auto s = soloCarrier();
        s.set ("level", db).prepare().noteOn (0, 57, 20);
        return s.run (ms (300));
    };

    const auto reference = render (0.0f);
    const double referenceLevel = rms (reference.left, 4800, 9600);
    ASSERT_GT (referenceLevel, 0.03);

    for (const float db : { -24.0f, -12.0f, -6.5f, -0.1f, 6.0f, 12.0f })
    {
        const auto out = render (db);
        EXPECT_NEAR (toDb (rms (out.left, 4800, 9600) / referenceLevel), db, 0.01) << db << " dB left";
        EXPECT_NEAR (toDb (rms (out.right, 4800, 9600) / rms (reference.right, 4800, 9600)), db, 0.01) << db << " dB right";
        // From the first sample on: no ramp follows a prepare.
        EXPECT_NEAR (toDb (rms (out.left, latency, 240) / rms (reference.left, latency, 240)), db, 0.01) << db << " dB at the start";
    }
}

TEST (LumtaroSound, MixBlendsVocodedAndDryInProportion)
{
    auto render = [] (float mix)
    {
        Session s (Variant::effect);
        s.set ("mix", mix).set ("level", -6.0f);
        s.modulator = [] (int i) { return sine (i, 300.0, rate, 0.3f) + sine (i, 2300.0, rate, 0.1f); };
        s.prepare().noteOn (0, 48).noteOn (0, 55);
        return s.run (ms (200));
    };

    const auto wet = render (1.0f), dry = render (0.0f);
    ASSERT_GT (rms (wet.left, 4800, 4800), 0.01);
    ASSERT_GT (rms (dry.left, 4800, 4800), 0.01);

    // Dry is the mono modulator on both sides.
    for (size_t i = 0; i < dry.left.size(); ++i)
        ASSERT_EQ (dry.left[i], dry.right[i]) << i;

    for (const float mix : { 0.25f, 0.5f, 0.8f })
    {
        const auto out = render (mix);
        for (size_t i = 0; i < out.left.size(); ++i)
        {
            ASSERT_NEAR (out.left[i], mix * wet.left[i] + (1.0f - mix) * dry.left[i], 2.0e-5f) << "mix " << mix << " at " << i;
            ASSERT_NEAR (out.right[i], mix * wet.right[i] + (1.0f - mix) * dry.right[i], 2.0e-5f) << "mix " << mix << " at " << i;
        }
    }
}

TEST (LumtaroSound, WidthScalesTheSideAndKeepsTheMid)
{
    auto render = [] (float width)
    {
        auto s = soloCarrier();
        s.set ("width", width).set ("level", -12.0f).set ("carrier", 1.0f).prepare().noteOn (0, 60).noteOn (0, 67);
        return s.run (ms (200));
    };

    const auto full = render (1.0f);
    double fullSide = 0.0;
    for (size_t i = 0; i < full.left.size(); ++i)
        fullSide = std::max (fullSide, std::abs (static_cast<double> (full.left[i]) - full.right[i]));
    ASSERT_GT (fullSide, 0.05);

    for (const float width : { 0.0f, 0.35f, 0.7f })
    {
        const auto out = render (width);
        for (size_t i = 0; i < out.left.size(); ++i)
        {
            ASSERT_NEAR (out.left[i] + out.right[i], full.left[i] + full.right[i], 2.0e-6f) << width << " at " << i;
            ASSERT_NEAR (out.left[i] - out.right[i], width * (full.left[i] - full.right[i]), 2.0e-6f) << width << " at " << i;
        }
    }
}

TEST (LumtaroSound, CarrierSoloIsTheCarrierWhateverTheModulatorAndMix)
{
    auto render = [] (bool withModulator, float mix)
    {
        auto s = soloCarrier();
        s.set ("mix", mix).prepare().noteOn (0, 50);
        if (withModulator)
            s.modulator = [] (int i) { return sine (i, 800.0, rate, 0.8f); };
        return s.run (ms (100));
    };

    const auto plain = render (false, 1.0f);
    ASSERT_GT (rms (plain.left, 2400, 2400), 0.05);
    for (const auto& [withModulator, mix] : { std::pair { true, 1.0f }, std::pair { true, 0.0f }, std::pair { false, 0.3f } })
    {
        const auto out = render (withModulator, mix);
        ASSERT_EQ (out.left, plain.left) << withModulator << " " << mix;
        ASSERT_EQ (out.right, plain.right) << withModulator << " " << mix;
    }

    // Without solo, the same note with no modulator is silence.
    Session s (Variant::instrument);
    s.prepare().noteOn (0, 50);
    const auto silent = s.run (ms (100));
    EXPECT_EQ (peak (silent.left, 0, silent.left.size()), 0.0f);
}

//==============================================================================
// Ramps: a change of level, mix or width glides over 20 ms instead of jumping.

TEST (LumtaroSound, LevelMixAndWidthRampOverTwentyMilliseconds)
{
    constexpr int ramp = 960; // 20 ms at 48 kHz
    constexpr int step = 4800; // the change arrives at this block boundary

    // A steady 0.5 on the dry path (mix 0), or the carrier alone, before and
    // after a parameter change; `gainOf` reads what the parameter does to it.
    const struct
    {
        const char* what;
        const char* id;
        float from, to;
        float startGain, endGain; // of a constant 0.5 modulator on the dry path
    } cases[] = {
        { "level down 20 dB", "level", 0.0f, -20.0f, 1.0f, 0.1f },
        { "level up 12 dB", "level", -12.0f, 0.0f, 0.25118864f, 1.0f },
        { "mix to dry", "mix", 1.0f, 0.0f, 0.0f, 1.0f },
        { "mix to half", "mix", 0.0f, 0.5f, 1.0f, 0.5f },
    };

    for (const auto& c : cases)
    {
        Session s (Variant::effect);
        if (std::string (c.id) != "mix")
            s.set ("mix", 0.0f);
        s.set (c.id, c.from).prepare();
        s.modulator = [] (int) { return 0.5f; };
        auto out = s.run (step);
        s.set (c.id, c.to);
        const auto after = s.run (4800);
        out.left.insert (out.left.end(), after.left.begin(), after.left.end());

        const auto at = [&] (int j) { return out.left[static_cast<size_t> (step + latency + j)] / 0.5f; };
        const float span = c.endGain - c.startGain;

        EXPECT_NEAR (at (-1), c.startGain, 1.0e-5f) << c.what;
        EXPECT_NEAR (at (0), c.startGain, 0.01f * std::abs (span)) << c.what << ": must not jump";
        EXPECT_NEAR (at (ramp / 4 - 1), c.startGain + 0.25f * span, 0.01f * std::abs (span)) << c.what;
        EXPECT_NEAR (at (ramp / 2 - 1), c.startGain + 0.5f * span, 0.01f * std::abs (span)) << c.what;
        EXPECT_GT (std::abs (at (ramp - 20) - c.endGain), 0.005f * std::abs (span)) << c.what << ": arrives too early";
        EXPECT_NEAR (at (ramp - 1), c.endGain, 1.0e-4f) << c.what;
        EXPECT_NEAR (at (ramp + 500), c.endGain, 1.0e-5f) << c.what;
    }

    // Width: the side signal against an unchanged reference take.
    auto render = [&] (bool change)
    {
        auto s = soloCarrier();
        s.set ("carrier", 1.0f).prepare().noteOn (0, 60);
        auto out = s.run (step);
        if (change)
            s.set ("width", 0.0f);
        const auto after = s.run (4800);
        out.left.insert (out.left.end(), after.left.begin(), after.left.end());
        out.right.insert (out.right.end(), after.right.begin(), after.right.end());
        return out;
    };

    const auto reference = render (false), changed = render (true);
    auto sideGain = [&] (int from, int to)
    {
        double num = 0.0, den = 0.0;
        for (int j = from; j < to; ++j)
        {
            const auto i = static_cast<size_t> (step + latency + j);
            const double r = reference.left[i] - reference.right[i];
            num += (changed.left[i] - changed.right[i]) * r;
            den += r * r;
        }
        return num / den;
    };

    EXPECT_NEAR (sideGain (-200, 0), 1.0, 1.0e-4);
    EXPECT_NEAR (sideGain (0, 40), 1.0 - 20.0 / ramp, 0.02) << "width must not jump";
    EXPECT_NEAR (sideGain (460, 500), 0.5, 0.02);
    EXPECT_GT (sideGain (ramp - 60, ramp - 20), 0.02) << "width arrives too early";
    EXPECT_NEAR (sideGain (ramp, ramp + 500), 0.0, 1.0e-6);
}

//==============================================================================
// Clarity: how fast the band envelopes let go when the voice stops.

TEST (LumtaroSound, ClaritySetsHowFastTheVocodedSoundFollowsTheVoice)
{
    // The voice is a tone at a band centre that starts and stops dead; the
    // carrier is a note whose second harmonic sits on that band. The vocoded
    // output rises with the bands' attack and dies away with their release.
    const double tone = bandCentre (16, 32);
    const int start = ms (300), stop = ms (600);

    const struct { float clarity; double attackMs, releaseMs; } cases[] = {
        { 0.0f, 8.0, 90.0 }, { 0.6f, 3.8, 46.8 }, { 1.0f, 1.0, 18.0 },
    };

    std::vector<double> halfRise;
    for (const auto& c : cases)
    {
        Session s (Variant::effect);
        // Quiet enough that the limiter never acts.
        s.set ("clarity", c.clarity).set ("width", 1.0f).set ("level", -18.0f);
        s.modulator = [&] (int i) { return i >= start && i < stop ? sine (i - start, tone, rate, 0.1f) : 0.0f; };
        s.prepare().noteOn (0, 73);
        const auto out = s.run (stop + ms (300));

        const size_t window = 87; // two periods of the output tone
        auto levelAt = [&] (int t)
        {
            const auto centre = static_cast<size_t> (t + latency);
            return rms (out.left, centre - window / 2, window) + rms (out.right, centre - window / 2, window);
        };

        const double steady = levelAt (stop - ms (50));
        ASSERT_GT (steady, 0.02) << c.clarity;
        ASSERT_LT (peak (out.left, 0, out.left.size()), 0.9f) << c.clarity;
        int t = start;
        while (levelAt (t) < 0.5 * steady && t < stop)
            ++t;
        halfRise.push_back ((t - start) / 48.0);

        const double tau = 40.0 / std::log (levelAt (stop + ms (20)) / levelAt (stop + ms (60)));
        EXPECT_NEAR (tau, c.releaseMs, 0.12 * c.releaseMs) << "clarity " << c.clarity;
    }

    // The band filters take their own time to ring up, the same at every
    // clarity; on top of that the envelopes attack in 8 - 7 x clarity ms. A
    // follower of a rectified tone is in attack only part of each cycle, so
    // the half-level delay grows faster than ln 2 times the attack time, but
    // in proportion to it.
    const double slowest = halfRise[0] - halfRise[2], middle = halfRise[1] - halfRise[2];
    EXPECT_GT (slowest, std::log (2.0) * (8.0 - 1.0));
    EXPECT_LT (slowest, 2.0 * std::log (2.0) * (8.0 - 1.0));
    EXPECT_NEAR (slowest / middle, (8.0 - 1.0) / (3.8 - 1.0), 0.4);
}

//==============================================================================
// Formant: the vocoded spectrum moves by the shift while the analysis stays.

TEST (LumtaroSound, FormantShiftsTheVocodedSpectrumBySemitones)
{
    const double tone = bandCentre (16, 32);
    const size_t n = 16384;
    const double sixth = std::pow (2.0, 1.0 / 6.0);

    for (const float formant : { -12.0f, -5.0f, 0.0f, 7.0f, 12.0f })
    {
        Session s (Variant::effect);
        s.set ("formant", formant).set ("level", -18.0f).set ("carrier", 1.0f);
        s.modulator = [&] (int i) { return sine (i, tone, rate, 0.1f); };
        s.prepare().noteOn (0, 36).noteOn (0, 43);
        const auto out = s.run (ms (300) + static_cast<int> (n));

        std::vector<float> mono (out.left.size());
        for (size_t i = 0; i < mono.size(); ++i)
            mono[i] = 0.5f * (out.left[i] + out.right[i]);
        const size_t start = static_cast<size_t> (ms (300));
        const double total = bandEnergy (mono, start, n, 20.0, 20000.0);
        auto share = [&] (double centre) { return bandEnergy (mono, start, n, centre / sixth, centre * sixth) / total; };

        const double shifted = tone * std::pow (2.0, formant / 12.0);

        // The vocoded sound keeps the carrier's stereo spread.
        double lr = 0.0, ll = 0.0, rr = 0.0;
        for (size_t i = start; i < start + n; ++i)
        {
            lr += static_cast<double> (out.left[i]) * out.right[i];
            ll += static_cast<double> (out.left[i]) * out.left[i];
            rr += static_cast<double> (out.right[i]) * out.right[i];
        }
        EXPECT_LT (lr / std::sqrt (ll * rr), 0.9) << formant << " st";
        EXPECT_GT (share (shifted), 0.5) << formant << " st: energy within a sixth of an octave of " << shifted << " Hz";
        if (formant != 0.0f)
        {
            EXPECT_LT (share (tone), 0.1) << formant << " st: energy left at the voice's own band";
        }
    }
}

//==============================================================================
// Bands: the layout the band display shows and the vocoded output follows.

TEST (LumtaroSound, BandsChoiceLaysOutThatManyBandsFrom120HzTo9kHz)
{
    const int counts[] = { 4, 8, 12, 16, 20, 32 };
    const double qualities[] = { 0.7, 1.4363, 2.2783, 3.1161, 3.9521, 6.4569 };
    for (int index = 0; index < 6; ++index)
    {
        const int n = counts[index];
        const int k = n / 3;

        Session s (Variant::effect);
        s.set ("bands", static_cast<float> (index));
        s.modulator = [&] (int i) { return sine (i, bandCentre (k, n), rate, 0.3f); };
        s.prepare().noteOn (0, 48).noteOn (0, 55);
        s.run (ms (300));

        auto& bank = s.processor->vocoderBank;
        ASSERT_EQ (bank.bandLevelCount.load(), n) << "bands index " << index;

        std::vector<float> levels;
        for (int i = 0; i < n; ++i)
            levels.push_back (bank.bandLevels[static_cast<size_t> (i)].load());
        const auto loudest = std::max_element (levels.begin(), levels.end()) - levels.begin();
        EXPECT_EQ (loudest, k) << n << " bands";

        // The tone sits midway (in log frequency) between bands k-1 and k+1:
        // both pick up the same amount, shown tilted by the band weights that
        // rise linearly from 1 at 120 Hz to 2.5 at 9 kHz.
        auto weight = [&] (int i) { return 1.0 + 1.5 * i / (n - 1); };
        const double weightRatio = weight (k + 1) / weight (k - 1);
        EXPECT_NEAR (levels[static_cast<size_t> (k + 1)] / levels[static_cast<size_t> (k - 1)], weightRatio, 0.1 * weightRatio)
            << n << " bands";

        // How much of the tone a neighbour picks up is the band selectivity:
        // two band-passes of the layout's Q, centred one band away.
        const double q = qualities[index];
        auto pickUp = [&] (double centre, double hz)
        {
            const double w0 = 2.0 * M_PI * centre / rate, alpha = std::sin (w0) / (2.0 * q);
            const auto z = std::polar (1.0, -2.0 * M_PI * hz / rate);
            const auto h = alpha * (1.0 - z * z) / ((1.0 + alpha) - 2.0 * std::cos (w0) * z + (1.0 - alpha) * z * z);
            return std::norm (h);
        };
        const double tone = bandCentre (k, n);
        EXPECT_NEAR (levels[static_cast<size_t> (k - 1)] / levels[static_cast<size_t> (k)],
                     weight (k - 1) / weight (k) * pickUp (bandCentre (k - 1, n), tone), 0.08 * weight (k - 1) / weight (k) * pickUp (bandCentre (k - 1, n), tone))
            << n << " bands: selectivity";
    }
}

TEST (LumtaroSound, ChangingTheBandCountFadesOutAndBackInWithinMilliseconds)
{
    // A steady vocoded chord; the band count changes at a block boundary. The
    // bank fades out over 6 ms, switches at silence and fades in over 6 ms
    // while the new bands' envelopes build up again.
    Session s (Variant::effect);
    s.set ("level", -12.0f);
    s.modulator = [] (int i) { return sine (i, 700.0, rate, 0.2f) + sine (i, 2500.0, rate, 0.1f); };
    s.prepare().noteOn (0, 48).noteOn (0, 55);
    auto out = s.run (ms (400));
    s.set ("bands", 1.0f);
    const auto after = s.run (ms (200));
    out.left.insert (out.left.end(), after.left.begin(), after.left.end());

    const size_t change = static_cast<size_t> (ms (400) + latency), window = 48;
    const double steadyBefore = rms (out.left, change - static_cast<size_t> (ms (50)), static_cast<size_t> (ms (40)));
    const double steadyAfter = rms (out.left, change + static_cast<size_t> (ms (120)), static_cast<size_t> (ms (40)));
    ASSERT_GT (steadyBefore, 0.01);
    ASSERT_GT (steadyAfter, 0.01);

    EXPECT_GT (rms (out.left, change, window), 0.6 * steadyBefore) << "the fade starts from full level";
    EXPECT_LT (rms (out.left, change + static_cast<size_t> (ms (5.5)), window), 0.15 * steadyBefore) << "silent after 6 ms";
    EXPECT_GT (rms (out.left, change + static_cast<size_t> (ms (30)), static_cast<size_t> (ms (10))), 0.5 * steadyAfter)
        << "back within a few tens of milliseconds";
}

//==============================================================================
// Sibilance noise: only while notes sound and the voice has sibilance.

TEST (LumtaroSound, SibilanceNoiseNeedsNotesAndASibilantVoice)
{
    // A sibilant "voice": a low vowel-like tone and a hiss at 15 kHz, above
    // every band, so what the output carries up there is the noise alone.
    const auto sibilant = [] (int i) { return sine (i, 300.0, rate, 0.3f) + sine (i, 15000.0, rate, 0.06f); };
    // A voice whose brightest part (3 kHz) stays under the sibilance threshold.
    const auto voiced = [] (int i) { return sine (i, 300.0, rate, 0.3f) + sine (i, 3000.0, rate, 0.03f); };
    const size_t n = 16384;

    auto render = [&] (std::function<float (int)> modulator, bool notes, float clarity)
    {
        Session s (Variant::effect);
        s.set ("clarity", clarity).set ("width", 1.0f);
        s.modulator = std::move (modulator);
        s.prepare();
        if (notes)
            s.noteOn (0, 48).noteOn (0, 55).noteOff (ms (600), 48).noteOff (ms (600), 55);
        return s.run (ms (3800));
    };
    auto hiss = [&] (const std::vector<float>& x, size_t start) { return bandEnergy (x, start, n, 11000.0, 20000.0); };

    // No notes: nothing at all comes out, hiss or not.
    const auto noNotes = render (sibilant, false, 1.0f);
    EXPECT_EQ (peak (noNotes.left, 0, noNotes.left.size()), 0.0f);
    EXPECT_EQ (peak (noNotes.right, 0, noNotes.right.size()), 0.0f);

    const auto loud = render (sibilant, true, 1.0f);
    const auto hissless = render ([] (int i) { return sine (i, 300.0, rate, 0.3f); }, true, 1.0f);
    const auto soft = render (sibilant, true, 0.0f);
    const auto plain = render (voiced, true, 1.0f);
    const size_t sounding = static_cast<size_t> (ms (200));

    // The noise is there while the notes sound, on both sides, independently.
    const double loudHiss = hiss (loud.left, sounding);
    EXPECT_GT (loudHiss, 0.0);
    EXPECT_NEAR (toDb (hiss (loud.right, sounding) / loudHiss), 0.0, 1.0);
    EXPECT_LT (std::abs (bandCorrelation (loud.left, loud.right, sounding, n, 11000.0, 20000.0)), 0.2)
        << "left and right noise are separate draws";

    // The noise is high-passed like the sibilance it stands for: taking the
    // hiss out of the voice changes the output only far above the voice.
    std::vector<float> noiseOnly (loud.left.size());
    for (size_t i = 0; i < noiseOnly.size(); ++i)
        noiseOnly[i] = loud.left[i] - hissless.left[i];
    EXPECT_LT (bandEnergy (noiseOnly, sounding, n, 50.0, 2500.0), 1.0e-3 * bandEnergy (noiseOnly, sounding, n, 11000.0, 20000.0));

    // Its level: the hiss's envelope (0.5 ms attack, 10 ms release, after a
    // fourth-order 5.5 kHz high-pass) less the 0.003 threshold, times 2.5 at
    // full clarity, on uniform noise through the same high-pass.
    {
        struct Section
        {
            double b0, b1, b2, a1, a2, z1 = 0, z2 = 0;
            double operator() (double x)
            {
                const double y = b0 * x + z1;
                z1 = b1 * x - a1 * y + z2;
                z2 = b2 * x - a2 * y;
                return y;
            }
        };
        const double w = 2.0 * M_PI * 5500.0 / rate, alpha = std::sin (w) / (2.0 * 0.707), a0 = 1.0 + alpha;
        const Section design { (1 + std::cos (w)) / 2 / a0, -(1 + std::cos (w)) / a0, (1 + std::cos (w)) / 2 / a0,
                               -2 * std::cos (w) / a0, (1 - alpha) / a0 };

        Section h1 = design, h2 = design;
        const double attack = 1.0 - std::exp (-1.0 / (0.0005 * rate)), release = 1.0 - std::exp (-1.0 / (0.010 * rate));
        double envelope = 0.0, envelopeSum = 0.0;
        Section n1 = design, n2 = design;
        std::mt19937 random (7);
        std::uniform_real_distribution<double> uniform (-1.0, 1.0);
        double noisePower = 0.0;
        for (int i = 0; i < 48000; ++i)
        {
            const double hissLevel = std::abs (h2 (h1 (0.06 * std::sin (2.0 * M_PI * 15000.0 * i / rate))));
            envelope += (hissLevel - envelope) * (hissLevel > envelope ? attack : release);
            const double noise = n2 (n1 (uniform (random)));
            if (i >= 24000)
            {
                envelopeSum += envelope;
                noisePower += noise * noise;
            }
        }
        const double expected = (envelopeSum / 24000.0 - 0.003) * 2.5 * std::sqrt (noisePower / 24000.0);
        EXPECT_NEAR (toDb (rms (noiseOnly, sounding, n) / expected), 0.0, 0.5);
    }

    // Clarity scales the noise amount from 0.15 to 1.
    EXPECT_NEAR (toDb (std::sqrt (hiss (loud.left, sounding) / hiss (soft.left, sounding))), toDb (1.0 / 0.15), 1.0);

    // A voice without sibilance opens no noise.
    EXPECT_LT (hiss (plain.left, sounding), 1.0e-6 * loudHiss);

    // Once the notes have died away (1.4 s release, then the gate closes in
    // about 120 ms), the hiss is gone too.
    EXPECT_LT (hiss (loud.left, static_cast<size_t> (ms (3400))), 1.0e-6 * loudHiss);
}

//==============================================================================
// The output ceiling and the delay it costs.

TEST (LumtaroSound, LimiterRecoversFromAPeakWithAHundredMillisecondRelease)
{
    // A quiet tone on the dry path with one sample at twice full scale: the
    // tone is turned down with the peak and comes back with a 100 ms release.
    for (const double sr : { 48000.0, 44100.0 })
    {
        const int delay = static_cast<int> (std::lround (sr * 0.001));
        const int spike = ms (200, sr) + 5;
        Session s (Variant::effect, sr, 441);
        s.set ("mix", 0.0f);
        const auto input = [spike, sr] (int i) { return i == spike ? 2.0f : sine (i, 1000.0, sr, 0.2f); };
        s.modulator = input;
        s.prepare();
        const auto out = s.run (ms (800, sr));

        // Gain applied at a given time after the spike left, from the tone's peaks over one period.
        auto gainAt = [&] (double afterMs)
        {
            const int from = spike + delay + ms (afterMs, sr);
            double o = 0.0, in = 0.0;
            for (int i = from; i < from + delay; ++i)
            {
                o = std::max (o, static_cast<double> (std::abs (out.left[static_cast<size_t> (i)])));
                in = std::max (in, static_cast<double> (std::abs (input (i - delay))));
            }
            return o / in;
        };

        EXPECT_NEAR (gainAt (-50), 1.0, 1.0e-4) << sr;
        EXPECT_NEAR (std::abs (out.left[static_cast<size_t> (spike + delay)]), std::pow (10.0f, -0.3f / 20.0f), 1.0e-3f) << sr;
        const double reduction = 1.0 - gainAt (10.0);
        EXPECT_GT (reduction, 0.3) << sr;
        EXPECT_NEAR ((1.0 - gainAt (110.0)) / reduction, std::exp (-1.0), 0.03) << sr;
        EXPECT_NEAR ((1.0 - gainAt (210.0)) / reduction, std::exp (-2.0), 0.03) << sr;
    }
}

TEST (LumtaroSound, LoudOutputIsLimitedToMinusPointThreeDecibelsOneMillisecondLate)
{
    Session s (Variant::effect);
    s.set ("mix", 0.0f).set ("level", 12.0f).prepare();
    EXPECT_EQ (s.processor->getLatencySamples(), latency);

    // A click, then a steady tone four times over full scale.
    s.modulator = [] (int i) { return i == 1000 ? 0.1f : (i >= 4800 ? sine (i, 200.0, rate, 0.9f) : 0.0f); };
    const auto out = s.run (ms (600));

    EXPECT_EQ (firstNonZero (out.left), 1000 + latency);
    EXPECT_NEAR (out.left[1000 + latency], 0.1f * std::pow (10.0f, 12.0f / 20.0f), 1.0e-5f);

    const float ceiling = std::pow (10.0f, -0.3f / 20.0f);
    EXPECT_LE (peak (out.left, 0, out.left.size()), ceiling + 1.0e-5f);
    EXPECT_LE (peak (out.right, 0, out.right.size()), ceiling + 1.0e-5f);
    EXPECT_NEAR (peak (out.left, static_cast<size_t> (ms (300)), 9600), ceiling, 0.002f);
}

//==============================================================================
// Every time and pitch above holds at other sample rates too.

TEST (LumtaroSound, TimesAndPitchFollowTheSampleRate)
{
    for (const double sr : { 44100.0, 96000.0 })
    {
        const int delay = static_cast<int> (std::lround (sr * 0.001));
        auto at = [sr] (double milliseconds) { return static_cast<size_t> (std::lround (milliseconds * 0.001 * sr)); };

        // Pitch and the note's 150 ms release, carrier alone.
        {
            Session s (Variant::instrument, sr, 441);
            s.set ("carrierSolo", 1.0f).set ("width", 1.0f).prepare();
            EXPECT_EQ (s.processor->getLatencySamples(), delay) << sr;
            s.noteOn (0, 69).noteOff (static_cast<int> (at (600)), 69);
            const auto out = s.run (static_cast<int> (at (900)));

            const auto window = at (500);
            EXPECT_NEAR (strongestFrequency (out.left, at (50), window, 420.0, 460.0, sr), 440.0 * leftDetune, 0.05) << sr;
            const auto level = [&] (double t) { return amplitudeAt (out.left, at (t) + static_cast<size_t> (delay), at (50), 440.0 * leftDetune, sr); };
            EXPECT_NEAR (toDb (level (775) / level (625)), -20.0 * std::log10 (std::exp (1.0)), 0.3) << sr;
        }

        // A level step ramps over 20 ms on the dry path.
        {
            Session s (Variant::effect, sr, 441);
            s.set ("mix", 0.0f).prepare();
            s.modulator = [] (int) { return 0.5f; };
            auto out = s.run (4410);
            s.set ("level", -20.0f);
            const auto after = s.run (4410);
            out.left.insert (out.left.end(), after.left.begin(), after.left.end());

            const auto ramp = static_cast<size_t> (std::floor (0.02 * sr));
            const size_t from = 4410 + static_cast<size_t> (delay);
            EXPECT_NEAR (out.left[from + ramp / 2 - 1], 0.5f * (1.0f + 0.1f) / 2.0f, 0.003f) << sr;
            EXPECT_GT (out.left[from + ramp - 20], 0.0505f) << sr;
            EXPECT_NEAR (out.left[from + ramp - 1], 0.05f, 1.0e-5f) << sr;
        }

        // The bands' release at full clarity: 18 ms.
        {
            Session s (Variant::effect, sr, 441);
            const int stop = static_cast<int> (at (400));
            const double tone = 120.0 * std::pow (75.0, 16.0 / 31.0);
            s.set ("clarity", 1.0f).set ("level", -18.0f);
            s.modulator = [=] (int i) { return i < stop ? static_cast<float> (0.1 * std::sin (2.0 * M_PI * tone * i / sr)) : 0.0f; };
            s.prepare().noteOn (0, 73);
            const auto out = s.run (stop + static_cast<int> (at (200)));
            auto levelAt = [&] (double afterMs)
            {
                const auto window = at (2.0);
                const auto centre = static_cast<size_t> (stop + delay) + at (afterMs);
                return rms (out.left, centre - window / 2, window) + rms (out.right, centre - window / 2, window);
            };
            const double tau = 40.0 / std::log (levelAt (20.0) / levelAt (60.0));
            EXPECT_NEAR (tau, 18.0, 0.12 * 18.0) << sr;
        }
    }
}
