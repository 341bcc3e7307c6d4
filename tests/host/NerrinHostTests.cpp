/*
 * Loads the Nerrin bundle through the host_test helpers and checks what a host sees of it: its
 * scan description, its stereo buses, parameter names and default texts, latency and tail, a
 * saved-state round trip, the factory's class ids, details and buses, bounded output under extreme
 * settings, and the editor's size. Each test loads its own instance with load (file). The audio
 * tests call prepareToPlay before processing and releaseResources afterwards. peakOfLoudNoise
 * feeds processBlock seeded noise, so every run sees the same input.
 */
#include "HostSupport.h"
#include "tests/common/DisplaySupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

using namespace host_test;

namespace
{
    constexpr const char* file = "Nerrin.vst3";
    // The plug-in's own parameters sit at indexes 0 to 20 of getParameters. Both arrays below need
    // exactly this many entries, or the loop over them reads past their end.
    constexpr int ownParameters = 21;

    // Index k here pairs with defaultTexts[k], in the order the plug-in reports its parameters.
    const char* const parameterNames[] = {
        "Comp", "Drive", "Air", "Width", "Delay", "Delay Time", "Delay Sync", "Delay Free Time", "Tempo (no host)",
        "Reverb", "Shimmer", "Low Cut", "High Cut", "Mix", "Unison", "Tone On", "Space On", "Echo On", "Verb On",
        "Decay", "Output",
    };
    const char* const defaultTexts[] = {
        "55 %", "30 %", "65 %", "50 %", "28 %", "1/8 dotted", "On", "350 ms", "100 BPM",
        "35 %", "25 %", "Off", "Off", "100 %", "Off", "On", "On", "On", "On",
        "2.8 s", "0.0 dB",
    };

    // Renders about two seconds of full-scale noise and returns the output's
    // largest magnitude, or infinity if any sample is not finite.
    float peakOfLoudNoise (juce::AudioPluginInstance& p)
    {
        // A fixed seed makes the noise identical on every run, so a failing peak reproduces.
        std::mt19937 rng (1234);
        std::uniform_real_distribution<float> dist (-1.0f, 1.0f);
        // Two channels of 512 frames match the stereo buses and the 512-sample block size the
        // caller prepares with.
        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;
        float peak = 0.0f;
        // 188 blocks of 512 frames is 96,256 frames, just over two seconds at the 48 kHz rate the
        // caller uses.
        for (int block = 0; block < 188; ++block)
        {
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < 512; ++i)
                    buffer.setSample (c, i, dist (rng));
            // processBlock works in place, so from here the buffer holds the output.
            p.processBlock (buffer, midi);
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < 512; ++i)
                {
                    const float v = buffer.getSample (c, i);
                    if (! std::isfinite (v))
                        return std::numeric_limits<float>::infinity();
                    // The peak starts at 0, so silent output returns 0, which the caller's
                    // greater-than-zero check rejects.
                    peak = std::max (peak, std::abs (v));
                }
        }
        return peak;
    }
}

TEST (NerrinHost, ScanShowsAnFxEffectWithoutMidi)
{
    const auto loaded = load (file);
    const auto& d = loaded.description;
    EXPECT_EQ (d.name, "NERRIN");
    EXPECT_EQ (d.manufacturerName, "Talvano");
    EXPECT_EQ (d.version, "1.0.0");
    EXPECT_EQ (d.pluginFormatName, "VST3");
    EXPECT_FALSE (d.isInstrument);
    EXPECT_EQ (d.category, "Fx");
    EXPECT_FALSE (loaded.instance->acceptsMidi());
    EXPECT_FALSE (loaded.instance->producesMidi());
}

TEST (NerrinHost, BusesAreStereoInputAndOutput)
{
    const auto loaded = load (file);
    auto& p = *loaded.instance;
    ASSERT_EQ (p.getBusCount (true), 1);
    ASSERT_EQ (p.getBusCount (false), 1);
    EXPECT_EQ (p.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (p.getBus (false, 0)->getName(), "Output");
    EXPECT_TRUE (p.getBus (true, 0)->isEnabled());
    EXPECT_TRUE (p.getBus (false, 0)->isEnabled());
    EXPECT_EQ (p.getBus (true, 0)->getCurrentLayout(), juce::AudioChannelSet::stereo());
    EXPECT_EQ (p.getBus (false, 0)->getCurrentLayout(), juce::AudioChannelSet::stereo());
}

TEST (NerrinHost, ParametersLatencyAndTail)
{
    auto loaded = load (file);
    auto& p = *loaded.instance;

    // Ours come first, in order; JUCE's wrapper adds its bypass after them.
    const auto& params = p.getParameters();
    // ASSERT_GE rather than EQ: the wrapper's bypass adds one more parameter after ours.
    ASSERT_GE (params.size(), ownParameters);
    for (int k = 0; k < ownParameters; ++k)
    {
        // A maximum length of 100 is long enough that no name is cut short.
        EXPECT_EQ (params[k]->getName (100), parameterNames[k]);
        EXPECT_EQ (params[k]->getCurrentValueAsText(), defaultTexts[k]) << parameterNames[k];
        EXPECT_TRUE (params[k]->isAutomatable()) << parameterNames[k];
    }

    auto* output = parameterNamed (p, "Output");
    ASSERT_NE (output, nullptr);
    // Normalised 0 and 1 are the range ends, so Output spans -12 to +12 dB, with its 0.0 dB
    // default halfway.
    EXPECT_EQ (output->getText (0.0f, 100), "-12.0 dB");
    EXPECT_EQ (output->getText (1.0f, 100), "12.0 dB");

    EXPECT_DOUBLE_EQ (p.getTailLengthSeconds(), 6.0);

    // Latency is read only after prepareToPlay. At 48 kHz, 48 samples is 1 ms.
    p.prepareToPlay (48000.0, 512);
    EXPECT_EQ (p.getLatencySamples(), 48);
    p.releaseResources();
}

TEST (NerrinHost, SavedStateRestoresIntoAFreshInstance)
{
    auto first = load (file);
    // Each change pairs a normalised value with the text it must show. For example, Output at 0.25
    // is a quarter of the way from -12 to +12 dB, which gives -6.0 dB.
    const struct { const char* name; float normalised; const char* text; } changes[] = {
        { "Comp", 0.2f, "20 %" }, { "Delay Time", 1.0f, "1/2" }, { "Verb On", 0.0f, "Off" },
        { "Output", 0.25f, "-6.0 dB" }, { "Tempo (no host)", 0.5f, "140 BPM" },
    };
    for (const auto& c : changes)
        parameterNamed (*first.instance, c.name)->setValueNotifyingHost (c.normalised);

    juce::MemoryBlock state;
    first.instance->getStateInformation (state);
    ASSERT_GT (state.getSize(), 8u);

    auto second = load (file);
    // The second, separately loaded instance can only get these values from the saved block.
    second.instance->setStateInformation (state.getData(), static_cast<int> (state.getSize()));
    for (const auto& c : changes)
        EXPECT_EQ (parameterNamed (*second.instance, c.name)->getCurrentValueAsText(), c.text) << c.name;
}

TEST (NerrinHost, ClassIdsFollowFromTheCodes)
{
    const auto factory = readFactory (file);
    EXPECT_EQ (factory.vendor, "Talvano");
    EXPECT_EQ (factory.flags, 16);

    // JUCE 8 lists a third class, its compatibility description; find ours by category.
    const auto* component = factory.find ("Audio Module Class");
    const auto* controller = factory.find ("Component Controller Class");
    ASSERT_NE (component, nullptr);
    ASSERT_NE (controller, nullptr);
    EXPECT_EQ (component->name, "NERRIN");
    EXPECT_EQ (controller->name, "NERRIN");
    EXPECT_EQ (component->cid, classId (0xABCDEF01, 0x9182FAEB, "Qtal", "Nrrn"));
    EXPECT_EQ (controller->cid, classId (0xABCDEF01, 0x1234ABCD, "Qtal", "Nrrn"));

    // One program, with a name the VST3 validator accepts.
    EXPECT_EQ (factory.programNames, std::vector<std::string> { "Default" });
}

TEST (NerrinHost, FactoryClassesCarryFlagsCardinalityAndSubcategories)
{
    const auto factory = readFactory (file);
    // Both classes must carry the same details, in their ASCII and their unicode forms alike.
    const auto expected = expectedDetails ("NERRIN", "Fx", 0u);
    for (const char* category : { "Audio Module Class", "Component Controller Class" })
    {
        const auto* c = factory.find (category);
        ASSERT_NE (c, nullptr) << category;
        EXPECT_EQ (c->details, expected) << category;
        EXPECT_EQ (c->unicodeDetails, expected) << category;
    }
}

// Two main stereo buses, both active, and no event bus at all.
TEST (NerrinHost, ComponentHasMainAudioBusesAndNoEventBus)
{
    using namespace Steinberg::Vst;
    // BusDescription holds the flags as a uint32, hence the cast of the enum.
    const auto active = static_cast<Steinberg::uint32> (BusInfo::kDefaultActive);
    const std::vector<BusDescription> expected {
        { kAudio, kInput, "Input", 2, kMain, active },
        { kAudio, kOutput, "Output", 2, kMain, active },
    };
    // The whole list is compared, so any extra bus, such as an event bus, fails the test.
    EXPECT_EQ (readFactory (file).buses, expected);
}

TEST (NerrinHost, OutputStaysFiniteAndWithinFullScaleAtTheRangeEnds)
{
    // Only our own parameters: the wrapper's bypass at 1 would just pass the noise through.
    for (const float normalised : { 0.0f, 1.0f })
    {
        // A fresh instance for each end keeps the first pass's settings out of the second.
        auto loaded = load (file);
        auto& p = *loaded.instance;
        p.prepareToPlay (48000.0, 512);
        const auto& params = p.getParameters();
        ASSERT_GE (params.size(), ownParameters);
        // Only indexes below ownParameters are set, so the bypass stays off.
        for (int k = 0; k < ownParameters; ++k)
            params[k]->setValueNotifyingHost (normalised);

        // The peak must be finite, at most 1.0, and above zero, so a muted chain fails just as an
        // overload does.
        const float peak = peakOfLoudNoise (p);
        EXPECT_TRUE (std::isfinite (peak)) << "all at " << normalised;
        EXPECT_LE (peak, 1.0f) << "all at " << normalised;
        EXPECT_GT (peak, 0.0f) << "all at " << normalised;
        p.releaseResources();
    }
}

TEST (NerrinHost, OpensAndClosesItsEditorAtTheDefaultSize)
{
    if (! test_support::haveDisplay())
        GTEST_SKIP() << "no display";

    auto loaded = load (file);
    auto& p = *loaded.instance;
    ASSERT_TRUE (p.hasEditor());

    // Twice on one instance, as a host closing and reopening the window does.
    for (int round = 0; round < 2; ++round)
    {
        // The unique_ptr owns the editor. reset deletes it, after which the processor must report
        // no active editor.
        std::unique_ptr<juce::AudioProcessorEditor> editor (p.createEditorIfNeeded());
        ASSERT_NE (editor, nullptr) << round;
        EXPECT_EQ (p.getActiveEditor(), editor.get());
        EXPECT_EQ (editor->getWidth(), 960) << round;
        EXPECT_EQ (editor->getHeight(), 462) << round;
        editor.reset();
        EXPECT_EQ (p.getActiveEditor(), nullptr);
    }
}
