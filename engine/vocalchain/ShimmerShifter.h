#pragma once

#include "engine/vocalchain/DelayRing.h"
#include "engine/vocalchain/OnePole.h"

// Octave-up pitch shifter: two grains half a grain apart read the ring at
// twice the write speed under sine-squared windows that sum to one.
struct ShimmerShifter
{
    void prepare (double sampleRate);
    void reset() noexcept;
    float process (float x) noexcept;
    float readGrain (double grainPhase) const noexcept;

    DelayRing ring;
    OnePole highPass;
    OnePole lowPass;
    double phase = 0.0;
    float grainLength = 2000.0f;
    double phaseStep = 1.0 / 2000.0;   // 1 / grainLength, kept with it by prepare
};
