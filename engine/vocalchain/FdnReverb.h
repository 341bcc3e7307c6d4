#pragma once

#include "engine/vocalchain/DelayRing.h"
#include "engine/vocalchain/OnePole.h"

#include <array>

// Schroeder all-pass used as an input diffuser.
struct Allpass
{
    DelayRing ring;
    int delay = 1;
    float gain = 0.5f;
};

// Mono-in, stereo-out feedback delay network: predelay, four series
// diffusers, eight damped and slowly modulated lines mixed by a Hadamard
// matrix. Even lines form the left output, odd lines the right.
struct FdnReverb
{
    void prepare (double newSampleRate);
    void reset() noexcept;
    void setDecay (float seconds) noexcept;
    void process (float input, float& outLeft, float& outRight) noexcept;

    double sampleRate = 48000.0;
    std::array<Allpass, 4> diffusers;
    std::array<DelayRing, 8> lines;
    DelayRing predelay;
    std::array<int, 8> lineLength {};
    std::array<float, 8> lineGain {};
    float predelaySamples = 1.0f;
    std::array<OnePole, 8> damping;
    OnePole outHighPassLeft, outHighPassRight, outLowPassLeft, outLowPassRight;
    std::array<double, 8> lfoPhase {};
    std::array<double, 8> lfoRate {};
    std::array<double, 8> lfoStep {};   // phase advance per sample, from lfoRate by prepare
};
