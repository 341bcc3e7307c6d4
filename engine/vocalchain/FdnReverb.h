#pragma once

#include "engine/vocalchain/DelayRing.h"
#include "engine/vocalchain/OnePole.h"

#include <array>
#include <vector>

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
//
// The eight lines are stored side by side, one frame of eight samples per
// time step, and every per-line step is a loop over the eight lanes, so the
// compiler runs the network in vector registers.
struct FdnReverb
{
    static constexpr size_t lineCount = 8;

    void prepare (double newSampleRate);
    void reset() noexcept;
    void setDecay (float seconds) noexcept;
    void process (float input, float& outLeft, float& outRight) noexcept;

    // Sample `delay` steps behind the write position of line `line`; a delay
    // of 1 is the newest sample.
    float lineTap (size_t line, int delay) const noexcept
    {
        return lines[static_cast<size_t> ((lineWriteIndex - delay) & frameMask) * lineCount + line];
    }

    double sampleRate = 48000.0;
    std::array<Allpass, 4> diffusers;
    std::vector<float> lines;            // frameMask + 1 frames of lineCount samples
    int frameMask = 0;
    int lineWriteIndex = 0;              // frame of the next write, the same for every line
    std::array<int, 8> lineMask {};      // each line's own ring size - 1 (see process)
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
