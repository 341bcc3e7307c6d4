#pragma once

#include "engine/vocalchain/ShimmerShifter.h"
#include "tests/dsp/VocalChainTestHelpers.h"

#include <cstddef>
#include <vector>

namespace vctest
{
// `length` samples of a half-scale sine at `frequency` through a freshly
// prepared shifter.
inline std::vector<float> shiftedSine (double frequency, double sampleRate, size_t length)
{
    ShimmerShifter s;
    s.prepare (sampleRate);
    const auto in = sine (frequency, 0.5, sampleRate, length);
    std::vector<float> out (in.size());
    for (size_t i = 0; i < in.size(); ++i)
        out[i] = s.process (in[i]);
    return out;
}
} // namespace vctest
