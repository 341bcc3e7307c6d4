#pragma once

#include "engine/vocoder/StateBlob.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

// What the three state fuzz targets share: how a fault is reported, the
// classification of a block, the test signal, and the checks on what a
// processor gives back after a block.
namespace fuzz
{
    inline constexpr double rate = 48000.0;
    inline constexpr int blockSize = 256;
    inline constexpr int blocksPerInput = 4;

    // libFuzzer and the replay main both see an abort as a crash and keep the
    // input; the message says which rule the block broke.
    [[noreturn]] inline void fail (const char* what)
    {
        std::fprintf (stderr, "fuzz: FAULT: %s\n", what);
        std::fflush (stderr);
        std::abort();
    }

    // Whether the processor must leave everything as it was: the block is
    // refused exactly when StateBlob::parse gives nothing for the root type.
    inline bool refused (const void* data, size_t size, const juce::Identifier& rootType)
    {
        return StateBlob::parse (data, static_cast<int> (size), rootType) == nullptr;
    }

    // The part of a hosted plug-in's state that the VST3 wrapper hands to the
    // processor. The wrapper appends [int64 0][private data][int64 size]
    // ["JUCEPrivateData"] and strips it again on the way in, but only when the
    // size it reads fits in the block and the zero lies where the size puts
    // it: any other block is the processor's whole.
    struct WrapperSplit
    {
        size_t processorBytes = 0;
        bool hasTrailer = false;
    };

    inline WrapperSplit splitWrapperState (const void* data, size_t size)
    {
        static constexpr char magic[] = "JUCEPrivateData";
        constexpr size_t magicSize = sizeof (magic) - 1;
        constexpr size_t word = sizeof (std::uint64_t);
        constexpr size_t trailerSize = word + word + magicSize;
        const auto* bytes = static_cast<const std::uint8_t*> (data);

        const auto littleEndian64 = [] (const std::uint8_t* p)
        {
            std::uint64_t value = 0;
            for (size_t i = 0; i < word; ++i)
                value |= static_cast<std::uint64_t> (p[i]) << (8 * i);
            return value;
        };

        if (size >= trailerSize && std::memcmp (bytes + size - magicSize, magic, magicSize) == 0)
        {
            const auto privateSize = littleEndian64 (bytes + size - magicSize - word);
            if (privateSize <= size - trailerSize)
            {
                const auto zeroAt = static_cast<size_t> (size - trailerSize - privateSize);
                if (littleEndian64 (bytes + zeroAt) == 0)
                    return { zeroAt, true };
            }
        }
        return { size, false };
    }

    // A sung vowel: a glottal buzz near 140 Hz with a slow vibrato, shaped by
    // three formants, at about a quarter of full scale.
    inline std::vector<float> voice (int numSamples)
    {
        std::vector<float> out (static_cast<size_t> (numSamples));
        const double formants[] = { 730.0, 1090.0, 2440.0 };
        double phase = 0.0;
        float peak = 0.0f;
        for (int i = 0; i < numSamples; ++i)
        {
            const double t = i / rate;
            const double f0 = 140.0 * (1.0 + 0.02 * std::sin (2.0 * juce::MathConstants<double>::pi * 5.5 * t));
            phase += f0 / rate;
            double sample = 0.0;
            for (int k = 1; k <= 30; ++k)
            {
                const double f = k * f0;
                double envelope = 0.0;
                for (const auto formant : formants)
                    envelope += 1.0 / (1.0 + std::pow ((f - formant) / 120.0, 2.0));
                sample += envelope / k * std::sin (2.0 * juce::MathConstants<double>::pi * k * phase);
            }
            out[static_cast<size_t> (i)] = static_cast<float> (sample);
            peak = std::max (peak, std::abs (out[static_cast<size_t> (i)]));
        }
        for (auto& s : out)
            s *= 0.25f / peak;
        return out;
    }

    inline std::vector<float> parameterValues (juce::AudioProcessor& p)
    {
        std::vector<float> values;
        for (auto* parameter : p.getParameters())
            values.push_back (parameter->getValue());
        return values;
    }

    inline void checkParameterRange (juce::AudioProcessor& p)
    {
        for (auto* parameter : p.getParameters())
        {
            const float v = parameter->getValue();
            if (! (v >= 0.0f && v <= 1.0f))
            {
                std::fprintf (stderr, "fuzz: parameter %d (%s) is %g\n", parameter->getParameterIndex(),
                              parameter->getName (64).toRawUTF8(), static_cast<double> (v));
                fail ("a parameter value lies outside [0, 1]");
            }
        }
    }

    inline void checkOutput (const juce::AudioBuffer<float>& buffer)
    {
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
            {
                const float s = buffer.getSample (ch, i);
                if (! std::isfinite (s) || std::abs (s) > 1.0f)
                {
                    std::fprintf (stderr, "fuzz: channel %d sample %d is %g\n", ch, i, static_cast<double> (s));
                    fail ("an output sample is not finite or exceeds full scale");
                }
            }
    }

    // Every parameter change the processor tells its host of.
    struct NotificationCounter final : juce::AudioProcessorListener
    {
        int ignoredIndex = -1; // a parameter whose changes may come with any block
        int count = 0;

        void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override
        {
            if (index != ignoredIndex)
                ++count;
        }
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    };
}
