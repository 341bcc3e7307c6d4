/*
 * Exercises LumtaroProcessor from the host's side: its fixed identity answers, bus declarations
 * and accepted layouts, how enabled input buses form the modulator, MIDI counting and timing,
 * output routing for different channel counts, the mix, level and width stages, latency reporting,
 * the parameter snapshot taken into carrierSynth and vocoderBank, block-size edge cases, numeric
 * robustness and the absence of allocation. Most tests get a ready processor from makePrepared,
 * change values with setParameter and read results through copyOut, firstNonZero and the
 * processor's public members. At 48 kHz the output is delayed by 48 samples, so a note at position
 * p is first heard at p + 48. renderSolo turns on carrierSolo so the output is the synthesiser
 * alone.
 */
#include "LumtaroTestSupport.h"
#include "tests/common/AllocationCounter.h"

#include <gtest/gtest.h>

#include <limits>
#include <random>

using namespace lumtaro_test;
using Variant = LumtaroProcessor::Variant;

namespace
{
    // Input sets are added in bus order and followed by one output. An empty list gives a layout
    // with no input buses at all.
    juce::AudioProcessor::BusesLayout layout (std::initializer_list<juce::AudioChannelSet> inputs,
                                              juce::AudioChannelSet output)
    {
        juce::AudioProcessor::BusesLayout l;
        for (const auto& in : inputs)
            l.inputBuses.add (in);
        l.outputBuses.add (output);
        return l;
    }

    // The note-on is on MIDI channel 1 with velocity 100, placed at the given sample position.
    juce::MidiBuffer noteOnAt (int position, int note = 60)
    {
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::noteOn (1, note, static_cast<juce::uint8> (100)), position);
        return midi;
    }

    // Renders one block with the carrier alone, so the output is the synthesiser.
    Rendered renderSolo (LumtaroProcessor& p, juce::MidiBuffer midi, int channels = 2, int samples = 512)
    {
        // The parameter is set before processBlock, so this block already plays solo. It stays on
        // for any later block on the same processor.
        setParameter (p, "carrierSolo", 1.0f);
        juce::AudioBuffer<float> buffer (channels, samples);
        // Cleared so that any input channels carry silence, and any non-zero output comes from the
        // carrier.
        buffer.clear();
        p.processBlock (buffer, midi);
        return copyOut (buffer);
    }

    // Counts listener callbacks. Only the notifications whose details report a latency change are
    // counted as latency changes.
    struct LatencyListener final : juce::AudioProcessorListener
    {
        int latencyChanges = 0;
        int parameterChanges = 0;
        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override { ++parameterChanges; }
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
        {
            // audioProcessorChanged can fire for other kinds of change too, so only the
            // latencyChanged flag is counted.
            latencyChanges += details.latencyChanged ? 1 : 0;
        }
    };
}

TEST (LumtaroProcessor, IdentityAndFixedAnswers)
{
    LumtaroProcessor instrument (Variant::instrument), effect (Variant::effect);
    EXPECT_EQ (instrument.getName(), "LUMTARO");
    EXPECT_EQ (effect.getName(), "LumtaroFX");

    for (auto* p : { &instrument, &effect })
    {
        // Both variants give the same fixed answers, so one loop checks them.
        EXPECT_DOUBLE_EQ (p->getTailLengthSeconds(), 0.2);
        EXPECT_TRUE (p->acceptsMidi());
        EXPECT_FALSE (p->producesMidi());
        EXPECT_FALSE (p->isMidiEffect());
        EXPECT_EQ (p->getNumPrograms(), 1);
        EXPECT_EQ (p->getCurrentProgram(), 0);
        EXPECT_EQ (p->getProgramName (0), "Default");
        // Both atomics start at zero before any block has been processed.
        EXPECT_EQ (p->modulatorPeak.load(), 0.0f);
        EXPECT_EQ (p->noteOnCounter.load(), 0);
    }
}

TEST (LumtaroProcessor, DeclaresItsBusesPerBuild)
{
    LumtaroProcessor instrument (Variant::instrument), effect (Variant::effect);

    // The instrument declares a main input that is off by default and a stereo side-chain that is
    // on by default. The effect declares a single input that is on.
    ASSERT_EQ (instrument.getBusCount (true), 2);
    EXPECT_EQ (instrument.getBus (true, 0)->getName(), "Input");
    EXPECT_FALSE (instrument.getBus (true, 0)->isEnabledByDefault());
    EXPECT_EQ (instrument.getBus (true, 1)->getName(), "Sidechain");
    EXPECT_TRUE (instrument.getBus (true, 1)->isEnabledByDefault());
    EXPECT_EQ (instrument.getBus (true, 1)->getDefaultLayout(), juce::AudioChannelSet::stereo());

    ASSERT_EQ (effect.getBusCount (true), 1);
    EXPECT_EQ (effect.getBus (true, 0)->getName(), "Input");
    EXPECT_TRUE (effect.getBus (true, 0)->isEnabledByDefault());

    for (auto* p : { &instrument, &effect })
    {
        ASSERT_EQ (p->getBusCount (false), 1);
        EXPECT_EQ (p->getBus (false, 0)->getName(), "Output");
        // Both variants output stereo by default.
        EXPECT_EQ (p->getMainBusNumOutputChannels(), 2);
    }
}

TEST (LumtaroProcessor, AcceptsMonoOrStereoOutputsAndInputsThatAreMonoStereoOrOff)
{
    using Set = juce::AudioChannelSet;
    LumtaroProcessor p;

    // Per the test name, the output must be mono or stereo, and each input must be mono, stereo or
    // disabled. 5.1, quad or no output is refused.
    const struct { juce::AudioProcessor::BusesLayout layout; bool accepted; const char* what; } cases[] = {
        { layout ({ Set::disabled(), Set::stereo() }, Set::stereo()), true, "default instrument" },
        { layout ({ Set::stereo(), Set::stereo() }, Set::stereo()), true, "both inputs" },
        { layout ({ Set::mono(), Set::mono() }, Set::mono()), true, "all mono" },
        { layout ({ Set::disabled(), Set::disabled() }, Set::stereo()), true, "no inputs" },
        { layout ({}, Set::stereo()), true, "no input buses at all" },
        { layout ({ Set::stereo() }, Set::mono()), true, "effect, mono out" },
        { layout ({ Set::disabled(), Set::stereo() }, Set::create5point1()), false, "5.1 out" },
        { layout ({ Set::disabled(), Set::stereo() }, Set::disabled()), false, "no output" },
        { layout ({ Set::create5point1(), Set::stereo() }, Set::stereo()), false, "5.1 in" },
        { layout ({ Set::stereo(), Set::quadraphonic() }, Set::stereo()), false, "quad side-chain" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (p.isBusesLayoutSupported (c.layout), c.accepted) << c.what;

    // JUCE's checkBusesLayoutSupported also compares the bus count with the declared buses. The
    // default instrument layout passes it.
    EXPECT_TRUE (p.checkBusesLayoutSupported (cases[0].layout));
    // The 5.1-output layout is refused, and the current layout is kept, so the main output stays
    // at two channels.
    EXPECT_FALSE (p.setBusesLayout (cases[6].layout));
    EXPECT_EQ (p.getMainBusNumOutputChannels(), 2);
}

TEST (LumtaroProcessor, ModulatorIsTheSumOfEachEnabledBusAverage)
{
    // Three sines with distinct frequencies and amplitudes, so each bus's contribution can be told
    // apart in the sum.
    auto a = [] (int i) { return sine (i, 300.0, 48000.0, 0.4f); };
    auto b = [] (int i) { return sine (i, 710.0, 48000.0, 0.3f); };
    auto x = [] (int i) { return sine (i, 1200.0, 48000.0, 0.2f); };

    // Instrument default: only the side-chain (channels 0 and 1 of the buffer).
    {
        // In the default instrument layout the main input is disabled, so buffer channels 0 and 1
        // belong to the side-chain.
        auto p = makePrepared (Variant::instrument);
        juce::AudioBuffer<float> buffer (2, 256);
        for (int i = 0; i < 256; ++i)
        {
            buffer.setSample (0, i, a (i));
            buffer.setSample (1, i, b (i));
        }
        juce::MidiBuffer midi;
        p->processBlock (buffer, midi);

        float peak = 0.0f;
        for (int i = 0; i < 256; ++i)
        {
            // Each bus is averaged over its channels, and the bus averages are summed. The
            // expected value uses the same float operations in the same order because the
            // comparison is exact.
            const float expected = a (i) / 2.0f + b (i) / 2.0f;
            ASSERT_EQ (p->modulatorBuffer[static_cast<size_t> (i)], expected) << i;
            peak = std::max (peak, std::abs (expected));
        }
        // The published peak is the largest absolute modulator sample in the block.
        EXPECT_EQ (p->modulatorPeak.load(), peak);
    }

    // Both inputs: "Input" on channels 0-1, "Sidechain" on 2-3.
    {
        auto p = std::make_unique<LumtaroProcessor> (Variant::instrument);
        // enableAllBuses turns the main input on as well, so the buffer carries four channels: two
        // per input bus.
        ASSERT_TRUE (p->enableAllBuses());
        p->prepareToPlay (48000.0, 256);
        juce::AudioBuffer<float> buffer (4, 256);
        for (int i = 0; i < 256; ++i)
        {
            buffer.setSample (0, i, x (i));
            buffer.setSample (1, i, x (i));
            buffer.setSample (2, i, a (i));
            buffer.setSample (3, i, b (i));
        }
        juce::MidiBuffer midi;
        p->processBlock (buffer, midi);

        for (int i = 0; i < 256; ++i)
        {
            // x/2 + x/2 is the main input's average, and a/2 + b/2 is the side-chain's average.
            const float expected = x (i) / 2.0f + x (i) / 2.0f + a (i) / 2.0f + b (i) / 2.0f;
            ASSERT_EQ (p->modulatorBuffer[static_cast<size_t> (i)], expected) << i;
        }
        // Everything, inputs included, is replaced by the output.
        for (int c = 2; c < 4; ++c)
            for (int i = 0; i < 256; ++i)
                ASSERT_EQ (buffer.getSample (c, i), 0.0f);
    }

    // Effect with a mono input: the one channel, undivided.
    {
        auto p = std::make_unique<LumtaroProcessor> (Variant::effect);
        // With a mono input and stereo output the buffer has two channels, but only channel 0 is
        // input.
        ASSERT_TRUE (p->setBusesLayout (layout ({ juce::AudioChannelSet::mono() }, juce::AudioChannelSet::stereo())));
        p->prepareToPlay (48000.0, 256);
        juce::AudioBuffer<float> buffer (2, 256);
        buffer.clear();
        for (int i = 0; i < 256; ++i)
            buffer.setSample (0, i, -a (i));
        juce::MidiBuffer midi;
        p->processBlock (buffer, midi);
        for (int i = 0; i < 256; ++i)
            ASSERT_EQ (p->modulatorBuffer[static_cast<size_t> (i)], -a (i));
    }

    // No enabled input: silence, and a zero peak.
    {
        auto p = std::make_unique<LumtaroProcessor> (Variant::instrument);
        // With both inputs off, channel 0 belongs to no input bus, so its constant 0.9 must not
        // reach the modulator.
        ASSERT_TRUE (p->setBusesLayout (layout ({ juce::AudioChannelSet::disabled(), juce::AudioChannelSet::disabled() },
                                                juce::AudioChannelSet::stereo())));
        p->prepareToPlay (48000.0, 256);
        juce::AudioBuffer<float> buffer (2, 256);
        for (int i = 0; i < 256; ++i)
            buffer.setSample (0, i, 0.9f);
        juce::MidiBuffer midi;
        p->processBlock (buffer, midi);
        EXPECT_EQ (p->modulatorPeak.load(), 0.0f);
    }
}

TEST (LumtaroProcessor, CountsOnlyHostNoteOnsWithVelocity)
{
    auto p = makePrepared (Variant::instrument);
    juce::MidiBuffer midi;
    // This note-on and the velocity-1 note-on on channel 16 are the two that count. The velocity-0
    // note-on, the note-off and the controller do not.
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, static_cast<juce::uint8> (100)), 0);
    midi.addEvent (juce::MidiMessage::noteOn (16, 64, static_cast<juce::uint8> (1)), 10);
    midi.addEvent (juce::MidiMessage::noteOn (1, 67, static_cast<juce::uint8> (0)), 20);   // a note-off in disguise
    midi.addEvent (juce::MidiMessage::noteOff (1, 60), 30);
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 64, 127), 40);
    // A note from the keyboard state is merged into the block and played, but it is not counted,
    // so the total stays at 2.
    p->keyboardState.noteOn (1, 72, 0.8f);                                               // on-screen keyboard

    juce::AudioBuffer<float> buffer (2, 256);
    buffer.clear();
    p->processBlock (buffer, midi);
    EXPECT_EQ (p->noteOnCounter.load(), 2);

    // The keyboard's note was merged into the block and played.
    bool keyboardNotePlays = false;
    // Scans every voice for an active one playing note 72.
    for (const auto& v : p->carrierSynth.voices)
        keyboardNotePlays |= v.active && v.note == 72;
    EXPECT_TRUE (keyboardNotePlays);

    juce::MidiBuffer empty;
    // A block with no events leaves the counter at 2, so the count accumulates across blocks
    // rather than restarting each block.
    p->processBlock (buffer, empty);
    EXPECT_EQ (p->noteOnCounter.load(), 2);
}

TEST (LumtaroProcessor, EventsActAtTheirSamplePosition)
{
    const int latency = 48;
    // Position 463 sounds at 463 + 48 = 511, the last sample of the 512-sample block. A negative
    // stamp acts at sample 0. A stamp at or past 512 is held over, leaving this block silent (-1).
    const struct { int position; int firstSound; const char* what; } cases[] = {
        { 0, latency, "start of block" },
        { 100, 100 + latency, "mid-block" },
        { 463, 463 + latency, "last frame that leaves in this block" },
        { -5, latency, "stamped before the block: acts at once" },
        { 512, -1, "at the block end: after the last sample" },
        { 900, -1, "behind the block end" },
    };

    for (const auto& c : cases)
    {
        auto p = makePrepared (Variant::instrument);
        const auto out = renderSolo (*p, noteOnAt (c.position));
        EXPECT_EQ (firstNonZero (out[0]), c.firstSound) << c.what;
        EXPECT_EQ (firstNonZero (out[1]), c.firstSound) << c.what;

        // A held-over note starts at the next block's sample 0 and so is heard at 48.
        if (c.firstSound < 0)
        {
            // The note still starts, at the next block's first sample.
            const auto next = renderSolo (*p, {});
            EXPECT_EQ (firstNonZero (next[0]), latency) << c.what;
        }
    }
}

TEST (LumtaroProcessor, EventsAtOnePositionAreHandledWithNothingRenderedBetween)
{
    auto p = makePrepared (Variant::instrument);
    juce::MidiBuffer midi;
    // The note-off at the same position is handled before any sample is rendered, so the voice
    // never sounds.
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, static_cast<juce::uint8> (100)), 100);
    midi.addEvent (juce::MidiMessage::noteOff (1, 60), 100);

    // A voice released before it rendered a sample has no level to release from.
    const auto out = renderSolo (*p, midi);
    EXPECT_EQ (firstNonZero (out[0]), -1);
}

TEST (LumtaroProcessor, MonoOutputGetsTheAverageOfLeftAndRight)
{
    auto stereo = makePrepared (Variant::effect);
    auto mono = std::make_unique<LumtaroProcessor> (Variant::effect);
    // A mono input with a mono output gives a one-channel buffer.
    ASSERT_TRUE (mono->setBusesLayout (layout ({ juce::AudioChannelSet::mono() }, juce::AudioChannelSet::mono())));
    mono->prepareToPlay (48000.0, 512);

    const auto s = renderSolo (*stereo, noteOnAt (0));
    const auto m = renderSolo (*mono, noteOnAt (0), 1);
    ASSERT_EQ (m.channels.size(), 1u);

    bool stereoDiffers = false;
    for (size_t i = 0; i < 512; ++i)
    {
        // The comparison is exact, so the mono sample must equal the stereo pair's average
        // computed in this exact form.
        ASSERT_EQ (m[0][i], (s[0][i] + s[1][i]) * 0.5f) << i;
        stereoDiffers |= s[0][i] != s[1][i];
    }
    // The stereo render must really differ between left and right, or the average check would
    // prove nothing.
    EXPECT_TRUE (stereoDiffers);

    // Beside a stereo side-chain the buffer has two channels: the mono output
    // then carries the left side alone.
    auto instrument = std::make_unique<LumtaroProcessor> (Variant::instrument);
    // The stereo side-chain forces a two-channel buffer. The mono output is written to channel 0,
    // and the test expects it to match the stereo left channel sample for sample.
    ASSERT_TRUE (instrument->setBusesLayout (layout ({ juce::AudioChannelSet::disabled(), juce::AudioChannelSet::stereo() },
                                                     juce::AudioChannelSet::mono())));
    instrument->prepareToPlay (48000.0, 512);
    const auto left = renderSolo (*instrument, noteOnAt (0), 2);
    for (size_t i = 0; i < 512; ++i)
        ASSERT_EQ (left[0][i], s[0][i]) << i;
}

TEST (LumtaroProcessor, FourChannelBufferGetsOutputOnTheFirstTwoOnly)
{
    auto p = std::make_unique<LumtaroProcessor> (Variant::instrument);
    ASSERT_TRUE (p->enableAllBuses());
    p->prepareToPlay (48000.0, 512);

    juce::AudioBuffer<float> buffer (4, 512);
    for (int c = 0; c < 4; ++c)
        for (int i = 0; i < 512; ++i)
            buffer.setSample (c, i, sine (i, 220.0));
    setParameter (*p, "carrierSolo", 1.0f);
    auto midi = noteOnAt (0);
    p->processBlock (buffer, midi);

    // Channels 0-1 carry the output from sample 48. Channels 2-3, which held side-chain input, end
    // up all zero.
    EXPECT_EQ (firstNonZero (copyOut (buffer)[0]), 48);
    EXPECT_EQ (firstNonZero (copyOut (buffer)[1]), 48);
    EXPECT_EQ (firstNonZero (copyOut (buffer)[2]), -1);
    EXPECT_EQ (firstNonZero (copyOut (buffer)[3]), -1);
}

TEST (LumtaroProcessor, MixZeroIsTheDryModulatorScaledByLevelAndMixOneHasNoDry)
{
    for (const float mix : { 0.0f, 1.0f })
    {
        auto p = std::make_unique<LumtaroProcessor> (Variant::effect);
        // These values are set before prepareToPlay, and the exact checks from sample 48 on show
        // that the first block already runs at them.
        setParameter (*p, "mix", mix);
        setParameter (*p, "level", -6.0f);
        p->prepareToPlay (48000.0, 512);

        juce::AudioBuffer<float> buffer (2, 512);
        for (int i = 0; i < 512; ++i)
        {
            buffer.setSample (0, i, sine (i, 440.0));
            buffer.setSample (1, i, sine (i, 440.0));
        }
        juce::MidiBuffer midi;
        p->processBlock (buffer, midi);

        // -6 dB is a gain of about 0.501.
        const float gain = juce::Decibels::decibelsToGain (-6.0f);
        for (int i = 0; i < 512; ++i)
        {
            // At mix 0 the output is the modulator, which is the average of the two channels,
            // delayed by 48 samples and scaled by the level. Before sample 48 it is zero. At mix 1
            // the effect gets no note, so the carrier is silent and every sample is zero.
            const float expected = mix == 0.0f && i >= 48 ? (sine (i - 48, 440.0) / 2.0f + sine (i - 48, 440.0) / 2.0f) * gain
                                                          : 0.0f;
            ASSERT_EQ (buffer.getSample (0, i), expected) << "mix " << mix << " at " << i;
            ASSERT_EQ (buffer.getSample (1, i), expected) << "mix " << mix << " at " << i;
        }
    }
}

TEST (LumtaroProcessor, WidthScalesTheSideSignal)
{
    // Reference carrier, rendered by a synthesiser of its own.
    CarrierSynth reference;
    // The reference uses the same rate and a velocity of 100/127, matching noteOnAt, so its
    // samples line up with the processor's delayed output.
    reference.prepare (48000.0);
    reference.noteOn (60, 100.0f / 127.0f);
    std::vector<float> refL (512), refR (512);
    for (size_t i = 0; i < 512; ++i)
        reference.renderSample (refL[i], refR[i]);

    // At width 0 both channels carry the mid signal (l + r)/2. At width 1 left and right come
    // through as rendered. The tolerance allows for rounding in the mid/side path.
    for (const float width : { 0.0f, 1.0f })
    {
        auto p = std::make_unique<LumtaroProcessor> (Variant::instrument);
        setParameter (*p, "width", width);
        p->prepareToPlay (48000.0, 512);
        const auto out = renderSolo (*p, noteOnAt (0));

        // Comparison starts at 48 because the processor's output is delayed by that many samples
        // relative to the reference.
        for (size_t i = 48; i < 512; ++i)
        {
            const float l = refL[i - 48], r = refR[i - 48];
            if (width == 0.0f)
            {
                ASSERT_EQ (out[0][i], out[1][i]) << i;
                ASSERT_NEAR (out[0][i], (l + r) * 0.5f, 1e-6f) << i;
            }
            else
            {
                ASSERT_NEAR (out[0][i], l, 1e-6f) << i;
                ASSERT_NEAR (out[1][i], r, 1e-6f) << i;
            }
        }
    }
}

TEST (LumtaroProcessor, ReportsTheLimiterLookaheadAsLatencyOnlyWhenItChanges)
{
    LumtaroProcessor p;
    LatencyListener listener;
    p.addListener (&listener);

    p.prepareToPlay (44100.0, 512);
    // The latency is 44 samples at 44.1 kHz and 96 at 96 kHz, about one millisecond in both cases.
    EXPECT_EQ (p.getLatencySamples(), 44);
    EXPECT_EQ (listener.latencyChanges, 1);

    // Changing only the block size leaves the latency at 44, so the listener is not notified
    // again.
    p.prepareToPlay (44100.0, 256);
    EXPECT_EQ (listener.latencyChanges, 1);

    p.prepareToPlay (96000.0, 512);
    EXPECT_EQ (p.getLatencySamples(), 96);
    EXPECT_EQ (listener.latencyChanges, 2);

    p.removeListener (&listener);
}

TEST (LumtaroProcessor, SnapshotMapsCarrierUnisonAndBands)
{
    // Unison off gives one pair. Unison on gives the voices count. Super Saw gives seven in every
    // row here, and Square with unison on and seven voices also gives seven.
    const struct { float carrier, unison, voices; int pairs; } cases[] = {
        { 1, 0, 3, 7 },   // Super Saw always runs seven pairs
        { 1, 1, 2, 7 },
        { 0, 0, 5, 1 },   // unison off: one pair
        { 0, 1, 3, 3 },
        { 2, 1, 7, 7 },
    };

    for (const auto& c : cases)
    {
        auto p = makePrepared (Variant::instrument);
        setParameter (*p, "carrier", c.carrier);
        setParameter (*p, "unison", c.unison);
        setParameter (*p, "voices", c.voices);
        setParameter (*p, "pwm", 0.95f);
        juce::AudioBuffer<float> buffer (2, 64);
        juce::MidiBuffer midi;
        p->processBlock (buffer, midi);
        EXPECT_EQ (p->carrierSynth.waveform, static_cast<int> (c.carrier));
        EXPECT_EQ (p->carrierSynth.unisonCount, c.pairs) << c.carrier << " " << c.unison << " " << c.voices;
        EXPECT_FLOAT_EQ (p->carrierSynth.pulseWidth, 0.95f);
    }

    // Bands choice indices map to counts 0→4, 3→16 and 5→32. Four blocks are run before numBands
    // and the published bandLevelCount are read.
    for (const auto& [index, count] : { std::pair { 0, 4 }, std::pair { 3, 16 }, std::pair { 5, 32 } })
    {
        auto p = makePrepared (Variant::instrument);
        setParameter (*p, "bands", static_cast<float> (index));
        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;
        for (int block = 0; block < 4; ++block)
            p->processBlock (buffer, midi);
        EXPECT_EQ (p->vocoderBank.numBands, count);
        EXPECT_EQ (p->vocoderBank.bandLevelCount.load(), count);
    }
}

TEST (LumtaroProcessor, ZeroLengthAndOversizedBlocks)
{
    auto p = makePrepared (Variant::instrument, 48000.0, 256);

    // Even a zero-length block handles its MIDI, resets the peak from 0.7 to zero and publishes
    // band levels.
    juce::AudioBuffer<float> empty (2, 0);
    auto midi = noteOnAt (0);
    p->modulatorPeak.store (0.7f);
    p->processBlock (empty, midi);
    EXPECT_EQ (p->modulatorPeak.load(), 0.0f);
    EXPECT_EQ (p->noteOnCounter.load(), 1);
    EXPECT_TRUE (p->carrierSynth.voices[0].active);
    EXPECT_GT (p->vocoderBank.bandLevelCount.load(), 0);

    // Four times the announced size: processed in full.
    juce::AudioBuffer<float> big (2, 1024);
    for (int i = 0; i < 1024; ++i)
        big.setSample (0, i, sine (i, 500.0));
    juce::MidiBuffer none;
    setParameter (*p, "carrierSolo", 1.0f);
    p->processBlock (big, none);
    EXPECT_GE (p->modulatorBuffer.size(), 1024u);
    EXPECT_NE (big.getSample (0, 1023), 0.0f);
}

TEST (LumtaroProcessor, OutputStaysFiniteAndWithinFullScaleUnderRandomUse)
{
    // A fixed seed makes the random sequence, and any failure, reproducible.
    std::mt19937 rng (2024);
    std::uniform_real_distribution<float> unit (0.0f, 1.0f);

    for (const auto variant : { Variant::instrument, Variant::effect })
    {
        auto p = makePrepared (variant, 44100.0, 256);
        for (int block = 0; block < 300; ++block)
        {
            // Every tenth block each parameter is set: about 30% of the time to an end of its
            // range (0 or 1), otherwise to a random normalised value.
            if (block % 10 == 0)
                for (auto* param : p->getParameters())
                    param->setValueNotifyingHost (unit (rng) < 0.3f ? (unit (rng) < 0.5f ? 0.0f : 1.0f) : unit (rng));

            juce::AudioBuffer<float> buffer (2, 256);
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < 256; ++i)
                    buffer.setSample (c, i, (unit (rng) * 2.0f - 1.0f) * 4.0f);

            juce::MidiBuffer midi;
            for (int e = 0; e < 4; ++e)
            {
                // Notes fall in the range 24..103.
                const int note = 24 + static_cast<int> (unit (rng) * 80.0f);
                const int pos = static_cast<int> (unit (rng) * 256.0f);
                if (unit (rng) < 0.6f)
                    midi.addEvent (juce::MidiMessage::noteOn (1, note, unit (rng)), pos);
                else if (unit (rng) < 0.5f)
                    midi.addEvent (juce::MidiMessage::pitchWheel (1, static_cast<int> (unit (rng) * 16383.0f)), pos);
                else
                    midi.addEvent (juce::MidiMessage::noteOff (1, note), pos);
            }
            p->processBlock (buffer, midi);

            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < 256; ++i)
                {
                    const float v = buffer.getSample (c, i);
                    ASSERT_TRUE (std::isfinite (v)) << block;
                    ASSERT_LE (std::abs (v), 1.0f) << block;
                }
        }
    }
}

TEST (LumtaroProcessor, NonFiniteInputCountsAsSilence)
{
    auto p = makePrepared (Variant::effect);
    auto midi = noteOnAt (0);
    // The bad samples are NaN, +infinity and -infinity.
    const float bad[] = { std::nanf (""), std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity() };

    for (int block = 0; block < 40; ++block)
    {
        juce::AudioBuffer<float> buffer (2, 512);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 512; ++i)
                buffer.setSample (c, i, block == 2 && i % 50 == 0 ? bad[i % 3] : sine (block * 512 + i, 700.0));
        p->processBlock (buffer, midi);
        // The note-on is sent in the first block only, and the note keeps sounding in later
        // blocks.
        midi.clear();

        float peak = 0.0f;
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 512; ++i)
            {
                ASSERT_TRUE (std::isfinite (buffer.getSample (c, i))) << block;
                peak = std::max (peak, std::abs (buffer.getSample (c, i)));
            }
        if (block == 39)
        {
            // The 37 clean blocks after the damaged one must be enough for the output to return to
            // a clearly audible level.
            EXPECT_GT (peak, 0.01f) << "the vocoder still sounds after the bad block";
        }
    }
}

TEST (LumtaroProcessor, ProcessingAllocatesNothing)
{
    {
        // The counter itself must be in effect, or the checks below prove nothing.
        static int* volatile sink = nullptr;
        // One new/delete inside the probe's scope must count exactly one allocation, which shows
        // the counting hooks are active.
        test_support::ScopedAllocationCount probe;
        sink = new int (1);
        delete sink;
        ASSERT_EQ (probe.count(), 1);
    }

    // Worst case: Super Saw, 32 bands, every kind of event the block handles,
    // and parameter changes between blocks (waveform, unison, bands, formant).
    auto p = makePrepared (Variant::instrument, 48000.0, 512);
    setParameter (*p, "carrier", 1.0f);
    juce::AudioBuffer<float> buffer (2, 512);

    for (int block = 0; block < 30; ++block)
    {
        for (int i = 0; i < 512; ++i)
        {
            buffer.setSample (0, i, sine (block * 512 + i, 300.0));
            buffer.setSample (1, i, sine (block * 512 + i, 5000.0, 48000.0, 0.2f));
        }

        juce::MidiBuffer midi;
        // Each block carries a note-on, a pitch bend, a sustain pedal toggled between blocks and a
        // note-off. Block 20 adds all-notes-off.
        midi.addEvent (juce::MidiMessage::noteOn (1, 40 + block % 30, static_cast<juce::uint8> (100)), 10);
        midi.addEvent (juce::MidiMessage::pitchWheel (1, (block * 977) % 16384), 100);
        midi.addEvent (juce::MidiMessage::controllerEvent (1, 64, block % 2 == 0 ? 127 : 0), 200);
        midi.addEvent (juce::MidiMessage::noteOff (1, 40 + (block + 20) % 30), 300);
        if (block == 20)
            midi.addEvent (juce::MidiMessage::allNotesOff (1), 400);

        // Parameters change before the counting scope opens, so allocations made by setParameter
        // itself are not counted. The carrier, unison, bands and formant changes must then be
        // absorbed inside processBlock without allocating.
        setParameter (*p, "carrier", static_cast<float> (block % 3));
        setParameter (*p, "unison", static_cast<float> (block % 2));
        setParameter (*p, "bands", static_cast<float> (block % 6));
        setParameter (*p, "formant", static_cast<float> (block % 7) - 3.0f);

        // Only processBlock runs inside this scope.
        test_support::ScopedAllocationCount allocations;
        p->processBlock (buffer, midi);
        ASSERT_EQ (allocations.count(), 0) << "block " << block;
    }
}
