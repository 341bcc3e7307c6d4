/*
 * Exercises the processor's host-facing behaviour: bus layouts, mono-to-stereo copying, edge cases
 * of channel count and block size, choice of tempo, the per-block parameter snapshot, the spectrum
 * ring, reported latency, non-finite input and allocation while processing. Most tests build a
 * processor with makePrepared and feed it blocks through processBlock. Many then compare the
 * output sample for sample with a VocalChainEngine driven directly through Reference. Those
 * comparisons demand exact equality, so any difference in parameters, tempo, sample rate or block
 * split between the two paths shows up as a non-zero error. Each test that installs a play head
 * clears it again with setPlayHead(nullptr) before it returns.
 */
#include "NerrinTestSupport.h"
#include "tests/common/AllocationCounter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

using namespace nerrin_test;

namespace
{
    // Builds a layout with one input and one output bus, so isBusesLayoutSupported and
    // setBusesLayout can be asked about each pairing.
    juce::AudioProcessor::BusesLayout layout (juce::AudioChannelSet input, juce::AudioChannelSet output)
    {
        juce::AudioProcessor::BusesLayout l;
        l.inputBuses.add (input);
        l.outputBuses.add (output);
        return l;
    }

    // Play head whose answer the test controls. With hasPosition false it returns no position at
    // all. With bpm left empty it returns a position that carries no tempo.
    struct FixedTempo final : juce::AudioPlayHead
    {
        std::optional<double> bpm;
        bool hasPosition = true;

        juce::Optional<PositionInfo> getPosition() const override
        {
            if (! hasPosition)
                return {};
            PositionInfo info;
            if (bpm.has_value())
                info.setBpm (*bpm);
            return info;
        }
    };

    // Deterministic uniform noise in [-amplitude, amplitude). The same seed gives the same
    // samples, so two processors, or a processor and the reference, can be fed identical input.
    std::vector<float> noise (int samples, unsigned seed, float amplitude = 0.5f)
    {
        std::mt19937 rng (seed);
        std::uniform_real_distribution<float> dist (-amplitude, amplitude);
        std::vector<float> v (static_cast<size_t> (samples));
        for (auto& x : v)
            x = dist (rng);
        return v;
    }

    // Copies buffer.getNumSamples() values, starting at source[offset], into one channel. The
    // caller must make sure source holds offset plus that many samples.
    void fill (juce::AudioBuffer<float>& buffer, int channel, const std::vector<float>& source, int offset)
    {
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (channel, i, source[static_cast<size_t> (offset + i)]);
    }

    // Runs the engine on its own as the processor should, block by block.
    struct Reference
    {
        // Prepared at the same rate as the processor under test; at any other rate the
        // sample-exact comparisons would fail.
        VocalChainEngine engine;
        explicit Reference (double rate) { engine.prepare (rate); }

        // Processes the n samples at offset in place and sets the parameters before every block.
        // Engine state carries over between calls, just as it does across processBlock calls.
        void process (std::vector<float>& left, std::vector<float>& right, int offset, int n,
                      const ChainParameters& p, double bpm)
        {
            engine.setParameters (p);
            engine.process (left.data() + offset, right.data() + offset, n, bpm);
        }
    };

    // The echo alone at full level, so the tempo decides where an impulse's
    // repeats land.
    ChainParameters echoOnly()
    {
        // Every field not set here, including echoOn and the tempo, keeps its default, and those
        // defaults must match the processor's for the comparisons to be exact.
        ChainParameters p;
        p.toneOn = p.spaceOn = p.verbOn = false;
        p.delay = 1.0f;
        return p;
    }

    // Processor-side twin of echoOnly. The two must change together, or compareWithReference
    // reports a difference that has nothing to do with tempo.
    void setEchoOnly (NerrinProcessor& p)
    {
        for (const auto* id : { "toneOn", "spaceOn", "verbOn" })
            setParameter (p, id, 0.0f);
        setParameter (p, "delay", 1.0f);
    }

    // setRateAndBufferSizeDetails comes first, so the processor's own record of rate and block
    // size agrees with what prepareToPlay is given.
    std::unique_ptr<NerrinProcessor> makePrepared (double rate = 48000.0, int block = 512)
    {
        auto p = std::make_unique<NerrinProcessor>();
        p->setRateAndBufferSizeDetails (rate, block);
        p->prepareToPlay (rate, block);
        return p;
    }

    // Renders `total` samples of an impulse in 512-sample blocks through the
    // processor and, alongside, through a reference engine given `bpm`.
    void compareWithReference (NerrinProcessor& p, double bpm, bool expectEqual)
    {
        // 60 blocks of 512 is 30720 samples, 0.64 s at 48 kHz. The impulse at sample 10 of the
        // first block is mirrored in the reference vectors, which the reference processes in place
        // over the same block boundaries.
        constexpr int block = 512, blocks = 60, total = block * blocks;
        std::vector<float> refLeft (total, 0.0f), refRight (total, 0.0f);
        refLeft[10] = refRight[10] = 0.8f;
        Reference ref (48000.0);

        // Largest absolute difference over both channels. Because both paths run the same engine
        // on the same input, exact zero is required rather than a tolerance.
        double maxDifference = 0.0;
        juce::AudioBuffer<float> buffer (2, block);
        juce::MidiBuffer midi;
        for (int b = 0; b < blocks; ++b)
        {
            buffer.clear();
            if (b == 0)
            {
                buffer.setSample (0, 10, 0.8f);
                buffer.setSample (1, 10, 0.8f);
            }
            p.processBlock (buffer, midi);
            ref.process (refLeft, refRight, b * block, block, echoOnly(), bpm);
            for (int i = 0; i < block; ++i)
            {
                const auto k = static_cast<size_t> (b * block + i);
                maxDifference = std::max (maxDifference, static_cast<double> (std::abs (buffer.getSample (0, i) - refLeft[k])));
                maxDifference = std::max (maxDifference, static_cast<double> (std::abs (buffer.getSample (1, i) - refRight[k])));
            }
        }
        // The unequal case needs more than 1e-3, so a tempo mismatch must move the output clearly,
        // not by rounding noise.
        if (expectEqual)
            EXPECT_EQ (maxDifference, 0.0) << "bpm " << bpm;
        else
            EXPECT_GT (maxDifference, 1e-3) << "bpm " << bpm;
    }
}

// Program handling is fixed: there is a single program named Default, and out-of-range names are
// empty. Selecting program 3 or renaming program 0 changes nothing.
TEST (NerrinProcessor, IdentityAndFixedAnswers)
{
    NerrinProcessor p;
    EXPECT_EQ (p.getName(), "Nerrin");
    EXPECT_DOUBLE_EQ (p.getTailLengthSeconds(), 6.0);
    EXPECT_FALSE (p.acceptsMidi());
    EXPECT_FALSE (p.producesMidi());
    EXPECT_TRUE (p.hasEditor());
    EXPECT_EQ (p.getNumPrograms(), 1);
    EXPECT_EQ (p.getCurrentProgram(), 0);
    EXPECT_EQ (p.getProgramName (0), "Default");
    EXPECT_EQ (p.getProgramName (1), "");
    p.setCurrentProgram (3);
    p.changeProgramName (0, "Mine");
    EXPECT_EQ (p.getCurrentProgram(), 0);
    EXPECT_EQ (p.getProgramName (0), "Default");
    EXPECT_EQ (p.parameters.state.getType().toString(), "NERRIN");
}

TEST (NerrinProcessor, StartsWithStereoBusesAndQuietPublishedValues)
{
    NerrinProcessor p;
    ASSERT_EQ (p.getBusCount (true), 1);
    ASSERT_EQ (p.getBusCount (false), 1);
    EXPECT_EQ (p.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (p.getBus (false, 0)->getName(), "Output");
    EXPECT_TRUE (p.getBus (true, 0)->isEnabled());
    EXPECT_TRUE (p.getBus (false, 0)->isEnabled());
    EXPECT_EQ (p.getBus (true, 0)->getDefaultLayout(), juce::AudioChannelSet::stereo());
    EXPECT_EQ (p.getBus (false, 0)->getDefaultLayout(), juce::AudioChannelSet::stereo());

    // Before any processing, the spectrum ring is empty and no host tempo is published. The rate
    // already reads 48000 even though prepareToPlay has not been called.
    EXPECT_EQ (p.spectrumWriteIndex.load(), 0);
    EXPECT_DOUBLE_EQ (p.currentSampleRate.load(), 48000.0);
    EXPECT_EQ (p.hostBpm.load(), 0.0f);
    EXPECT_EQ (p.getLatencySamples(), 0);
    for (const auto& sample : p.spectrumFifo)
        ASSERT_EQ (sample.load(), 0.0f);
}

TEST (NerrinProcessor, AcceptsStereoOutWithStereoOrMonoInOnly)
{
    using Set = juce::AudioChannelSet;
    NerrinProcessor p;
    // Only a stereo output fed by a mono or stereo input is accepted; a disabled bus on either
    // side is rejected.
    const struct { juce::AudioProcessor::BusesLayout l; bool accepted; const char* what; } cases[] = {
        { layout (Set::stereo(), Set::stereo()), true, "stereo in, stereo out" },
        { layout (Set::mono(), Set::stereo()), true, "mono in, stereo out" },
        { layout (Set::stereo(), Set::mono()), false, "mono out" },
        { layout (Set::mono(), Set::mono()), false, "mono in and out" },
        { layout (Set::stereo(), Set::disabled()), false, "disabled out" },
        { layout (Set::stereo(), Set::create5point1()), false, "multichannel out" },
        { layout (Set::disabled(), Set::stereo()), false, "disabled in" },
        { layout (Set::createLCR(), Set::stereo()), false, "three-channel in" },
        { layout (Set::quadraphonic(), Set::stereo()), false, "quad in" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (p.isBusesLayoutSupported (c.l), c.accepted) << c.what;
    // setBusesLayout reports whether the layout was taken, so the processor's answer must also
    // reach the call a host makes.
    EXPECT_TRUE (p.setBusesLayout (cases[1].l));
    EXPECT_FALSE (p.setBusesLayout (cases[2].l));
}

TEST (NerrinProcessor, MonoInputIsCopiedToBothChannelsBeforeProcessing)
{
    auto mono = makePrepared();
    // After the layout change the processor is prepared again, so both processors start from the
    // same state.
    ASSERT_TRUE (mono->setBusesLayout (layout (juce::AudioChannelSet::mono(), juce::AudioChannelSet::stereo())));
    mono->prepareToPlay (48000.0, 512);
    auto stereo = makePrepared();

    const auto input = noise (512 * 8, 7);
    const auto junk = noise (512 * 8, 99);
    juce::AudioBuffer<float> a (2, 512), b (2, 512);
    juce::MidiBuffer midi;
    for (int block = 0; block < 8; ++block)
    {
        fill (a, 0, input, block * 512);
        fill (a, 1, junk, block * 512); // what a host may leave in the unused channel
        fill (b, 0, input, block * 512);
        fill (b, 1, input, block * 512);
        // The mono processor must ignore channel 1 and use channel 0 for both sides. Its output
        // must then equal, to the exact sample, that of the stereo processor fed the same signal
        // twice.
        mono->processBlock (a, midi);
        stereo->processBlock (b, midi);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 512; ++i)
                ASSERT_EQ (a.getSample (c, i), b.getSample (c, i)) << "block " << block << " channel " << c << " at " << i;
    }
}

TEST (NerrinProcessor, BufferWithFewerThanTwoChannelsIsLeftAlone)
{
    auto p = makePrepared();
    FixedTempo head;
    head.bpm = 128.0;
    p->setPlayHead (&head);
    // comp is moved away from its current value, so a snapshot, had one been taken, would show up
    // in engine.params.
    setParameter (*p, "comp", 0.9f);

    const auto input = noise (256, 3);
    juce::AudioBuffer<float> one (1, 256);
    fill (one, 0, input, 0);
    juce::MidiBuffer midi;
    p->processBlock (one, midi);

    // With one channel the block comes back unaltered and none of the per-block work happens.
    // There are no spectrum writes, no tempo is read from the play head, and comp stays at 0.55
    // instead of 0.9.
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ (one.getSample (0, i), input[static_cast<size_t> (i)]) << i;
    EXPECT_EQ (p->spectrumWriteIndex.load(), 0);
    EXPECT_EQ (p->hostBpm.load(), 0.0f) << "no tempo update";
    EXPECT_FLOAT_EQ (p->engine.params.comp, 0.55f) << "no snapshot";

    // A buffer with no channels at all must also be accepted without touching the ring.
    juce::AudioBuffer<float> none (0, 256);
    p->processBlock (none, midi);
    EXPECT_EQ (p->spectrumWriteIndex.load(), 0);
    p->setPlayHead (nullptr);
}

TEST (NerrinProcessor, ChannelsBeyondTheSecondPassThrough)
{
    auto p = makePrepared();
    const auto input = noise (512, 5);
    juce::AudioBuffer<float> buffer (3, 512);
    for (int c = 0; c < 3; ++c)
        fill (buffer, c, input, 0);
    juce::MidiBuffer midi;
    // The note-on is there only to show that MIDI passes through untouched.
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, static_cast<juce::uint8> (100)), 0);
    p->processBlock (buffer, midi);

    // Channel 2 must keep the input exactly while channels 0 and 1 are processed.
    for (int i = 0; i < 512; ++i)
        ASSERT_EQ (buffer.getSample (2, i), input[static_cast<size_t> (i)]) << i;
    EXPECT_EQ (midi.getNumEvents(), 1) << "MIDI is neither read nor changed";
}

TEST (NerrinProcessor, HostTempoDrivesTheEchoAndIsPublished)
{
    auto p = makePrepared();
    setEchoOnly (*p);
    FixedTempo head;
    head.bpm = 128.0;
    p->setPlayHead (&head);
    compareWithReference (*p, 128.0, true);
    // The tempo used for processing is also published as hostBpm.
    EXPECT_FLOAT_EQ (p->hostBpm.load(), 128.0f);
    p->setPlayHead (nullptr);

    // Here the host reports 128 but the reference runs at 100, so the outputs must differ. This
    // shows that the tempo handed to the engine really moves the repeats, and that the equality
    // above is not trivial.
    auto q = makePrepared();
    setEchoOnly (*q);
    q->setPlayHead (&head);
    compareWithReference (*q, 100.0, false);
    q->setPlayHead (nullptr);
}

TEST (NerrinProcessor, WithoutHostTempoTheTempoParameterIsUsed)
{
    FixedTempo noTempo, noPosition;
    noPosition.hasPosition = false;
    // There are three ways of having no host tempo: no play head, a position without bpm, and no
    // position at all. In each, the engine must run at the tempo parameter, which is 100 by
    // default here.
    const struct { juce::AudioPlayHead* head; const char* what; } cases[] = {
        { nullptr, "no play head" }, { &noTempo, "position without tempo" }, { &noPosition, "no position" },
    };

    for (const auto& c : cases)
    {
        auto p = makePrepared();
        setEchoOnly (*p);
        p->setPlayHead (c.head);
        // A stale value is planted first, so the check below proves hostBpm is cleared to 0 rather
        // than simply never written.
        p->hostBpm.store (55.0f);
        compareWithReference (*p, 100.0, true);
        EXPECT_EQ (p->hostBpm.load(), 0.0f) << c.what;
        p->setPlayHead (nullptr);
    }

    auto p = makePrepared();
    setEchoOnly (*p);
    // With no play head at all, moving the tempo parameter to 150 must move the engine's tempo
    // with it.
    setParameter (*p, "tempo", 150.0f);
    compareWithReference (*p, 150.0, true);
}

TEST (NerrinProcessor, HostTempoIsPassedOnUnchecked)
{
    auto p = makePrepared();
    FixedTempo head;
    // A negative tempo is published as it comes; this test checks only hostBpm, not what the
    // engine makes of that value.
    head.bpm = -20.0;
    p->setPlayHead (&head);
    juce::AudioBuffer<float> buffer (2, 64);
    buffer.clear();
    juce::MidiBuffer midi;
    p->processBlock (buffer, midi);
    EXPECT_FLOAT_EQ (p->hostBpm.load(), -20.0f);

    // Emptying bpm leaves a position with no tempo, which resets the published value to 0.
    head.bpm.reset();
    p->processBlock (buffer, midi);
    EXPECT_EQ (p->hostBpm.load(), 0.0f) << "drops back to 0 when the host stops reporting";
    p->setPlayHead (nullptr);
}

TEST (NerrinProcessor, SnapshotReadsRawValuesTruncatesTheChoiceAndReadsHalfAsOff)
{
    auto p = makePrepared();
    const struct { const char* id; float raw; } raws[] = {
        { "comp", 0.8f },     { "drive", 0.1f },    { "air", 0.2f },      { "width", 0.9f },
        { "delay", 0.4f },    { "delayDiv", 2.9f }, { "reverb", 0.7f },   { "decay", 4.0f },
        { "output", -3.5f },  { "shimmer", 0.6f },  { "delaySync", 0.5f }, { "delayMs", 640.0f },
        { "tempo", 90.0f },   { "lowCut", 80.0f },  { "highCut", 9000.0f }, { "mix", 0.3f },
        { "unison", 0.51f },  { "toneOn", 0.5f },   { "spaceOn", 1.0f },  { "echoOn", 0.0f },
        { "verbOn", 0.49f },
    };
    // Raw values are stored straight into the parameter atoms, bypassing ranges and snapping, so
    // the test sees how processBlock itself converts them.
    for (const auto& r : raws)
        p->parameters.getRawParameterValue (r.id)->store (r.raw);

    juce::AudioBuffer<float> buffer (2, 32);
    buffer.clear();
    juce::MidiBuffer midi;
    p->processBlock (buffer, midi);

    // The snapshot taken in processBlock keeps the following rules. delayDiv is truncated, not
    // rounded, so 2.9 becomes 2. A boolean is on only above 0.5, so 0.51 is on while 0.5 and 0.49
    // are off.
    const auto& s = p->engine.params;
    EXPECT_EQ (s.delayDiv, 2);
    EXPECT_FALSE (s.delaySync) << "exactly 0.5 is off";
    EXPECT_FALSE (s.toneOn) << "exactly 0.5 is off";
    EXPECT_TRUE (s.unison);
    EXPECT_TRUE (s.spaceOn);
    EXPECT_FALSE (s.echoOn);
    EXPECT_FALSE (s.verbOn);
    // Float fields take the raw value unchanged.
    const auto fields = fieldsOf (s);
    for (const auto* id : { "comp", "drive", "air", "width", "delay", "reverb", "decay", "output", "shimmer",
                            "delayMs", "tempo", "lowCut", "highCut", "mix" })
    {
        // Finds the raw value stored for this id. Every id in the list appears in raws, so the
        // dereference always lands on an element.
        const auto& r = *std::find_if (std::begin (raws), std::end (raws), [id] (const auto& x) { return std::string (x.id) == id; });
        // Exact equality shows the float fields are copied without scaling or clamping.
        EXPECT_EQ (fields.at (id), r.raw) << id;
    }
}

TEST (NerrinProcessor, ZeroSampleBlockStillSnapshotsAndTakesTheTempo)
{
    auto p = makePrepared();
    FixedTempo head;
    head.bpm = 128.0;
    p->setPlayHead (&head);
    setParameter (*p, "comp", 0.9f);

    juce::AudioBuffer<float> buffer (2, 100);
    buffer.clear();
    juce::MidiBuffer midi;
    p->processBlock (buffer, midi);
    // 100 samples have now been written, and the ring index becomes the marker that shows whether
    // the empty block writes anything.
    ASSERT_EQ (p->spectrumWriteIndex.load(), 100);

    setParameter (*p, "comp", 0.2f);
    // A block of zero samples must still refresh the snapshot and take the new tempo, yet write
    // nothing to the ring.
    juce::AudioBuffer<float> empty (2, 0);
    head.bpm = 90.0;
    p->processBlock (empty, midi);
    EXPECT_FLOAT_EQ (p->engine.params.comp, 0.2f);
    EXPECT_FLOAT_EQ (p->hostBpm.load(), 90.0f);
    EXPECT_EQ (p->spectrumWriteIndex.load(), 100);
    p->setPlayHead (nullptr);
}

TEST (NerrinProcessor, SpectrumRingHoldsTheOutputsMidAndWraps)
{
    auto p = makePrepared();
    const auto input = noise (20000, 11);
    juce::MidiBuffer midi;

    // Blocks whose sizes cross the end of the ring: 8000 + 192 + 100.
    int written = 0;
    for (const int n : { 8000, 192, 100 })
    {
        juce::AudioBuffer<float> buffer (2, n);
        fill (buffer, 0, input, written);
        // The right channel is the same noise shifted by one sample, so the two channels differ
        // and the mid value is a real average.
        fill (buffer, 1, input, written + 1);
        p->processBlock (buffer, midi);
        for (int i = 0; i < n; ++i)
        {
            // The ring holds 8192 samples, and 0x1fff wraps the running count into it. After 8000
            // + 192 the index lands back on 0, and after the next 100 it is 100.
            const auto k = static_cast<size_t> ((written + i) & 0x1fff);
            // Each slot must hold the processed output's mid, half the sum of left and right,
            // compared exactly.
            ASSERT_EQ (p->spectrumFifo[k].load(), 0.5f * (buffer.getSample (0, i) + buffer.getSample (1, i))) << written + i;
        }
        written += n;
        EXPECT_EQ (p->spectrumWriteIndex.load(), written % 8192) << "after " << written;
    }
    EXPECT_EQ (p->spectrumWriteIndex.load(), 100);

    // One block longer than the ring: the last 8192 outputs stay.
    juce::AudioBuffer<float> big (2, 10000);
    fill (big, 0, input, 0);
    fill (big, 1, input, 3);
    p->processBlock (big, midi);
    // Starting at index 100, 10000 writes end at 10100 mod 8192 = 1908. The block's last 8192
    // samples have overwritten its first 1808.
    EXPECT_EQ (p->spectrumWriteIndex.load(), (100 + 10000) % 8192);
    for (int i = 10000 - 8192; i < 10000; ++i)
    {
        const auto k = static_cast<size_t> ((100 + i) & 0x1fff);
        ASSERT_EQ (p->spectrumFifo[k].load(), 0.5f * (big.getSample (0, i) + big.getSample (1, i))) << i;
    }
}

// With no play head and nothing set, the output must equal an engine given ChainParameters{} and
// 100 bpm at 44.1 kHz. The match must be sample for sample over six blocks of 256.
TEST (NerrinProcessor, OutputIsTheEnginesResult)
{
    auto p = makePrepared (44100.0, 256);
    Reference ref (44100.0);
    const auto left = noise (256 * 6, 21), right = noise (256 * 6, 22);
    auto refLeft = left, refRight = right;
    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    for (int b = 0; b < 6; ++b)
    {
        fill (buffer, 0, left, b * 256);
        fill (buffer, 1, right, b * 256);
        p->processBlock (buffer, midi);
        ref.process (refLeft, refRight, b * 256, 256, ChainParameters {}, 100.0);
        for (int i = 0; i < 256; ++i)
        {
            const auto k = static_cast<size_t> (b * 256 + i);
            ASSERT_EQ (buffer.getSample (0, i), refLeft[k]) << k;
            ASSERT_EQ (buffer.getSample (1, i), refRight[k]) << k;
        }
    }
}

TEST (NerrinProcessor, LatencyIsTheLimiterLookaheadAndIsReportedOncePerChange)
{
    NerrinProcessor p;
    ChangeCounter counter;
    p.addListener (&counter);

    // The expected latency is the rate divided by 1000 with the fraction dropped: 44100 gives 44
    // and 22050 gives 22.
    p.prepareToPlay (44100.0, 512);
    EXPECT_EQ (p.getLatencySamples(), 44);
    EXPECT_DOUBLE_EQ (p.currentSampleRate.load(), 44100.0);
    EXPECT_EQ (counter.latencyChanges, 1);

    // A new block size at the same rate keeps 44, and the listener count shows that no second
    // notification is sent.
    p.prepareToPlay (44100.0, 1024);
    EXPECT_EQ (p.getLatencySamples(), 44);
    EXPECT_EQ (counter.latencyChanges, 1) << "same latency, no second notification";

    const struct { double rate; int latency; } rates[] = { { 48000.0, 48 }, { 96000.0, 96 }, { 22050.0, 22 } };
    int expectedChanges = 1;
    for (const auto& r : rates)
    {
        p.prepareToPlay (r.rate, 512);
        EXPECT_EQ (p.getLatencySamples(), r.latency) << r.rate;
        EXPECT_DOUBLE_EQ (p.currentSampleRate.load(), r.rate);
        EXPECT_EQ (counter.latencyChanges, ++expectedChanges) << r.rate;
    }
    p.removeListener (&counter);
}

TEST (NerrinProcessor, NonFiniteInputCountsAsSilence)
{
    auto p = makePrepared();
    juce::MidiBuffer midi;
    // NaN, +inf and -inf are placed on every 50th sample of block 2 only, chosen in turn by i % 3.
    const float bad[] = { std::nanf (""), std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity() };

    for (int block = 0; block < 60; ++block)
    {
        juce::AudioBuffer<float> buffer (2, 512);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 512; ++i)
                buffer.setSample (c, i, block == 2 && i % 50 == 0
                                            ? bad[i % 3]
                                            : 0.5f * std::sin (0.06f * static_cast<float> (block * 512 + i)));
        p->processBlock (buffer, midi);

        float peak = 0.0f;
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 512; ++i)
            {
                // Every output sample must be finite, both in the bad block and after it.
                ASSERT_TRUE (std::isfinite (buffer.getSample (c, i))) << block;
                peak = std::max (peak, std::abs (buffer.getSample (c, i)));
            }
        // By the last block, 57 blocks after the bad one, the chain must be passing the sine again
        // rather than staying silent.
        if (block == 59)
        {
            EXPECT_GT (peak, 0.01f) << "the chain still passes audio after the bad block";
        }
    }
}

TEST (NerrinProcessor, ProcessingAllocatesNothing)
{
    {
        // The counter itself must be in effect, or the checks below prove nothing.
        static int* volatile sink = nullptr;
        test_support::ScopedAllocationCount probe;
        // sink is volatile, so this new and delete cannot be dropped and give exactly one counted
        // allocation.
        sink = new int (1);
        delete sink;
        ASSERT_EQ (probe.count(), 1);
    }

    // Every section on, unison on, parameters moving between blocks.
    auto p = makePrepared();
    for (const auto* id : { "unison", "toneOn", "spaceOn", "echoOn", "verbOn" })
        setParameter (*p, id, 1.0f);
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;

    for (int block = 0; block < 30; ++block)
    {
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 512; ++i)
                buffer.setSample (c, i, 0.5f * std::sin (0.03f * static_cast<float> (block * 512 + i + c * 7)));

        // The parameters change every block, cycling delaySync, all five delayDiv values from 0 to
        // 4, shimmer and mix. This also covers the work done when settings change.
        setParameter (*p, "delaySync", static_cast<float> (block % 2));
        setParameter (*p, "delayDiv", static_cast<float> (block % 5));
        setParameter (*p, "shimmer", static_cast<float> (block % 4) * 0.3f);
        setParameter (*p, "mix", static_cast<float> (block % 3) * 0.5f);

        // The count covers processBlock alone, so the setParameter calls above may allocate
        // without failing the test.
        test_support::ScopedAllocationCount allocations;
        p->processBlock (buffer, midi);
        ASSERT_EQ (allocations.count(), 0) << "block " << block;
    }
}
