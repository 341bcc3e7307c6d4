#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

// What a host may send a processor for one block, finite or not, and the
// checks that the processor sounds normally again once normal input returns.
// Shared by the processors' hostile-input tests.
namespace hostile_input
{
    inline constexpr double rate = 48000.0;
    inline constexpr int block = 512;

    using Signal = std::function<float (int i, int channel)>;

    struct Hostile
    {
        const char* name;
        Signal sample;
        bool carriesNoAudio = false; // counts as digital silence
    };

    inline float noise (std::uint32_t& state)
    {
        state = state * 1664525u + 1013904223u;
        return static_cast<float> (state >> 8) * (2.0f / 16777216.0f) - 1.0f;
    }

    // The hiss in the tests' voices: quiet noise, different on the two sides.
    inline float hiss (int t, int channel)
    {
        std::uint32_t s = static_cast<std::uint32_t> (t * 2 + channel + 1);
        noise (s);
        return 0.02f * noise (s);
    }

    // `voice` is the processor's normal input, which one case spikes with NaN and inf.
    inline std::vector<Hostile> hostileInputs (const Signal& voice)
    {
        constexpr float inf = std::numeric_limits<float>::infinity();
        constexpr float nan = std::numeric_limits<float>::quiet_NaN();
        return {
            { "alternating 3e38", [] (int i, int) { return i % 2 == 0 ? 3.0e38f : -3.0e38f; } },
            { "alternating 1e38", [] (int i, int) { return i % 2 == 0 ? 1.0e38f : -1.0e38f; } },
            { "FLT_MAX", [] (int, int) { return FLT_MAX; } },
            { "-FLT_MAX on one side", [] (int, int c) { return c == 0 ? -FLT_MAX : 0.0f; } },
            { "FLT_MAX against -FLT_MAX", [] (int, int c) { return c == 0 ? FLT_MAX : -FLT_MAX; } },
            { "single 3e38 impulse", [] (int i, int) { return i == 100 ? 3.0e38f : 0.0f; } },
            { "slow 3e38 sine", [] (int i, int) { return 3.0e38f * static_cast<float> (std::sin (i * 0.01)); } },
            { "+inf", [] (int, int) { return inf; }, true },
            { "-inf", [] (int, int) { return -inf; }, true },
            { "NaN", [] (int, int) { return nan; }, true },
            { "voice with NaN and inf", [voice] (int i, int c) { return i % 37 == 0 ? nan : (i % 41 == 0 ? inf : voice (i, c)); } },
            { "denormals", [] (int i, int) { return i % 2 == 0 ? 1.0e-40f : -FLT_TRUE_MIN; }, true },
            { "DC 1e6", [] (int, int) { return 1.0e6f; } },
            { "DC -1e20", [] (int, int) { return -1.0e20f; } },
            { "full-scale noise", [] (int i, int c) { std::uint32_t s = static_cast<std::uint32_t> (i * 7 + c); noise (s); return noise (s); } },
            { "full-scale Nyquist", [] (int i, int) { return i % 2 == 0 ? 1.0f : -1.0f; } },
        };
    }

    inline double rms (const juce::AudioBuffer<float>& buffer)
    {
        double sum = 0.0;
        for (int c = 0; c < buffer.getNumChannels(); ++c)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                sum += buffer.getSample (c, i) * buffer.getSample (c, i);
        return std::sqrt (sum / (buffer.getNumChannels() * buffer.getNumSamples()));
    }

    // Infinite where either side holds a NaN.
    inline float largestDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
    {
        float largest = 0.0f;
        for (int c = 0; c < a.getNumChannels(); ++c)
            for (int i = 0; i < a.getNumSamples(); ++i)
            {
                const float d = std::abs (a.getSample (c, i) - b.getSample (c, i));
                largest = d == d ? std::max (largest, d) : std::numeric_limits<float>::infinity();
            }
        return largest;
    }

    // How one processor is driven: fresh prepared instances, its normal input
    // and the MIDI of each block.
    struct Rig
    {
        std::function<std::unique_ptr<juce::AudioProcessor>()> makePrepared;
        Signal voice;
        std::function<juce::MidiBuffer (int blockIndex)> midiFor = [] (int) { return juce::MidiBuffer(); };

        // Runs `blocks` blocks: `first` fills block 0, the voice every later
        // block. Returns the last block.
        juce::AudioBuffer<float> lastBlock (juce::AudioProcessor& p, const Signal& first, int blocks) const
        {
            juce::AudioBuffer<float> buffer (2, block);
            for (int b = 0; b < blocks; ++b)
            {
                for (int c = 0; c < 2; ++c)
                    for (int i = 0; i < block; ++i)
                        buffer.setSample (c, i, b == 0 ? first (i, c) : voice (b * block + i, c));
                auto midi = midiFor (b);
                p.processBlock (buffer, midi);
            }
            return buffer;
        }
    };

    inline const Signal silence = [] (int, int) { return 0.0f; };

    // One hostile block, one block of voice: the next block is finite, within
    // full scale and sounds within 12 dB of a processor that heard the voice
    // throughout.
    inline void expectNormalLevelOneBlockAfterAnyInput (const Rig& rig)
    {
        auto fresh = rig.makePrepared();
        const double expectedRms = rms (rig.lastBlock (*fresh, rig.voice, 3));
        ASSERT_GT (expectedRms, 0.05);

        for (const auto& hostile : hostileInputs (rig.voice))
        {
            auto p = rig.makePrepared();
            const auto out = rig.lastBlock (*p, hostile.sample, 3);

            float largest = 0.0f;
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < block; ++i)
                {
                    const float v = out.getSample (c, i);
                    ASSERT_TRUE (std::isfinite (v)) << hostile.name << " at " << i;
                    largest = std::max (largest, std::abs (v));
                }
            EXPECT_LE (largest, 1.0f) << hostile.name;
            EXPECT_GT (rms (out), expectedRms / 4.0) << hostile.name;
            EXPECT_LT (rms (out), expectedRms * 4.0) << hostile.name;
        }
    }

    // Non-finite and subnormal input carries no audio: the output is exactly
    // what a block of digital silence gives, in that block and after it.
    inline void expectInputWithoutAudioActsAsSilence (const Rig& rig)
    {
        for (const auto& hostile : hostileInputs (rig.voice))
        {
            if (! hostile.carriesNoAudio)
                continue;

            for (const int blocks : { 1, 3 })
            {
                auto p = rig.makePrepared();
                auto quiet = rig.makePrepared();
                EXPECT_EQ (largestDifference (rig.lastBlock (*p, hostile.sample, blocks), rig.lastBlock (*quiet, silence, blocks)), 0.0f)
                    << hostile.name << ", block " << blocks - 1;
            }
        }
    }

    // After 1.2 s of voice the output is that of a processor whose first
    // block was silence.
    inline void expectForgetsAnyInputWithinOnePointTwoSeconds (const Rig& rig)
    {
        const int blocks = static_cast<int> (1.2 * rate / block);
        auto quiet = rig.makePrepared();
        const auto expected = rig.lastBlock (*quiet, silence, blocks);
        ASSERT_GT (rms (expected), 0.05);

        for (const auto& hostile : hostileInputs (rig.voice))
        {
            if (hostile.carriesNoAudio)
                continue; // exactly silence, as checked above
            auto p = rig.makePrepared();
            EXPECT_LT (largestDifference (rig.lastBlock (*p, hostile.sample, blocks), expected), 1.0e-4f) << hostile.name;
        }
    }
}
