/*
 * Google Test cases pin down CarrierSynth's behaviour through its public fields: the unison
 * detune, gain and pan tables, the PolyBLEP-corrected saw and pulse oscillators, voice allocation
 * and stealing by note-on age, sustain and all-notes-off, pitch-wheel glide, and the activity and
 * voice-count level smoothing. Each test builds a synth with makeSynth and drives it with noteOn,
 * noteOff, setSustain, setPitchWheel and renderSample. Several tests write oscillator phases or
 * bend values directly before rendering, so that one sample can be checked against a value worked
 * out by hand from the same formulas.
 */
#include "engine/vocoder/CarrierSynth.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

namespace
{
constexpr double testRate = 48000.0;
constexpr double pi = 3.141592653589793;

// Tests read the unison tables straight after this returns, so waveform and unisonCount must be
// set before prepare. The synth is returned by value, so each test owns its own instance.
CarrierSynth makeSynth (int waveform = CarrierSynth::saw, int unisonCount = 1, double sampleRate = testRate)
{
    CarrierSynth synth;
    synth.waveform = waveform;
    synth.unisonCount = unisonCount;
    synth.prepare (sampleRate);
    return synth;
}

// Advances the synth by the given number of samples and throws the output away, for tests that
// only inspect state afterwards.
void render (CarrierSynth& synth, int samples)
{
    float left = 0.0f, right = 0.0f;
    for (int i = 0; i < samples; ++i)
        synth.renderSample (left, right);
}

// Counts voices flagged active, whether or not they are releasing.
int countActive (const CarrierSynth& synth)
{
    return static_cast<int> (std::count_if (synth.voices.begin(), synth.voices.end(),
                                            [] (const CarrierVoice& v) { return v.active; }));
}

// Constant-power pan for a pair at position d in [-1, 1]. The angle is pi/4 at the centre and
// moves toward 0 or pi/2 as d * spread grows. The sqrt 2 factor makes the centre gain cos(pi/4) *
// 1.4142137 = 1. With spread 0.9 and d = -1 the angle is 0.025 pi, giving left about 1.410 and
// right about 0.111.
float expectedPan (double d, double spread, bool left)
{
    const double angle = (d * spread + 1.0) * pi * 0.25;
    return static_cast<float> (left ? std::cos (angle) : std::sin (angle)) * 1.4142137f;
}
} // namespace

//==============================================================================
// Unison tables

TEST (CarrierSynthUnison, SuperSawUsesSevenPairsWithQuieterOuterPairs)
{
    auto synth = makeSynth (CarrierSynth::superSaw, 7);

    // Gains rise linearly in steps of about 0.11667, from 0.65 at the outer pairs to 1.0 at the
    // centre.
    const float expectedGains[] { 0.65f, 0.76667f, 0.88333f, 1.0f, 0.88333f, 0.76667f, 0.65f };
    for (std::size_t k = 0; k < 7; ++k)
        EXPECT_NEAR (synth.unisonGains[k], expectedGains[k], 1.0e-5f) << "pair " << k;

    // The norm is one over the root of the summed squared gains: 2 * (0.4225 + 0.58778 + 0.78027)
    // + 1 = 4.5811, whose root 2.1403 inverts to 0.46721.
    EXPECT_NEAR (synth.unisonNorm, 0.46721f, 1.0e-5f);
    // Super saw spreads its pairs over +-22 cents, with the centre pair undetuned.
    EXPECT_DOUBLE_EQ (synth.detuneRatios[0], std::pow (2.0, -22.0 / 1200.0));
    EXPECT_DOUBLE_EQ (synth.detuneRatios[3], 1.0);
    EXPECT_DOUBLE_EQ (synth.detuneRatios[6], std::pow (2.0, 22.0 / 1200.0));

    for (std::size_t k = 0; k < 7; ++k)
    {
        // Maps pairs 0 to 6 onto -1 to 1 in steps of one third.
        const double d = (static_cast<double> (k) - 3.0) / 3.0;
        // Exact equality: the helper must reproduce the synth's pan arithmetic bit for bit,
        // including the float sqrt 2 constant.
        EXPECT_EQ (synth.panLeft[k], expectedPan (d, 0.9, true)) << "pair " << k;
        EXPECT_EQ (synth.panRight[k], expectedPan (d, 0.9, false)) << "pair " << k;
    }

    EXPECT_EQ (synth.panLeft[3], 1.0f);
    EXPECT_EQ (synth.panRight[3], 1.0f);
}

TEST (CarrierSynthUnison, SinglePairIsCentredAndUndetuned)
{
    // With one pair, both waveforms must leave the single oscillator pair undetuned, unattenuated
    // and centred.
    for (int waveform : { CarrierSynth::saw, CarrierSynth::square })
    {
        auto synth = makeSynth (waveform, 1);
        EXPECT_EQ (synth.detuneRatios[0], 1.0);
        EXPECT_EQ (synth.unisonGains[0], 1.0f);
        EXPECT_EQ (synth.panLeft[0], 1.0f);
        EXPECT_EQ (synth.panRight[0], 1.0f);
        EXPECT_EQ (synth.unisonNorm, 1.0f);
    }
}

TEST (CarrierSynthUnison, SawPairsSpreadEvenlyOverTwelveCents)
{
    for (int n = 2; n <= 7; ++n)
    {
        SCOPED_TRACE (n);
        auto synth = makeSynth (CarrierSynth::saw, n);

        for (int k = 0; k < n; ++k)
        {
            const auto index = static_cast<std::size_t> (k);
            // Positions are spread evenly from -1 to 1. For n = 4 they are -1, -1/3, 1/3 and 1,
            // which is -12, -4, 4 and 12 cents.
            const double d = -1.0 + 2.0 * k / (n - 1.0);
            EXPECT_NEAR (synth.detuneRatios[index], std::pow (2.0, d * 12.0 / 1200.0), 1.0e-12);
            EXPECT_EQ (synth.unisonGains[index], 1.0f);
            EXPECT_FLOAT_EQ (synth.panLeft[index], expectedPan (d, 0.8, true));
            EXPECT_FLOAT_EQ (synth.panRight[index], expectedPan (d, 0.8, false));
            // Constant power: every pair sums to the power of a centred one.
            EXPECT_NEAR (synth.panLeft[index] * synth.panLeft[index]
                             + synth.panRight[index] * synth.panRight[index], 2.0f, 1.0e-5f);
        }

        // With every gain at 1 the norm reduces to 1/sqrt(n), e.g. 0.57735 for three pairs.
        EXPECT_NEAR (synth.unisonNorm, 1.0 / std::sqrt (static_cast<double> (n)), 1.0e-7);
        // The outermost pairs stay within +-12 cents and mirror each other.
        EXPECT_DOUBLE_EQ (synth.detuneRatios[0], std::pow (2.0, -12.0 / 1200.0));
        EXPECT_DOUBLE_EQ (synth.detuneRatios[static_cast<std::size_t> (n - 1)], std::pow (2.0, 12.0 / 1200.0));
        // The leftmost pair's left gain equals the rightmost pair's right gain, so the spread is
        // symmetric.
        EXPECT_FLOAT_EQ (synth.panLeft[0], synth.panRight[static_cast<std::size_t> (n - 1)]);
    }
}

TEST (CarrierSynthUnison, CentredPairHasUnityPanForEveryOddCount)
{
    for (int n : { 3, 5, 7 })
    {
        auto synth = makeSynth (CarrierSynth::saw, n);
        // Integer division gives the middle index, e.g. 2 for five pairs, where d is 0.
        const auto centre = static_cast<std::size_t> ((n - 1) / 2);
        EXPECT_EQ (synth.panLeft[centre], 1.0f) << n;
        EXPECT_EQ (synth.panRight[centre], 1.0f) << n;
    }
}

TEST (CarrierSynthUnison, WaveformGainFollowsLevelTable)
{
    struct Case { int waveform; float gain; };
    for (const auto c : { Case { CarrierSynth::saw, 1.0f },
                          Case { CarrierSynth::superSaw, 1.0f },
                          Case { CarrierSynth::square, 0.5754f } })
    {
        // Super saw gets the seven pairs its tables are built for. The other waveforms use one.
        auto synth = makeSynth (c.waveform, c.waveform == CarrierSynth::superSaw ? 7 : 1);
        EXPECT_NEAR (synth.waveformGain, c.gain, 1.0e-4f) << c.waveform;
    }
}

//==============================================================================
// Oscillators

TEST (CarrierSynthOscillator, PolyBlepResidualValues)
{
    struct Case { double t, dt, expected; };
    // Inside t < dt the residual is 2x - x^2 - 1 with x = t / dt, so t = 0.0625 gives x = 0.25 and
    // -0.5625. Inside t > 1 - dt it is x^2 + 2x + 1 with x = (t - 1) / dt, so t = 0.875 gives x =
    // -0.5 and 0.25.
    const Case cases[] {
        { 0.0, 0.25, -1.0 },     // at the wrap: the full half-step
        { 0.0625, 0.25, -0.5625 },
        { 0.125, 0.25, -0.25 },
        { 0.25, 0.25, 0.0 },     // t == dt is outside the correction
        { 0.5, 0.25, 0.0 },
        { 0.75, 0.25, 0.0 },     // t == 1 - dt is outside as well
        { 0.8125, 0.25, 0.0625 },
        { 0.875, 0.25, 0.25 },
        { 0.96875, 0.25, 0.765625 },
    };

    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ (CarrierSynth::polyBlep (c.t, c.dt), c.expected) << "t " << c.t;
}

TEST (CarrierSynthOscillator, FirstSawSampleMatchesHandComputation)
{
    auto synth = makeSynth (CarrierSynth::saw, 1);
    synth.noteOn (69, 1.0f);

    float left = 0.0f, right = 0.0f;
    synth.renderSample (left, right);

    // Voice 0 starts at phase 0 (A) and 0.5 (B); neither lands in a BLEP region.
    const double dtA = 440.0 * 0.99855 / testRate;
    const double dtB = 440.0 * 1.00145 / testRate;
    // The phase advances before the sample is taken, so the naive saw 2t - 1 uses t = dtA, not 0.
    const auto a = static_cast<float> (2.0 * dtA - 1.0);
    const auto b = static_cast<float> (2.0 * (0.5 + dtB) - 1.0);
    // The envelope starts at zero, so after one attack step it equals attackCoeff.
    const float envelope = synth.attackCoeff;
    const float gain = (envelope * 1.0f) * 1.0f;
    // With one voice and one pair both norms are 1, leaving only the fixed 0.5 output scale.
    const float scale = 1.0f * 0.5f * 1.0f;

    EXPECT_FLOAT_EQ (left, scale * (a * gain));
    EXPECT_FLOAT_EQ (right, scale * (b * gain));
    EXPECT_DOUBLE_EQ (synth.phaseA[0][0], dtA);
    EXPECT_DOUBLE_EQ (synth.phaseB[0][0], 0.5 + dtB);
}

TEST (CarrierSynthOscillator, RenderedSawIsCorrectedAroundTheWrap)
{
    auto synth = makeSynth (CarrierSynth::saw, 1);
    synth.noteOn (69, 1.0f);
    const double dtA = 440.0 * 0.99855 / testRate;
    const double dtB = 440.0 * 1.00145 / testRate;

    // A wraps this sample and lands just after 0; B ends just before 1.
    synth.phaseA[0][0] = 1.0 - 0.5 * dtA;
    synth.phaseB[0][0] = 1.0 - 1.5 * dtB;

    float left = 0.0f, right = 0.0f;
    synth.renderSample (left, right);

    // After the step, A sits at 0.5 * dtA (x = 0.5) and B at 1 - 0.5 * dtB (x = -0.5), both inside
    // their correction regions.
    const double tA = synth.phaseA[0][0];
    const double tB = synth.phaseB[0][0];
    ASSERT_LT (tA, dtA);
    ASSERT_GT (tB, 1.0 - dtB);

    const double xA = tA / dtA;
    const double xB = (tB - 1.0) / dtB;
    // The residual is subtracted from the naive ramp. At x = 0.5 it is -0.25, which raises A by
    // 0.25. At x = -0.5 it is 0.25, which lowers B by 0.25.
    const auto a = static_cast<float> (2.0 * tA - 1.0 - (xA + xA - xA * xA - 1.0));
    const auto b = static_cast<float> (2.0 * tB - 1.0 - (xB * xB + xB + xB + 1.0));
    const float gain = synth.attackCoeff;   // envelope after one step, velocity and norms 1

    EXPECT_FLOAT_EQ (left, 0.5f * (a * gain));
    EXPECT_FLOAT_EQ (right, 0.5f * (b * gain));
}

TEST (CarrierSynthOscillator, RenderedSquareIsCorrectedAtBothEdges)
{
    auto synth = makeSynth (CarrierSynth::square, 1);
    // Pulse width is set before noteOn, so the first rendered sample already uses 0.25.
    synth.pulseWidth = 0.25f;
    synth.noteOn (69, 1.0f);
    const double dtA = 440.0 * 0.99855 / testRate;
    const double pw = 0.25;

    // A lands just after the falling edge at the pulse width.
    synth.phaseA[0][0] = pw - 0.7 * dtA;

    float left = 0.0f, right = 0.0f;
    synth.renderSample (left, right);

    // After the step t = pw + 0.3 * dtA, so the falling edge is 0.3 of a step behind.
    const double t = synth.phaseA[0][0];
    const double t2 = t - pw;
    ASSERT_GT (t2, 0.0);
    ASSERT_LT (t2, dtA);

    const double x = t2 / dtA;
    // The naive pulse is -1 past the edge. The wrap residual at t is 0, since t is far above dtA.
    // The falling edge's residual at x = 0.3 is subtracted. Finally the pulse mean 2pw - 1 = -0.5
    // is removed, which lifts the sample by 0.5.
    const double expected = -1.0 + 0.0 - (x + x - x * x - 1.0) - (2.0 * pw - 1.0);
    // Square output carries waveformGain on top of the envelope.
    const float gain = synth.attackCoeff * synth.waveformGain;
    EXPECT_FLOAT_EQ (left, 0.5f * gain * static_cast<float> (expected));
}

TEST (CarrierSynthOscillator, SquareHasZeroMeanAtAnyPulseWidth)
{
    // Covers the symmetric width and both extremes, where the naive mean 2pw - 1 is largest.
    for (float pw : { 0.5f, 0.05f, 0.95f })
    {
        SCOPED_TRACE (pw);
        auto synth = makeSynth (CarrierSynth::square, 1);
        synth.pulseWidth = pw;
        synth.noteOn (69, 1.0f);
        render (synth, 4800);   // past the attack

        double sum = 0.0, sumSquares = 0.0;
        // Two seconds at 48 kHz averages over roughly 880 cycles, so partial-cycle error stays
        // small.
        const int count = 96000;
        for (int i = 0; i < count; ++i)
        {
            float left = 0.0f, right = 0.0f;
            synth.renderSample (left, right);
            sum += left;
            sumSquares += static_cast<double> (left) * left;
        }

        // An uncorrected pulse at 5 % would sit about 0.26 off zero here.
        EXPECT_NEAR (sum / count, 0.0, 2.0e-3);
        // The RMS floor stops a silent output from passing the mean check.
        EXPECT_GT (std::sqrt (sumSquares / count), 0.05);
    }
}

TEST (CarrierSynthOscillator, PhaseStaysInUnitRangeEvenAboveOneCyclePerSample)
{
    // At 8 kHz the top note with full bend runs above one cycle per sample.
    auto synth = makeSynth (CarrierSynth::saw, 1, 8000.0);
    // Note 127 is about 12544 Hz, and full bend lifts it two semitones to about 14080 Hz. That is
    // roughly 1.76 cycles per sample at 8 kHz, so subtracting 1 once would not bring the phase
    // back below 1.
    synth.noteOn (127, 1.0f);
    synth.setPitchWheel (16383);
    render (synth, 2000);

    for (double phase : { synth.phaseA[0][0], synth.phaseB[0][0] })
    {
        EXPECT_GE (phase, 0.0);
        EXPECT_LT (phase, 1.0);
    }
}

//==============================================================================
// Voice allocation

TEST (CarrierSynthVoices, NoteOnSetsVoiceFromNoteAndVelocity)
{
    auto synth = makeSynth();
    // Equal temperament with note 69 at 440 Hz: note 81 is an octave up at 880 Hz and note 57 an
    // octave down at 220 Hz. Velocity 0.5 maps to gain 0.625.
    synth.noteOn (81, 0.5f);
    synth.noteOn (57, 1.0f);

    EXPECT_TRUE (synth.voices[0].active);
    EXPECT_EQ (synth.voices[0].note, 81);
    EXPECT_DOUBLE_EQ (synth.voices[0].frequency, 880.0);
    EXPECT_EQ (synth.voices[0].velocityGain, 0.625f);
    // Each noteOn increments ageCounter and stamps the voice with the new value, starting at 1.
    EXPECT_EQ (synth.voices[0].age, 1u);

    EXPECT_EQ (synth.voices[1].note, 57);
    EXPECT_DOUBLE_EQ (synth.voices[1].frequency, 220.0);
    EXPECT_EQ (synth.voices[1].velocityGain, 1.0f);
    EXPECT_EQ (synth.voices[1].age, 2u);
    EXPECT_EQ (synth.ageCounter, 2u);
}

TEST (CarrierSynthVoices, RepeatedNoteReusesItsVoice)
{
    auto synth = makeSynth();
    synth.noteOn (60, 0.5f);
    render (synth, 500);
    synth.noteOff (60);
    render (synth, 100);
    ASSERT_TRUE (synth.voices[0].releasing);

    const float envelopeBefore = synth.voices[0].envelope;
    // Retriggering a releasing note keeps its slot and envelope level, clears the release, and
    // takes the new velocity and a fresh age.
    synth.noteOn (60, 1.0f);

    EXPECT_EQ (countActive (synth), 1);
    EXPECT_EQ (synth.voices[0].note, 60);
    EXPECT_FALSE (synth.voices[0].releasing);
    EXPECT_EQ (synth.voices[0].velocityGain, 1.0f);
    EXPECT_EQ (synth.voices[0].envelope, envelopeBefore);
    EXPECT_EQ (synth.voices[0].age, 2u);
}

TEST (CarrierSynthVoices, NewNoteTakesFirstFreeVoice)
{
    auto synth = makeSynth();
    synth.noteOn (60, 1.0f);
    synth.noteOn (62, 1.0f);
    synth.noteOn (64, 1.0f);
    synth.noteOff (60);
    render (synth, 96000);   // voice 0's release has ended
    ASSERT_FALSE (synth.voices[0].active);
    // Once its release ends, a freed voice reports note -1.
    EXPECT_EQ (synth.voices[0].note, -1);

    // Slots 0 and 3 to 7 are all free. The lowest index is taken.
    synth.noteOn (67, 1.0f);
    EXPECT_EQ (synth.voices[0].note, 67);
    EXPECT_EQ (countActive (synth), 3);
}

TEST (CarrierSynthVoices, NinthNoteStealsOldestWithoutResettingIt)
{
    // Three pairs, so the phase snapshot covers more than one pair per voice.
    auto synth = makeSynth (CarrierSynth::saw, 3);
    for (int i = 0; i < 8; ++i)
    {
        synth.noteOn (60 + i, 1.0f);
        // Rendering between notes gives each voice its own envelope level and phases.
        render (synth, 200);
    }
    synth.noteOff (60);   // the oldest voice may be releasing: still stolen first
    render (synth, 50);

    const CarrierVoice before = synth.voices[0];
    // Copies both phase arrays whole so any reset on steal would show.
    const auto phasesBefore = std::make_pair (synth.phaseA, synth.phaseB);
    synth.noteOn (72, 0.5f);

    const auto& stolen = synth.voices[0];
    EXPECT_EQ (stolen.note, 72);
    EXPECT_TRUE (stolen.active);
    EXPECT_FALSE (stolen.releasing);
    // Ages 1 to 8 are used by the first eight notes, so the stolen voice gets 9.
    EXPECT_EQ (stolen.age, 9u);
    EXPECT_EQ (stolen.envelope, before.envelope);
    EXPECT_EQ (std::make_pair (synth.phaseA, synth.phaseB), phasesBefore);
    EXPECT_EQ (countActive (synth), 8);
    for (std::size_t i = 1; i < 8; ++i)
        EXPECT_EQ (synth.voices[i].note, 60 + static_cast<int> (i));

    // The stolen voice attacks on from its current level.
    render (synth, 1);
    EXPECT_GT (synth.voices[0].envelope, before.envelope);
}

TEST (CarrierSynthVoices, StealingFollowsNoteOnAgeNotSlot)
{
    auto synth = makeSynth();
    for (int i = 0; i < 8; ++i)
        synth.noteOn (60 + i, 1.0f);

    // The retrigger gives voice 0 age 9, leaving voice 1 (age 2) as the oldest.
    synth.noteOn (60, 1.0f);   // retriggered: voice 0 is now the youngest
    synth.noteOn (80, 1.0f);

    EXPECT_EQ (synth.voices[0].note, 60);
    EXPECT_EQ (synth.voices[1].note, 80);
}

TEST (CarrierSynthVoices, StealingTakesFirstVoiceOnEqualAge)
{
    auto synth = makeSynth();
    for (int i = 0; i < 8; ++i)
        synth.noteOn (60 + i, 1.0f);
    for (auto& voice : synth.voices)
        voice.age = 5;
    // Voice 0 is made youngest, so voices 1 to 7 tie at age 5 and the lowest slot of them loses.
    synth.voices[0].age = 6;

    synth.noteOn (90, 1.0f);
    EXPECT_EQ (synth.voices[1].note, 90);
}

TEST (CarrierSynthVoices, NoteOffReleasesOnlyThatNote)
{
    auto synth = makeSynth();
    synth.noteOn (60, 1.0f);
    synth.noteOn (64, 1.0f);
    synth.noteOff (60);

    EXPECT_TRUE (synth.voices[0].releasing);
    EXPECT_FALSE (synth.voices[0].heldBySustain);
    EXPECT_FALSE (synth.voices[1].releasing);
}

TEST (CarrierSynthVoices, ReleaseFreesVoiceAfterAboutOnePointThreeEightSeconds)
{
    auto synth = makeSynth();
    synth.noteOn (60, 1.0f);
    render (synth, 9600);
    synth.noteOff (60);

    int samples = 0;
    float left = 0.0f, right = 0.0f;
    // The cap keeps the loop finite if the voice never frees.
    while (synth.voices[0].active && samples < 200000)
    {
        synth.renderSample (left, right);
        ++samples;
    }

    // ln(1e4) * 150 ms = 1.3816 s
    EXPECT_NEAR (samples / testRate, 1.3816, 0.01);
    // A voice whose release finishes also drops its note.
    EXPECT_EQ (synth.voices[0].note, -1);

    synth.renderSample (left, right);
    // With no active voices the output is exactly zero, not a decayed tail.
    EXPECT_EQ (left, 0.0f);
    EXPECT_EQ (right, 0.0f);
}

//==============================================================================
// Sustain and all-notes-off

TEST (CarrierSynthSustain, NoteOffUnderSustainHoldsVoiceAtFullLevel)
{
    auto synth = makeSynth();
    synth.setSustain (true);
    synth.noteOn (60, 1.0f);
    // 100 ms is enough for the attack to reach full level before the key is released.
    render (synth, 4800);
    synth.noteOff (60);

    EXPECT_TRUE (synth.voices[0].heldBySustain);
    EXPECT_FALSE (synth.voices[0].releasing);

    // One more second under the pedal must not decay the envelope.
    render (synth, 48000);
    EXPECT_TRUE (synth.voices[0].active);
    EXPECT_GT (synth.voices[0].envelope, 0.999f);
}

TEST (CarrierSynthSustain, SustainOffReleasesHeldVoicesTogether)
{
    auto synth = makeSynth();
    synth.setSustain (true);
    synth.noteOn (60, 1.0f);
    synth.noteOn (64, 1.0f);
    synth.noteOn (67, 1.0f);
    render (synth, 480);
    synth.noteOff (60);
    synth.noteOff (64);

    // Releasing the pedal releases every held voice in the same call.
    synth.setSustain (false);

    EXPECT_FALSE (synth.sustainActive);
    for (std::size_t i : { std::size_t { 0 }, std::size_t { 1 } })
    {
        EXPECT_TRUE (synth.voices[i].releasing) << i;
        EXPECT_FALSE (synth.voices[i].heldBySustain) << i;
    }
    // A key still down is not released by the pedal.
    EXPECT_FALSE (synth.voices[2].releasing);
}

TEST (CarrierSynthSustain, RepeatedSustainOnAndOffWithoutNotesChangeNothing)
{
    auto synth = makeSynth();
    synth.noteOn (60, 1.0f);

    // Turning an already-off pedal off must not release the key that is down.
    synth.setSustain (false);
    EXPECT_FALSE (synth.sustainActive);
    EXPECT_FALSE (synth.voices[0].releasing);

    synth.setSustain (true);
    synth.setSustain (true);
    EXPECT_TRUE (synth.sustainActive);
    // Only a noteOff under sustain marks a voice held; pressing the pedal does not.
    EXPECT_FALSE (synth.voices[0].heldBySustain);
}

TEST (CarrierSynthSustain, AllNotesOffSilencesInTheSameSample)
{
    // Seven pairs with sustain on and one held note put the voices into every held and keyed state
    // before the reset.
    auto synth = makeSynth (CarrierSynth::superSaw, 7);
    synth.setSustain (true);
    for (int note : { 48, 55, 60, 64 })
        synth.noteOn (note, 1.0f);
    render (synth, 2000);
    synth.noteOff (48);

    const auto phasesBefore = synth.phaseA;
    synth.allNotesOff();

    // The outputs start at 1 so that writing zero can be observed.
    float left = 1.0f, right = 1.0f;
    synth.renderSample (left, right);
    EXPECT_EQ (left, 0.0f);
    EXPECT_EQ (right, 0.0f);
    EXPECT_FALSE (synth.sustainActive);

    for (const auto& voice : synth.voices)
    {
        EXPECT_FALSE (voice.active);
        EXPECT_FALSE (voice.releasing);
        EXPECT_FALSE (voice.heldBySustain);
        EXPECT_EQ (voice.note, -1);
        EXPECT_EQ (voice.envelope, 0.0f);
    }
    // No tail and no phase reset.
    EXPECT_EQ (synth.phaseA, phasesBefore);
}

TEST (CarrierSynthSustain, PrepareFreesVoicesButKeepsPhases)
{
    auto synth = makeSynth();
    synth.setSustain (true);
    synth.noteOn (60, 1.0f);
    render (synth, 100);
    const auto phases = synth.phaseA;

    synth.prepare (44100.0);

    EXPECT_FALSE (synth.voices[0].active);
    EXPECT_EQ (synth.voices[0].note, -1);
    EXPECT_EQ (synth.voices[0].envelope, 0.0f);
    EXPECT_EQ (synth.phaseA, phases);
    EXPECT_FALSE (synth.sustainActive);
}

//==============================================================================
// Pitch bend

TEST (CarrierSynthPitchBend, WheelPositionMapsToTwoSemitones)
{
    struct Case { int value; float target; };
    const Case cases[] {
        { 0, -2.0f },
        { 8192, 0.0f },
        { 16383, 2.0f * 8191.0f / 8192.0f },
        { 4096, -1.0f },
        { -100, -2.0f },    // outside the 14-bit range: clamped
        { 20000, 2.0f },
    };

    for (const auto& c : cases)
    {
        CarrierSynth synth;
        // The target is (value - 8192) / 8192 * 2, clamped to +-2. So 4096 gives -1, 20000 clamps
        // to exactly 2, and 16383 falls one step short. No prepare is needed to set it.
        synth.setPitchWheel (c.value);
        EXPECT_EQ (synth.bendTarget, c.target) << c.value;
    }
}

TEST (CarrierSynthPitchBend, GlideHasFiveMillisecondConstantAndLandsExactly)
{
    auto synth = makeSynth();
    synth.setPitchWheel (0);

    float left = 0.0f, right = 0.0f;
    synth.renderSample (left, right);
    // Each sample moves the bend by bendCoeff of the remaining distance, so one step from 0 toward
    // -2 gives -2 * bendCoeff.
    EXPECT_EQ (synth.bendSemitones, -2.0f * synth.bendCoeff);

    render (synth, 240 - 1);   // one time constant
    EXPECT_NEAR (synth.bendSemitones, -2.0f * (1.0f - std::exp (-1.0f)), 0.01f);

    int samples = 240;
    // The loop ends only on exact equality, so it also proves the glide snaps onto the target.
    while (synth.bendSemitones != synth.bendTarget && samples < 48000)
    {
        synth.renderSample (left, right);
        ++samples;
    }

    EXPECT_EQ (synth.bendSemitones, -2.0f);
    // The ratio is 2^(bend / 12), about 0.8909 for -2 semitones.
    EXPECT_EQ (synth.pitchRatio, std::pow (2.0, -2.0 / 12.0));
    // ln(2 / 1e-4) time constants
    EXPECT_NEAR (samples, 240.0 * std::log (2.0e4), 10.0);

    // Once there it stays put.
    render (synth, 10);
    EXPECT_EQ (synth.bendSemitones, -2.0f);
}

TEST (CarrierSynthPitchBend, BendScalesOscillatorIncrement)
{
    auto synth = makeSynth();
    // Bend, target and ratio are set consistently so the glide is idle and ratio 2 applies from
    // the first sample.
    synth.bendSemitones = 12.0f;
    synth.bendTarget = 12.0f;
    synth.pitchRatio = 2.0;
    synth.noteOn (69, 1.0f);

    const double start = synth.phaseA[0][0];
    render (synth, 1);
    // 880 * 0.99855 / 48000 is about 0.018307 per sample.
    EXPECT_DOUBLE_EQ (synth.phaseA[0][0] - start, 880.0 * 0.99855 / testRate);
}

TEST (CarrierSynthPitchBend, SoundingVoiceFollowsEveryPitchChange)
{
    // How far oscillator A of the given pair advances in one sample.
    const auto step = [] (CarrierSynth& synth, std::size_t pair, std::size_t voice)
    {
        const double before = synth.phaseA[pair][voice];
        render (synth, 1);
        const double delta = synth.phaseA[pair][voice] - before;
        // Adds back the cycle that was dropped if the phase wrapped during the step.
        return delta < 0.0 ? delta + 1.0 : delta;
    };
    const auto expected = [] (double frequency) { return frequency * 0.99855 / testRate; };

    auto synth = makeSynth (CarrierSynth::saw, 1);
    synth.noteOn (69, 1.0f);
    EXPECT_NEAR (step (synth, 0, 0), expected (440.0), 1.0e-12);

    // The bend glides while the voice sounds: every sample at the new ratio.
    synth.setPitchWheel (16383);
    render (synth, 100);
    const double ratio = synth.pitchRatio;
    ASSERT_GT (ratio, 1.02);
    const double bentStep = step (synth, 0, 0);
    // The bend is read after the step. The match shows the bend is updated before the oscillators
    // advance within a sample.
    EXPECT_NEAR (bentStep, expected (440.0 * std::pow (2.0, static_cast<double> (synth.bendSemitones) / 12.0)), 1.0e-12);
    // The ratio keeps rising, so the glide was still in progress during the checked step.
    EXPECT_GT (synth.pitchRatio, ratio);

    // A new note on a sounding voice (every voice busy: the oldest is taken).
    synth.setPitchWheel (8192);
    // 100 ms is about 20 glide time constants, enough to settle back to centre.
    render (synth, 4800);
    // Notes 70 to 76 fill voices 1 to 7, leaving voice 0 as the oldest to steal.
    for (int n = 1; n < 8; ++n)
        synth.noteOn (69 + n, 1.0f);
    synth.noteOn (57, 1.0f);
    ASSERT_EQ (synth.voices[0].note, 57);
    EXPECT_NEAR (step (synth, 0, 0), expected (220.0), 1.0e-12);

    // New unison tables while the voices sound: pair 0 is now the lowest of three.
    synth.unisonCount = 3;
    // updateUnison rebuilds the tables without prepare. With three pairs, pair 0 sits at -12
    // cents.
    synth.updateUnison();
    EXPECT_NEAR (step (synth, 0, 0), expected (220.0 * std::pow (2.0, -12.0 / 1200.0)), 1.0e-12);
}

//==============================================================================
// Level, activity and normalisation

TEST (CarrierSynthLevel, SilenceIsExactlyZero)
{
    auto synth = makeSynth (CarrierSynth::superSaw, 7);
    for (int i = 0; i < 1000; ++i)
    {
        float left = 1.0f, right = 1.0f;
        synth.renderSample (left, right);
        ASSERT_EQ (left, 0.0f);
        ASSERT_EQ (right, 0.0f);
    }
    // Activity stays at zero while no voice sounds.
    EXPECT_EQ (synth.activity, 0.0f);
}

TEST (CarrierSynthLevel, ActivityRisesInFiveAndFallsInOneHundredTwentyMilliseconds)
{
    auto synth = makeSynth();
    synth.noteOn (60, 1.0f);
    // 240 samples is one 5 ms time constant, so activity reaches 1 - e^-1, about 0.632.
    render (synth, 240);
    EXPECT_NEAR (synth.activity, 1.0f - std::exp (-1.0f), 0.01f);

    render (synth, 48000);
    const float start = synth.activity;
    ASSERT_GT (start, 0.999f);

    synth.allNotesOff();
    // Each 5760-sample block is one 120 ms constant, so the ratio is e^-1 (0.368) and then e^-2
    // (0.135).
    render (synth, 5760);   // 120 ms
    EXPECT_NEAR (synth.activity / start, std::exp (-1.0f), 1.0e-3f);

    render (synth, 5760);
    EXPECT_NEAR (synth.activity / start, std::exp (-2.0f), 1.0e-3f);
}

TEST (CarrierSynthLevel, VoiceNormGlidesTowardInverseSquareRoot)
{
    auto synth = makeSynth();
    synth.noteOn (60, 1.0f);
    render (synth, 10000);
    // A single voice gives a norm of exactly 1.
    ASSERT_EQ (synth.voiceNorm, 1.0f);

    synth.noteOn (67, 1.0f);
    render (synth, 1);
    const float target = 1.0f / std::sqrt (2.0f);
    // The norm moves 0.001 of the way to 1/sqrt(2) each sample: 1 - 0.29289 * 0.001 = 0.99971.
    EXPECT_FLOAT_EQ (synth.voiceNorm, 1.0f + (target - 1.0f) * 0.001f);

    float previous = synth.voiceNorm;
    for (int i = 0; i < 1000; ++i)
    {
        render (synth, 1);
        // No later step is larger than the first, so the glide never overshoots or jumps.
        EXPECT_LE (previous - synth.voiceNorm, (1.0f - target) * 0.001f + 1.0e-7f);
        previous = synth.voiceNorm;
    }

    render (synth, 20000);
    // After about 21000 steps the remaining gap is 0.999^21001, about e^-21 of the start.
    EXPECT_NEAR (synth.voiceNorm, 0.70711f, 1.0e-4f);
}

TEST (CarrierSynthLevel, SquareIsScaledByItsWaveformGain)
{
    auto saw = makeSynth (CarrierSynth::saw, 1);
    auto square = makeSynth (CarrierSynth::square, 1);

    // Identical voice state: the square sample is its naive value times the
    // same scale as the saw's, times 0.5754.
    saw.noteOn (69, 1.0f);
    square.noteOn (69, 1.0f);
    float sawLeft = 0.0f, sawRight = 0.0f, squareLeft = 0.0f, squareRight = 0.0f;
    saw.renderSample (sawLeft, sawRight);
    square.renderSample (squareLeft, squareRight);

    const double dtA = 440.0 * 0.99855 / testRate;
    const auto sawA = static_cast<float> (2.0 * dtA - 1.0);
    const float squareA = 1.0f;   // t = dtA < 0.5, no BLEP region, no offset at 50 %
    // Dividing by the naive values leaves the shared scale, so the two sides differ only by
    // waveformGain.
    EXPECT_FLOAT_EQ (squareLeft / squareA, (sawLeft / sawA) * square.waveformGain);
}
