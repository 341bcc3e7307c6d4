#pragma once

#include "engine/vocoder/LumtaroProcessor.h"

#include <cmath>
#include <memory>
#include <vector>

// Small helpers shared by the processor tests.
namespace lumtaro_test
{
    inline void setParameter (LumtaroProcessor& p, const char* id, float plainValue)
    {
        auto* param = p.parameters.getParameter (id);
        param->setValueNotifyingHost (param->convertTo0to1 (plainValue));
    }

    inline float parameterValue (LumtaroProcessor& p, const char* id)
    {
        return p.parameters.getRawParameterValue (id)->load();
    }

    inline std::unique_ptr<LumtaroProcessor> makePrepared (LumtaroProcessor::Variant variant,
                                                           double rate = 48000.0, int block = 512)
    {
        auto p = std::make_unique<LumtaroProcessor> (variant);
        p->setRateAndBufferSizeDetails (rate, block);
        p->prepareToPlay (rate, block);
        return p;
    }

    inline float sine (int i, double frequency, double rate = 48000.0, float amplitude = 0.5f)
    {
        return amplitude * static_cast<float> (std::sin (2.0 * M_PI * frequency * i / rate));
    }

    // Output frames of one processed block, channel by channel.
    struct Rendered
    {
        std::vector<std::vector<float>> channels;
        const std::vector<float>& operator[] (size_t c) const { return channels[c]; }
    };

    inline Rendered copyOut (const juce::AudioBuffer<float>& buffer)
    {
        Rendered r;
        for (int c = 0; c < buffer.getNumChannels(); ++c)
            r.channels.emplace_back (buffer.getReadPointer (c), buffer.getReadPointer (c) + buffer.getNumSamples());
        return r;
    }

    inline int firstNonZero (const std::vector<float>& v)
    {
        for (size_t i = 0; i < v.size(); ++i)
            if (v[i] != 0.0f)
                return static_cast<int> (i);
        return -1;
    }
}
