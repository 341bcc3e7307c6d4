// What a host may send on a parameter, as it sends it: values between the
// steps of a switch or a choice, and values that are not numbers at all.
#include "HostSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <string>

using namespace host_test;

namespace
{
    constexpr double rate = 48000.0;
    constexpr int blockSize = 512;

    struct Module
    {
        const char* file;
        int ownParameters;   // ours come first; JUCE's wrapper adds its bypass after them
    };

    const Module lumtaro { "Lumtaro.vst3", 12 };
    const Module lumtaroFx { "LumtaroFX.vst3", 12 };
    const Module nerrin { "Nerrin.vst3", 21 };

    juce::AudioProcessorParameter& parameter (juce::AudioPluginInstance& p, const juce::String& name)
    {
        if (auto* param = parameterNamed (p, name))
            return *param;
        throw std::runtime_error (("no parameter " + name).toStdString());
    }

    // A stepped parameter, the normalised value the saved state gives it, and an
    // off-grid value on that same step that the loading instance had before.
    struct SteppedCase
    {
        const char* name;
        float saved;
        float offGrid;
    };

    // Every switch, choice and stepped parameter, on a step that is not its default,
    // or (for some) on its default, so that nothing changes but the host's value.
    const std::vector<SteppedCase> vocoderCases {
        { "Carrier", 1.0f, 0.85f },           // Square; 0.85 snaps to index 2 too
        { "Unison", 1.0f, 0.7f },
        { "Unison Voices", 0.6f, 0.65f },     // 5 voices
        { "Bands", 0.4f, 0.43f },             // 12 bands
        { "Formant", 0.75f, 0.75004f },       // +6.00 st
        { "Level", 0.5f, 0.5011f },           // -6.0 dB
        { "Sustain", 0.0f, 0.3f },
        { "Carrier Solo", 1.0f, 0.6f },
    };

    const std::vector<SteppedCase> nerrinCases {
        { "Delay Time", 0.5f, 0.55f },        // the third of five choices
        { "Delay Sync", 0.0f, 0.3f },
        { "Delay Free Time", 0.5f, 0.50003f },
        { "Tempo (no host)", 0.5f, 0.5011f }, // 140 BPM
        { "Low Cut", 0.5f, 0.50002f },
        { "High Cut", 0.5f, 0.50002f },
        { "Unison", 1.0f, 0.7f },
        { "Tone On", 0.0f, 0.3f },
        { "Space On", 1.0f, 0.7f },
        { "Echo On", 0.0f, 0.45f },
        { "Verb On", 1.0f, 0.51f },
        { "Decay", 0.5f, 0.50002f },
        { "Output", 0.5f, 0.5011f },          // 0.0 dB
    };

    struct LoadCase
    {
        const Module* module;
        const std::vector<SteppedCase>* cases;
    };

    std::ostream& operator<< (std::ostream& os, const LoadCase& c) { return os << c.module->file; }

    // Remembers the last value the host was told of, per parameter.
    struct HostNotifications final : juce::AudioProcessorParameter::Listener
    {
        std::map<int, float> last;

        void parameterValueChanged (int index, float value) override { last[index] = value; }
        void parameterGestureChanged (int, bool) override {}
    };
}

class StateLoadOverOffGridValues : public ::testing::TestWithParam<LoadCase> {};

// A host may leave any normalised value on a switch; after a state load it must
// read the state's own values, and hear of every one that changed.
TEST_P (StateLoadOverOffGridValues, HostReadsTheLoadedValues)
{
    const auto& c = GetParam();

    auto saver = load (c.module->file);
    for (const auto& s : *c.cases)
        parameter (*saver.instance, s.name).setValueNotifyingHost (s.saved);
    juce::MemoryBlock state;
    saver.instance->getStateInformation (state);

    // What a fresh instance reads after the load: the state's values, on their
    // steps (a stepped float keeps its snapped value, not the one set).
    auto fresh = load (c.module->file);
    fresh.instance->setStateInformation (state.getData(), static_cast<int> (state.getSize()));
    std::map<std::string, float> expected;
    for (const auto& s : *c.cases)
    {
        auto& param = parameter (*fresh.instance, s.name);
        expected[s.name] = param.getValue();
        ASSERT_EQ (param.getCurrentValueAsText(), parameter (*saver.instance, s.name).getCurrentValueAsText()) << s.name;
    }

    auto loader = load (c.module->file);
    HostNotifications notifications;
    for (const auto& s : *c.cases)
    {
        auto& param = parameter (*loader.instance, s.name);
        param.setValue (s.offGrid);
        // The off-grid value is on the saved step: the plug-in shows the same text.
        ASSERT_EQ (param.getText (s.offGrid, 100), param.getText (expected[s.name], 100)) << s.name;
        param.addListener (&notifications);
    }

    loader.instance->setStateInformation (state.getData(), static_cast<int> (state.getSize()));

    for (const auto& s : *c.cases)
    {
        auto& param = parameter (*loader.instance, s.name);
        EXPECT_NEAR (param.getValue(), expected[s.name], 1.0e-6f) << s.name << " read back after the load";
        const auto told = notifications.last.find (param.getParameterIndex());
        ASSERT_NE (told, notifications.last.end()) << s.name << ": the host was not told of the change";
        EXPECT_NEAR (told->second, expected[s.name], 1.0e-6f) << s.name << ": the host was told another value";
        param.removeListener (&notifications);
    }
}

INSTANTIATE_TEST_SUITE_P (Modules, StateLoadOverOffGridValues,
                          ::testing::Values (LoadCase { &lumtaro, &vocoderCases }, LoadCase { &lumtaroFx, &vocoderCases },
                                             LoadCase { &nerrin, &nerrinCases }));

namespace
{
    // A steady voice-like buzz: 140 Hz with its harmonics up to 7 kHz, and a
    // little deterministic hiss, the same on both sides.
    float voiceSample (int64_t n)
    {
        const double t = static_cast<double> (n) / rate;
        double buzz = 0.0;
        for (int k = 1; k * 140 < 7000; ++k)
            buzz += std::sin (2.0 * juce::MathConstants<double>::pi * 140.0 * k * t) / k;
        const auto hash = static_cast<uint32_t> (n) * 2654435761u;
        const double hiss = (static_cast<double> (hash >> 8) / 16777216.0 - 0.5) * 0.02;
        return static_cast<float> (0.12 * buzz + hiss);
    }

    struct Player
    {
        Loaded loaded;
        int64_t position = 0;
        juce::AudioBuffer<float> buffer;

        explicit Player (const Module& module)
            : loaded (load (module.file, rate, blockSize)),
              buffer (std::max (loaded.instance->getTotalNumInputChannels(), loaded.instance->getTotalNumOutputChannels()),
                      blockSize)
        {
            loaded.instance->prepareToPlay (rate, blockSize);
        }

        ~Player() { loaded.instance->releaseResources(); }

        juce::AudioPluginInstance& plugin() { return *loaded.instance; }

        // One block of the voice on every input channel (the instrument's are
        // its side-chain), a held chord from the first block on. Returns the
        // output's RMS, or NaN when any sample is not finite or beyond full scale.
        double block()
        {
            juce::MidiBuffer midi;
            if (position == 0)
                for (const int note : { 48, 55, 60, 64 })
                    midi.addEvent (juce::MidiMessage::noteOn (1, note, static_cast<juce::uint8> (100)), 0);

            buffer.clear();
            for (int c = 0; c < plugin().getTotalNumInputChannels(); ++c)
                for (int i = 0; i < blockSize; ++i)
                    buffer.setSample (c, i, voiceSample (position + i));
            position += blockSize;

            plugin().processBlock (buffer, midi);

            double sum = 0.0;
            for (int c = 0; c < plugin().getTotalNumOutputChannels(); ++c)
                for (int i = 0; i < blockSize; ++i)
                {
                    const float v = buffer.getSample (c, i);
                    if (! std::isfinite (v) || std::abs (v) > 1.0f)
                        return std::numeric_limits<double>::quiet_NaN();
                    sum += static_cast<double> (v) * v;
                }
            return std::sqrt (sum / (blockSize * plugin().getTotalNumOutputChannels()));
        }
    };

    double decibels (double ratio) { return 20.0 * std::log10 (ratio); }
}

class NonFiniteParameterValues : public ::testing::TestWithParam<const Module*> {};

// NaN, then +inf, then -inf on each parameter, each for a few blocks and then
// back to the value the host had before. The output stays finite and within
// full scale throughout. A NaN is ignored outright: the output is that of an
// instance that never saw it. An infinity reaches the plug-in through JUCE's
// edit controller too, which clamps it to the range's end; from there the
// sound comes back as after any move to that end (a limiter release, a
// band-count change), not latched.
TEST_P (NonFiniteParameterValues, NeverReachTheEngine)
{
    const auto& module = *GetParam();
    constexpr int settleBlocks = 12, badBlocks = 4, afterBlocks = 6;
    constexpr int episodeBlocks = badBlocks + afterBlocks;
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    const float badValues[] = { nan, inf, -inf };
    constexpr int totalBlocks = settleBlocks + 3 * episodeBlocks;

    std::vector<double> reference;
    {
        Player untouched (module);
        for (int b = 0; b < totalBlocks; ++b)
            reference.push_back (untouched.block());
    }
    ASSERT_GT (reference.back(), 0.01) << "the untouched instance must be sounding";

    for (int k = 0; k < module.ownParameters; ++k)
    {
        Player player (module);
        auto& param = *player.plugin().getParameters()[k];
        const float normal = param.getValue();

        std::vector<double> difference;
        for (int b = 0; b < totalBlocks; ++b)
        {
            const int episode = (b - settleBlocks) / episodeBlocks, step = (b - settleBlocks) % episodeBlocks;
            if (b >= settleBlocks && step == 0)
                param.setValue (badValues[episode]);
            if (b >= settleBlocks && step == badBlocks)
                param.setValue (normal);

            const double level = player.block();
            ASSERT_FALSE (std::isnan (level)) << param.getName (100) << ": not finite or beyond full scale in block " << b;
            difference.push_back (decibels (level / reference[static_cast<size_t> (b)]));
        }

        for (int episode = 0; episode < 3; ++episode)
        {
            const int first = settleBlocks + episode * episodeBlocks;
            const auto what = (param.getName (100) + " at " + juce::String (badValues[episode])).toStdString();
            const auto at = [&] (int step) { return difference[static_cast<size_t> (first + step)]; };
            if (episode == 0)
            {
                for (int step = 0; step < episodeBlocks; ++step)
                    EXPECT_NEAR (at (step), 0.0, 0.01) << what << ", block " << step << " from the NaN";
            }
            else
            {
                EXPECT_NEAR (at (badBlocks + 1), 0.0, 20.0) << what << ": the block after the normal value";
                EXPECT_NEAR (at (episodeBlocks - 1), 0.0, 6.0) << what << ": " << afterBlocks << " blocks after the normal value";
            }
        }
    }
}

namespace
{
    std::string moduleName (const ::testing::TestParamInfo<const Module*>& test)
    {
        return juce::File (test.param->file).getFileNameWithoutExtension().toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P (Modules, NonFiniteParameterValues, ::testing::Values (&lumtaro, &lumtaroFx, &nerrin), moduleName);
