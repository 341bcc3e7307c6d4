#include "LumtaroTestSupport.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cstdint>
#include <functional>
#include <limits>

using namespace lumtaro_test;

// Whatever a host sends for one block, finite or not, the vocoder sounds
// normally again once normal input returns.
namespace
{
    constexpr double rate = 48000.0;
    constexpr int block = 512;

    struct Hostile
    {
        const char* name;
        std::function<float (int i, int channel)> sample;
        bool carriesNoAudio = false; // counts as digital silence
    };

    float noise (std::uint32_t& state)
    {
        state = state * 1664525u + 1013904223u;
        return static_cast<float> (state >> 8) * (2.0f / 16777216.0f) - 1.0f;
    }

    // A voice-like modulator: a 150 Hz pulse train's first harmonics and some hiss.
    float voice (int t, int channel)
    {
        float v = 0.0f;
        for (int h = 1; h <= 24; ++h)
            v += sine (t, 150.0 * h, rate, 0.25f / static_cast<float> (h));
        std::uint32_t s = static_cast<std::uint32_t> (t * 2 + channel + 1);
        noise (s);
        return v + 0.02f * noise (s);
    }

    const std::vector<Hostile>& hostileInputs()
    {
        constexpr float inf = std::numeric_limits<float>::infinity();
        constexpr float nan = std::numeric_limits<float>::quiet_NaN();
        static const std::vector<Hostile> table {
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
            { "voice with NaN and inf", [] (int i, int c) { return i % 37 == 0 ? nan : (i % 41 == 0 ? inf : voice (i, c)); } },
            { "denormals", [] (int i, int) { return i % 2 == 0 ? 1.0e-40f : -FLT_TRUE_MIN; }, true },
            { "DC 1e6", [] (int, int) { return 1.0e6f; } },
            { "DC -1e20", [] (int, int) { return -1.0e20f; } },
            { "full-scale noise", [] (int i, int c) { std::uint32_t s = static_cast<std::uint32_t> (i * 7 + c); noise (s); return noise (s); } },
            { "full-scale Nyquist", [] (int i, int) { return i % 2 == 0 ? 1.0f : -1.0f; } },
        };
        return table;
    }

    juce::MidiBuffer chord()
    {
        juce::MidiBuffer midi;
        for (int note : { 45, 52, 57, 60, 64 })
            midi.addEvent (juce::MidiMessage::noteOn (1, note, static_cast<juce::uint8> (100)), 0);
        return midi;
    }

    // Runs `blocks` blocks with a chord held from the first: `first` fills
    // block 0, the voice every later block. Returns the last block.
    juce::AudioBuffer<float> lastBlock (LumtaroProcessor& p, const std::function<float (int, int)>& first, int blocks)
    {
        juce::AudioBuffer<float> buffer (2, block);
        for (int b = 0; b < blocks; ++b)
        {
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < block; ++i)
                    buffer.setSample (c, i, b == 0 ? first (i, c) : voice (b * block + i, c));
            auto midi = b == 0 ? chord() : juce::MidiBuffer();
            p.processBlock (buffer, midi);
        }
        return buffer;
    }

    const auto silence = [] (int, int) { return 0.0f; };

    double rms (const juce::AudioBuffer<float>& buffer)
    {
        double sum = 0.0;
        for (int c = 0; c < buffer.getNumChannels(); ++c)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                sum += buffer.getSample (c, i) * buffer.getSample (c, i);
        return std::sqrt (sum / (buffer.getNumChannels() * buffer.getNumSamples()));
    }

    float largestDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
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
}

// One hostile block, one block of voice: the next block is finite, within
// full scale and sounds at a normal level (within 12 dB of a processor that
// heard the voice throughout). Huge finite input used to overflow the bank's
// filters and silence it until the next prepare.
TEST (LumtaroHostileInput, soundsAtANormalLevelOneBlockAfterAnyInput)
{
    for (const auto variant : { LumtaroProcessor::Variant::instrument, LumtaroProcessor::Variant::effect })
    {
        auto fresh = makePrepared (variant, rate, block);
        const double expectedRms = rms (lastBlock (*fresh, voice, 3));
        ASSERT_GT (expectedRms, 0.05);

        for (const auto& hostile : hostileInputs())
        {
            auto p = makePrepared (variant, rate, block);
            const auto out = lastBlock (*p, hostile.sample, 3);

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
}

// Non-finite and subnormal input carries no audio: the output is exactly
// what a block of digital silence gives, in that block and after it.
TEST (LumtaroHostileInput, inputWithoutAudioActsAsSilence)
{
    for (const auto& hostile : hostileInputs())
    {
        if (! hostile.carriesNoAudio)
            continue;

        for (const int blocks : { 1, 3 })
        {
            auto p = makePrepared (LumtaroProcessor::Variant::instrument, rate, block);
            auto quiet = makePrepared (LumtaroProcessor::Variant::instrument, rate, block);
            EXPECT_EQ (largestDifference (lastBlock (*p, hostile.sample, blocks), lastBlock (*quiet, silence, blocks)), 0.0f)
                << hostile.name << ", block " << blocks - 1;
        }
    }
}

// Nothing of a hostile block stays behind for good: after 1.2 s of voice the
// output is that of a processor whose first block was silence.
TEST (LumtaroHostileInput, forgetsAnyInputWithinOnePointTwoSeconds)
{
    const int blocks = static_cast<int> (1.2 * rate / block);
    auto quiet = makePrepared (LumtaroProcessor::Variant::instrument, rate, block);
    const auto expected = lastBlock (*quiet, silence, blocks);
    ASSERT_GT (rms (expected), 0.05);

    for (const auto& hostile : hostileInputs())
    {
        if (hostile.carriesNoAudio)
            continue; // exactly silence, as checked above
        auto p = makePrepared (LumtaroProcessor::Variant::instrument, rate, block);
        EXPECT_LT (largestDifference (lastBlock (*p, hostile.sample, blocks), expected), 1.0e-4f) << hostile.name;
    }
}
