// How MIDI plays the carrier, measured on the output with the carrier soloed:
// pitch wheel, all-notes-off and all-sound-off, sustain (pedal and switch),
// envelopes, velocity, chord normalisation and voice stealing.
#include "LumtaroTestSupport.h"

#include <gtest/gtest.h>

using namespace lumtaro_test;
using Variant = LumtaroProcessor::Variant;

namespace
{
    constexpr int latency = 48;

    Session soloCarrier()
    {
        Session s (Variant::instrument);
        s.set ("carrierSolo", 1.0f).set ("width", 1.0f).set ("level", 0.0f);
        return s;
    }

    // Fundamental of a saw note at full velocity, one voice, one pair: half scale times 2/pi.
    const double sawFundamental = 1.0 / M_PI;

    double periodsOf (int note, double periods) { return periods * 48000.0 / (noteHz (note) * leftDetune); }

    // Level of the note's fundamental over ten periods centred on `atMs` (time
    // of the MIDI, the limiter's delay taken off).
    double levelAt (const Session::Take& out, double atMs, int note, double windowMs = 0.0)
    {
        const auto window = static_cast<size_t> (windowMs > 0.0 ? ms (windowMs) : std::lround (periodsOf (note, 10.0)));
        return amplitudeAt (out.left, static_cast<size_t> (latency + ms (atMs)) - window / 2, window, noteHz (note) * leftDetune);
    }

    // Level change in dB after this long in release (150 ms time constant).
    double releasedBy (double milliseconds) { return -20.0 * std::log10 (std::exp (1.0)) * milliseconds / 150.0; }
}

//==============================================================================

TEST (LumtaroMidi, PitchWheelBendsUpToTwoSemitonesEitherWay)
{
    const struct { int wheel; double semitones; } cases[] = {
        { 8192, 0.0 }, { 0, -2.0 }, { 16383, 2.0 * 8191.0 / 8192.0 }, { 4096, -1.0 }, { 12288, 1.0 },
    };

    for (const auto& c : cases)
    {
        // The wheel moves while the note already sounds; the bend glides in
        // about 5 ms and is measured once it has arrived.
        auto s = soloCarrier();
        s.prepare().noteOn (0, 69).at (ms (100), juce::MidiMessage::pitchWheel (1, c.wheel));
        const auto out = s.run (ms (1200));

        const double expected = 440.0 * leftDetune * std::pow (2.0, c.semitones / 12.0);
        const double measured = strongestFrequency (out.left, static_cast<size_t> (ms (160)), 48000, 380.0, 500.0);
        EXPECT_NEAR (measured, expected, 0.05) << "wheel " << c.wheel;

        const double before = strongestFrequency (out.left, 0, static_cast<size_t> (ms (100)), 420.0, 460.0);
        EXPECT_NEAR (before, 440.0 * leftDetune, 0.5) << "wheel " << c.wheel;
    }
}

TEST (LumtaroMidi, PitchWheelGlidesInsteadOfJumping)
{
    // A saw's rising zero crossings, interpolated, give each period's length.
    auto s = soloCarrier();
    const int move = ms (200) + 13;
    s.prepare().noteOn (0, 81).at (move, juce::MidiMessage::pitchWheel (1, 0));
    const auto out = s.run (ms (300));

    std::vector<double> crossings;
    for (size_t i = 1; i < out.left.size(); ++i)
        if (out.left[i - 1] < 0.0f && out.left[i] >= 0.0f)
            crossings.push_back (static_cast<double> (i - 1) + out.left[i - 1] / (out.left[i - 1] - out.left[i]));

    auto periodAfter = [&] (double position)
    {
        for (size_t k = 0; k + 1 < crossings.size(); ++k)
            if (crossings[k] >= position)
                return crossings[k + 1] - crossings[k];
        return 0.0;
    };

    const double before = 48000.0 / (880.0 * leftDetune);
    const double bent = before * std::pow (2.0, 2.0 / 12.0);
    const double from = move + latency;
    EXPECT_NEAR (periodAfter (from - 200), before, 0.01);
    EXPECT_LT (periodAfter (from), before * 1.03) << "the first period after the move is barely longer";
    EXPECT_GT (periodAfter (from + ms (3)), before * 1.03) << "halfway after about 3.5 ms";
    EXPECT_LT (periodAfter (from + ms (3)), bent * 0.98);
    EXPECT_NEAR (periodAfter (from + ms (40)), bent, 0.01);
}

TEST (LumtaroMidi, AllNotesOffAndAllSoundOffSilenceAtOnceWhileANoteOffLeavesATail)
{
    const int cut = ms (300) + 7; // not on a block boundary
    const struct { const char* what; int controller; } cases[] = {
        { "all sound off", 120 }, { "all notes off", 123 }, { "note-offs", -1 },
    };

    for (const auto& c : cases)
    {
        auto s = soloCarrier();
        s.prepare().noteOn (0, 57).noteOn (0, 64).noteOn (0, 69);
        // The pedal is down: only the controllers cut through it, and they lift it.
        s.controller (ms (10), 64, 127);
        if (c.controller >= 0)
            s.controller (cut, c.controller, 0);
        else
            s.noteOff (cut, 57).noteOff (cut, 64).noteOff (cut, 69).controller (cut, 64, 0);

        // After the cut, a new note and its note-off: the pedal no longer holds it.
        s.noteOn (ms (600), 60).noteOff (ms (700), 60);
        const auto out = s.run (ms (1000));

        const auto afterCut = static_cast<size_t> (cut + latency);
        EXPECT_NE (out.left[afterCut - 1], 0.0f) << c.what;
        if (c.controller >= 0)
        {
            EXPECT_EQ (peak (out.left, afterCut, static_cast<size_t> (ms (250))), 0.0f) << c.what;
            EXPECT_EQ (peak (out.right, afterCut, static_cast<size_t> (ms (250))), 0.0f) << c.what;
        }
        else
        {
            // The release has a 150 ms time constant: a third of the level after 150 ms.
            EXPECT_GT (peak (out.left, afterCut + static_cast<size_t> (ms (140)), 480), 0.05f) << c.what;
        }

        // 100 ms into the new note's release it has fallen, not held.
        EXPECT_NEAR (toDb (levelAt (out, 800, 60) / levelAt (out, 670, 60)), releasedBy (100.0), 0.5) << c.what;
    }
}

TEST (LumtaroMidi, NotesAttackInFiveAndReleaseInOneHundredFiftyMilliseconds)
{
    auto s = soloCarrier();
    s.prepare().noteOn (0, 81).noteOff (ms (500), 81);
    const auto out = s.run (ms (1000));

    // A second note, held throughout, is not released with the first.
    {
        auto pair = soloCarrier();
        pair.prepare().noteOn (0, 81).noteOn (0, 64).noteOff (ms (500), 81);
        const auto both = pair.run (ms (1000));
        EXPECT_NEAR (toDb (levelAt (both, 900, 64, 100.0) / levelAt (both, 400, 64, 100.0)), 0.0, 0.2) << "the other note plays on";
        EXPECT_LT (toDb (levelAt (both, 900, 81, 100.0) / levelAt (both, 400, 81, 100.0)), -20.0);
    }

    // Attack: one period around 5 ms holds about 63 % of the final level.
    const auto period = static_cast<size_t> (std::lround (48000.0 / (880.0 * leftDetune)));
    const double steady = rms (out.left, static_cast<size_t> (latency + ms (300)), 20 * period);
    EXPECT_NEAR (rms (out.left, static_cast<size_t> (latency + ms (5)) - period / 2, period) / steady, 1.0 - std::exp (-1.0), 0.06);
    EXPECT_NEAR (levelAt (out, 300, 81), sawFundamental, 0.02 * sawFundamental) << "a saw at half scale";

    // Release: 150 ms later the level is e^-1 of what it was.
    EXPECT_NEAR (toDb (levelAt (out, 700, 81) / levelAt (out, 550, 81)), releasedBy (150.0), 0.3);
}

TEST (LumtaroMidi, SustainPedalAndSustainSwitchHoldReleasedNotes)
{
    const struct
    {
        const char* what;
        bool sustainSwitch;
        int pedalDown; // pedal value before the note-off, -1 for none
        bool held;
    } cases[] = {
        { "no sustain", false, -1, false },
        { "pedal down", false, 127, true },
        { "pedal at 64", false, 64, true },
        { "pedal at 63 is up", false, 63, false },
        { "sustain switch", true, -1, true },
        { "switch and pedal", true, 127, true },
    };

    for (const auto& c : cases)
    {
        auto s = soloCarrier();
        s.set ("sustain", c.sustainSwitch ? 1.0f : 0.0f).prepare();
        s.noteOn (0, 57).noteOn (ms (5), 64);
        if (c.pedalDown >= 0)
            s.controller (ms (50), 64, c.pedalDown);
        s.noteOff (ms (200), 57).noteOff (ms (200), 64);
        // The pedal comes up at 600 ms: that releases only when the switch is off.
        s.controller (ms (600), 64, 0);
        const auto out = s.run (ms (1100));

        // Both notes, over 100 ms windows that keep them apart.
        for (const int note : { 57, 64 })
        {
            const double before = levelAt (out, 140, note, 100.0);
            const double held = levelAt (out, 550, note, 100.0);
            const double later = levelAt (out, 900, note, 100.0);
            ASSERT_GT (before, 0.05) << c.what;

            if (! c.held)
            {
                // Released at 200 ms.
                EXPECT_NEAR (toDb (held / before), releasedBy (350.0), 0.5) << c.what << ", note " << note;
            }
            else
            {
                EXPECT_NEAR (toDb (held / before), 0.0, 0.3) << c.what << ", note " << note;
                if (c.sustainSwitch)
                    EXPECT_NEAR (toDb (later / before), 0.0, 0.3) << c.what << ", note " << note << ": pedal up keeps the switch's notes";
                else
                    EXPECT_NEAR (toDb (later / held), releasedBy (300.0), 0.5) << c.what << ", note " << note << ": pedal up releases";
            }
        }
    }

    // Turning the switch off releases what it held, all notes together.
    auto s = soloCarrier();
    s.set ("sustain", 1.0f).prepare().noteOn (0, 57).noteOff (ms (100), 57);
    const auto first = s.run (ms (400));
    s.set ("sustain", 0.0f);
    auto second = s.run (ms (400));
    const double held = levelAt (first, 200, 57);
    EXPECT_NEAR (toDb (levelAt (first, 330, 57) / held), 0.0, 0.3);
    EXPECT_NEAR (toDb (levelAt (second, 150, 57) / held), releasedBy (150.0), 0.5);
}

TEST (LumtaroMidi, VelocityAndRepeatedNotesSetTheLevelOfOneVoice)
{
    auto fundamentalOf = [] (std::initializer_list<int> velocities)
    {
        auto s = soloCarrier();
        s.prepare();
        int when = 0;
        for (int v : velocities)
            s.noteOn (when, 57, v), when += ms (50);
        const auto out = s.run (ms (700));
        return amplitudeAt (out.left, static_cast<size_t> (ms (200)), 24000, noteHz (57) * leftDetune);
    };

    EXPECT_NEAR (fundamentalOf ({ 127 }), sawFundamental, 0.02 * sawFundamental);
    EXPECT_NEAR (fundamentalOf ({ 32 }), sawFundamental * (0.25 + 0.75 * 32.0 / 127.0), 0.02 * sawFundamental);
    EXPECT_NEAR (fundamentalOf ({ 1 }), sawFundamental * (0.25 + 0.75 / 127.0), 0.02 * sawFundamental);

    // A repeated note plays on its own voice with the new velocity: no second
    // voice, no doubling.
    EXPECT_NEAR (fundamentalOf ({ 127, 127 }), sawFundamental, 0.02 * sawFundamental);
    EXPECT_NEAR (fundamentalOf ({ 127, 32 }), sawFundamental * (0.25 + 0.75 * 32.0 / 127.0), 0.02 * sawFundamental);

    // A note-on with velocity 0 is a note-off.
    auto s = soloCarrier();
    s.prepare().noteOn (0, 57).at (ms (200), juce::MidiMessage::noteOn (1, 57, static_cast<juce::uint8> (0)));
    const auto out = s.run (ms (600));
    EXPECT_NEAR (toDb (levelAt (out, 500, 57) / levelAt (out, 150, 57)), releasedBy (300.0), 0.5);
}

TEST (LumtaroMidi, ChordsAreNormalisedAndANinthNoteStealsTheOldest)
{
    // Eight notes within one octave, so no note's harmonics land on another's fundamental.
    const int notes[] = { 60, 61, 62, 63, 64, 65, 66, 67 };
    const int ninth = 69, steal = ms (700);

    // 12 dB down, so that eight notes stay clear of the limiter.
    const double gain = std::pow (10.0, -12.0 / 20.0);
    auto s = soloCarrier();
    s.set ("level", -12.0f).prepare();
    for (int k = 0; k < 8; ++k)
        s.noteOn (ms (10) * k, notes[k]);
    s.noteOn (steal, ninth);
    const auto out = s.run (ms (1400));

    auto amplitude = [&] (int note, double fromMs)
    {
        return amplitudeAt (out.left, static_cast<size_t> (ms (fromMs)), 24000, noteHz (note) * leftDetune);
    };

    // Eight voices share the level by 1/sqrt(8).
    const double each = gain * sawFundamental / std::sqrt (8.0);
    for (int note : notes)
        EXPECT_NEAR (amplitude (note, 150), each, 0.05 * each) << "note " << note << " of the chord";
    EXPECT_LT (amplitude (ninth, 150), 0.01 * each);

    // The ninth note takes the voice of the first (the oldest note-on); the rest play on.
    EXPECT_LT (amplitude (notes[0], 780), 0.02 * each) << "the oldest note is gone";
    EXPECT_NEAR (amplitude (ninth, 780), each, 0.05 * each) << "the ninth note sounds";
    for (int k = 1; k < 8; ++k)
        EXPECT_NEAR (amplitude (notes[k], 780), each, 0.05 * each) << "note " << notes[k] << " keeps sounding";

    // A second note does not make the first one drop at once: the share glides
    // (about 20 ms) from 1 toward 1/sqrt(2).
    {
        auto pair = soloCarrier();
        pair.prepare().noteOn (0, 57).noteOn (ms (300), 76);
        const auto c = pair.run (ms (600));
        const double f = noteHz (57) * leftDetune;
        const double alone = amplitudeAt (c.left, static_cast<size_t> (ms (200)), 4800, f);
        const double justAfter = amplitudeAt (c.left, static_cast<size_t> (ms (300) + latency), 1440, f);
        EXPECT_GT (justAfter / alone, 0.8);
        EXPECT_LT (justAfter / alone, 0.95);
        EXPECT_NEAR (amplitudeAt (c.left, static_cast<size_t> (ms (450)), 4800, f) / alone, 1.0 / std::sqrt (2.0), 0.02);
    }

    // Smaller chords: two and four notes share by 1/sqrt(2) and 1/2.
    for (const int count : { 1, 2, 4 })
    {
        auto chord = soloCarrier();
        chord.prepare();
        for (int k = 0; k < count; ++k)
            chord.noteOn (0, notes[2 * k]);
        const auto c = chord.run (ms (700));
        for (int k = 0; k < count; ++k)
            EXPECT_NEAR (amplitudeAt (c.left, static_cast<size_t> (ms (150)), 24000, noteHz (notes[2 * k]) * leftDetune),
                         sawFundamental / std::sqrt (static_cast<double> (count)), 0.05 * sawFundamental / std::sqrt (static_cast<double> (count)))
                << count << " notes";
    }
}
