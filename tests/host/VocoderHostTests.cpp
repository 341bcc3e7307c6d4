/*
 * Loads the two built plug-in bundles, an instrument and an effect, the way a host would, and
 * checks what the host sees: the scan description, buses, parameters and their default texts,
 * latency and tail, factory class IDs and flags, rendered audio, a state round trip, odd block
 * sizes and the editor window. Most tests loop over the modules table so both bundles meet the
 * same expectations. Tests that render call prepareToPlay before any processBlock and
 * releaseResources afterwards.
 */
#include "HostSupport.h"
#include "tests/common/DisplaySupport.h"

#include <gtest/gtest.h>

using namespace host_test;

namespace
{
    // One row per bundle; the fields hold what each test expects of it rather than settings
    // applied to it.
    struct Module
    {
        // Bundle file name passed to load and readFactory, and streamed into failure messages to
        // show which module failed.
        const char* file;
        const char* name;
        // Four-character code that forms the last part of both class IDs, so the two bundles get
        // different IDs.
        const char* code;
        bool instrument;
        // Expected category string, compared with both the scan description and the factory's
        // class details.
        const char* category;
    };

    const Module modules[] = {
        { "Lumtaro.vst3", "LUMTARO", "Lmtr", true, "Instrument|Synth" },
        { "LumtaroFX.vst3", "LumtaroFX", "Lmtf", false, "Fx" },
    };

    // Indexed together with defaultTexts: entry k of each describes the same parameter, and both
    // follow the order the plug-in reports.
    const char* const parameterNames[] = { "Carrier", "Unison", "Unison Voices", "PWM", "Bands", "Clarity",
                                           "Formant", "Mix", "Width", "Level", "Sustain", "Carrier Solo" };
    const char* const defaultTexts[] = { "Saw", "Off", "3", "50%", "32", "60%",
                                         "0.0 st", "100%", "70%", "0.0 dB", "Off", "Off" };

    // Renders one block of silent input, so for the instrument the sidechain carries nothing and
    // any sound comes from MIDI. The buffer is sized to the larger of the input and output channel
    // counts because processBlock reads input from and writes output to the same buffer.
    juce::AudioBuffer<float> renderedBlock (juce::AudioPluginInstance& p, juce::MidiBuffer& midi, int samples = 512)
    {
        juce::AudioBuffer<float> buffer (std::max (p.getTotalNumInputChannels(), p.getTotalNumOutputChannels()), samples);
        buffer.clear();
        p.processBlock (buffer, midi);
        return buffer;
    }
}

TEST (VocoderHost, ScanShowsIdentityCategoryAndMidiInput)
{
    for (const auto& m : modules)
    {
        const auto loaded = load (m.file);
        const auto& d = loaded.description;
        EXPECT_EQ (d.name, m.name) << m.file;
        EXPECT_EQ (d.manufacturerName, "Talvano") << m.file;
        EXPECT_EQ (d.version, "1.0.0") << m.file;
        EXPECT_EQ (d.pluginFormatName, "VST3") << m.file;
        EXPECT_EQ (d.isInstrument, m.instrument) << m.file;
        EXPECT_EQ (d.category, m.category) << m.file;
        EXPECT_TRUE (loaded.instance->acceptsMidi()) << m.file;
        EXPECT_FALSE (loaded.instance->producesMidi()) << m.file;
    }
}

TEST (VocoderHost, BusesCarryTheirNamesAndDefaultState)
{
    const auto instrument = load ("Lumtaro.vst3");
    auto& i = *instrument.instance;
    // The instrument has two inputs: a main input that starts disabled and a stereo sidechain that
    // starts enabled.
    ASSERT_EQ (i.getBusCount (true), 2);
    EXPECT_EQ (i.getBus (true, 0)->getName(), "Input");
    EXPECT_FALSE (i.getBus (true, 0)->isEnabled());
    EXPECT_EQ (i.getBus (true, 1)->getName(), "Sidechain");
    EXPECT_TRUE (i.getBus (true, 1)->isEnabled());
    EXPECT_EQ (i.getBus (true, 1)->getCurrentLayout(), juce::AudioChannelSet::stereo());
    ASSERT_EQ (i.getBusCount (false), 1);
    EXPECT_EQ (i.getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (i.getBus (false, 0)->getCurrentLayout(), juce::AudioChannelSet::stereo());

    const auto effect = load ("LumtaroFX.vst3");
    auto& e = *effect.instance;
    ASSERT_EQ (e.getBusCount (true), 1);
    EXPECT_EQ (e.getBus (true, 0)->getName(), "Input");
    EXPECT_TRUE (e.getBus (true, 0)->isEnabled());
    EXPECT_EQ (e.getBus (false, 0)->getName(), "Output");
}

TEST (VocoderHost, ParametersProgramsLatencyAndTail)
{
    for (const auto& m : modules)
    {
        auto loaded = load (m.file);
        auto& p = *loaded.instance;

        // Our twelve come first, in order; JUCE's wrapper adds its own bypass
        // (and MIDI controller) parameters after them.
        const auto& params = p.getParameters();
        // ASSERT rather than EXPECT, because the loop below indexes the first twelve parameters
        // directly.
        ASSERT_GE (params.size(), 12) << m.file;
        for (int k = 0; k < 12; ++k)
        {
            // A maximum length of 100 is large enough that no name in the table is shortened.
            EXPECT_EQ (params[k]->getName (100), parameterNames[k]) << m.file;
            EXPECT_EQ (params[k]->getCurrentValueAsText(), defaultTexts[k]) << m.file << " " << parameterNames[k];
            EXPECT_TRUE (params[k]->isAutomatable()) << m.file;
        }

        auto* level = parameterNamed (p, "Level");
        ASSERT_NE (level, nullptr);
        // The ends of the normalised range show the Level span: 0 gives -24.0 dB and 1 gives +12.0
        // dB, while the default text above is 0.0 dB.
        EXPECT_EQ (level->getText (1.0f, 100), "+12.0 dB");
        EXPECT_EQ (level->getText (0.0f, 100), "-24.0 dB");

        EXPECT_DOUBLE_EQ (p.getTailLengthSeconds(), 0.2) << m.file;

        p.prepareToPlay (48000.0, 512);
        // The latency follows the sample rate: 48 samples at 48000 Hz and 44 at 44100 Hz, which is
        // the rate divided by 1000 with the fraction dropped.
        EXPECT_EQ (p.getLatencySamples(), 48) << m.file;
        // Resources are released between the two prepares, so the latency is recomputed for the
        // new rate rather than carried over.
        p.releaseResources();
        p.prepareToPlay (44100.0, 512);
        EXPECT_EQ (p.getLatencySamples(), 44) << m.file;
        p.releaseResources();
    }
}

TEST (VocoderHost, ModulesHaveDistinctClassIdsFromTheirCodes)
{
    std::vector<std::vector<unsigned char>> components;
    for (const auto& m : modules)
    {
        const auto factory = readFactory (m.file);
        EXPECT_EQ (factory.vendor, "Talvano") << m.file;
        // Both bundles must report the same vendor and factory flags.
        EXPECT_EQ (factory.flags, 16) << m.file;

        // JUCE 8 lists a third class beside these two, its VST2-compatibility
        // description (an empty mapping here).
        const auto* component = factory.find ("Audio Module Class");
        const auto* controller = factory.find ("Component Controller Class");
        ASSERT_NE (component, nullptr) << m.file;
        ASSERT_NE (controller, nullptr) << m.file;
        EXPECT_EQ (component->name, m.name) << m.file;
        EXPECT_EQ (controller->name, m.name) << m.file;
        // The component and controller IDs share their first word and the "Qtal" part and differ
        // only in the second word; the module code makes the two bundles differ.
        EXPECT_EQ (component->cid, classId (0xABCDEF01, 0x9182FAEB, "Qtal", m.code)) << m.file;
        EXPECT_EQ (controller->cid, classId (0xABCDEF01, 0x1234ABCD, "Qtal", m.code)) << m.file;
        components.push_back (component->cid);

        // One program, with a name the VST3 validator accepts.
        EXPECT_EQ (factory.programNames, std::vector<std::string> { "Default" }) << m.file;
    }
    // Both entries are present here, because a failed ASSERT above would already have ended the
    // test.
    EXPECT_NE (components[0], components[1]);
}

// The factory's own description of both classes, in both of its forms: the
// instrument offers simple mode, the effect nothing; any number of instances.
TEST (VocoderHost, FactoryClassesCarryFlagsCardinalityAndSubcategories)
{
    for (const auto& m : modules)
    {
        const auto factory = readFactory (m.file);
        // Only the instrument is expected to report the simple-mode flag; the effect expects zero.
        const auto expected = expectedDetails (m.name, m.category, m.instrument ? static_cast<Steinberg::uint32> (Steinberg::Vst::kSimpleModeSupported) : 0u);
        for (const char* category : { "Audio Module Class", "Component Controller Class" })
        {
            const auto* c = factory.find (category);
            ASSERT_NE (c, nullptr) << m.file << " " << category;
            EXPECT_EQ (c->details, expected) << m.file << " " << category;
            // The plain and unicode forms of the class details must match the same expectation.
            EXPECT_EQ (c->unicodeDetails, expected) << m.file << " " << category;
        }
    }
}

// What a host's bus list shows: the instrument's side-chain is an auxiliary
// input that starts active beside an inactive main input; both builds take
// MIDI through one 16-channel event input and send none.
TEST (VocoderHost, ComponentBusesCarryTypesFlagsAndTheMidiInput)
{
    using namespace Steinberg::Vst;
    const auto active = static_cast<Steinberg::uint32> (BusInfo::kDefaultActive);
    // Shared by both bundles: a single 16-channel event input that is active by default.
    const BusDescription midiInput { kEvent, kInput, "MIDI Input", 16, kMain, active };

    // Buses are listed audio first, then the event bus, and each list is compared in that order.
    const std::vector<BusDescription> instrument {
        { kAudio, kInput, "Input", 2, kMain, 0 },
        { kAudio, kInput, "Sidechain", 2, kAux, active },
        { kAudio, kOutput, "Output", 2, kMain, active },
        midiInput,
    };
    const std::vector<BusDescription> effect {
        { kAudio, kInput, "Input", 2, kMain, active },
        { kAudio, kOutput, "Output", 2, kMain, active },
        midiInput,
    };

    EXPECT_EQ (readFactory ("Lumtaro.vst3").buses, instrument);
    EXPECT_EQ (readFactory ("LumtaroFX.vst3").buses, effect);
}

TEST (VocoderHost, RendersFiniteBoundedAudioAndPlaysNotes)
{
    for (const auto& m : modules)
    {
        auto loaded = load (m.file);
        auto& p = *loaded.instance;
        p.prepareToPlay (48000.0, 512);

        // Carrier alone, loud, with a chord: the limiter keeps it within full scale.
        parameterNamed (p, "Carrier Solo")->setValueNotifyingHost (1.0f);
        parameterNamed (p, "Level")->setValueNotifyingHost (1.0f);

        float peak = 0.0f;
        // Forty blocks of 512 samples at 48 kHz is about 0.43 s, which is longer than the 0.2 s
        // tail, so release and tail are also checked.
        for (int block = 0; block < 40; ++block)
        {
            juce::MidiBuffer midi;
            if (block == 0)
                for (int note : { 48, 55, 60, 64, 67 })
                    midi.addEvent (juce::MidiMessage::noteOn (1, note, static_cast<juce::uint8> (127)), 100);

            const auto out = renderedBlock (p, midi);
            for (int c = 0; c < out.getNumChannels(); ++c)
                for (int i = 0; i < out.getNumSamples(); ++i)
                {
                    const float v = out.getSample (c, i);
                    ASSERT_TRUE (std::isfinite (v));
                    ASSERT_LE (std::abs (v), 1.0f);
                    peak = std::max (peak, std::abs (v));
                }

            // Traced: the note-on at sample 100 plus 48 samples of latency makes sample 148 the
            // first one that may sound, so samples 0 to 147 must be exactly zero.
            if (block == 0)
            {
                // The note sounds from its sample position plus the latency.
                for (int i = 0; i < 148; ++i)
                    ASSERT_EQ (out.getSample (0, i), 0.0f) << m.file << " at " << i;
                EXPECT_NE (out.getSample (0, 148), 0.0f) << m.file;
            }
        }
        // A peak above 0.5 shows the chord really played and was not muted.
        EXPECT_GT (peak, 0.5f) << m.file;
        p.releaseResources();
    }
}

TEST (VocoderHost, SavedStateRestoresIntoAFreshInstance)
{
    for (const auto& m : modules)
    {
        auto first = load (m.file);
        // Normalised values are chosen so the restored texts below can be checked: 0.75 Formant
        // reads +6.0 st, 0.4 Bands reads 12 and 0.25 Mix reads 25%, each different from its
        // default.
        parameterNamed (*first.instance, "Formant")->setValueNotifyingHost (0.75f);
        parameterNamed (*first.instance, "Bands")->setValueNotifyingHost (0.4f);
        parameterNamed (*first.instance, "Mix")->setValueNotifyingHost (0.25f);

        juce::MemoryBlock state;
        first.instance->getStateInformation (state);
        // More than 8 bytes, so the state holds more than an empty header.
        ASSERT_GT (state.getSize(), 8u);

        // A separate instance starts from its defaults, so the matching texts can only come from
        // the restored state.
        auto second = load (m.file);
        second.instance->setStateInformation (state.getData(), static_cast<int> (state.getSize()));
        EXPECT_EQ (parameterNamed (*second.instance, "Formant")->getCurrentValueAsText(), "+6.0 st") << m.file;
        EXPECT_EQ (parameterNamed (*second.instance, "Bands")->getCurrentValueAsText(), "12") << m.file;
        EXPECT_EQ (parameterNamed (*second.instance, "Mix")->getCurrentValueAsText(), "25%") << m.file;
    }
}

// Odd block sizes up to the announced maximum. (A VST3 host may not exceed the
// maximum it announced; JUCE's wrapper sizes its buffers by it. Longer blocks
// are covered where the processor meets them, in-process.)
TEST (VocoderHost, OddBlockSizesStayFiniteWithoutSubnormals)
{
    for (const auto& m : modules)
    {
        // The maximum block size is 4096 both at load and at prepare, because no block in the list
        // may exceed the announced maximum.
        auto loaded = load (m.file, 44100.0, 4096);
        auto& p = *loaded.instance;
        p.prepareToPlay (44100.0, 4096);

        // A fixed seed makes the noise, and so any failure, repeat from run to run.
        juce::Random random (5);
        int t = 0;
        // The sizes include 1, a zero-length block and the full 4096, and they vary from block to
        // block.
        for (const int samples : { 1, 7, 64, 0, 33, 1000, 64, 4096, 2 })
        {
            juce::AudioBuffer<float> buffer (std::max (p.getTotalNumInputChannels(), p.getTotalNumOutputChannels()), samples);
            for (int c = 0; c < buffer.getNumChannels(); ++c)
                for (int i = 0; i < samples; ++i)
                    buffer.setSample (c, i, 0.6f * std::sin (0.05f * static_cast<float> (t + i)) + 0.1f * (random.nextFloat() - 0.5f));
            // t carries on across blocks so the sine continues without a jump from one block to
            // the next.
            t += samples;

            juce::MidiBuffer midi;
            // No event is added to an empty block; otherwise the note lands mid-block, e.g. 7
            // samples gives note 47 at sample 3 and 4096 gives note 56 at sample 2048.
            if (samples > 0)
                midi.addEvent (juce::MidiMessage::noteOn (1, 40 + samples % 40, static_cast<juce::uint8> (90)), samples / 2);
            p.processBlock (buffer, midi);

            for (int c = 0; c < buffer.getNumChannels(); ++c)
                for (int i = 0; i < samples; ++i)
                {
                    const float v = buffer.getSample (c, i);
                    ASSERT_TRUE (std::isfinite (v)) << m.file << " block " << samples;
                    ASSERT_LE (std::abs (v), 1.0f) << m.file << " block " << samples;
                    // Any nonzero magnitude below the smallest normal float is subnormal, so this
                    // fails on denormals that reach the output.
                    ASSERT_FALSE (v != 0.0f && std::abs (v) < std::numeric_limits<float>::min()) << m.file << " block " << samples;
                }
        }
        p.releaseResources();
    }
}

// A host opens the plug-in's own window and closes it again; the editor needs a
// display to be created under JUCE's VST3 hosting.
TEST (VocoderHost, EditorOpensAtItsDefaultSizeAndCloses)
{
    // Skipped rather than failed when there is no display, since the editor cannot be created
    // without one.
    if (! test_support::haveDisplay())
        GTEST_SKIP() << "no display";

    for (const auto& m : modules)
    {
        auto loaded = load (m.file);
        auto& p = *loaded.instance;
        EXPECT_TRUE (p.hasEditor()) << m.file;

        // The second round checks that an editor can be created again after the first one was
        // deleted.
        for (int round = 0; round < 2; ++round)
        {
            auto* editor = p.createEditorIfNeeded();
            ASSERT_NE (editor, nullptr) << m.file;
            EXPECT_EQ (p.getActiveEditor(), editor) << m.file;
            EXPECT_EQ (editor->getWidth(), 920) << m.file;
            EXPECT_EQ (editor->getHeight(), 640) << m.file;

            // What a host's window does as it closes.
            p.editorBeingDeleted (editor);
            delete editor;
            EXPECT_EQ (p.getActiveEditor(), nullptr) << m.file;
        }
    }
}
