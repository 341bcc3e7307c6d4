#include "engine/vocalchain/ShimmerShifter.h"

#include <cmath>

void ShimmerShifter::prepare (double sampleRate)
{
    grainLength = static_cast<float> (0.045 * sampleRate);
    phaseStep = 1.0 / static_cast<double> (grainLength);
    ring.prepare (static_cast<int> (0.1 * sampleRate) + 4);
    highPass.setFrequency (sampleRate, 700.0);
    lowPass.setFrequency (sampleRate, 9000.0);
    reset();
}

void ShimmerShifter::reset() noexcept
{
    ring.clear();
    highPass.state = 0.0f;
    lowPass.state = 0.0f;
    phase = 0.0;
}

float ShimmerShifter::process (float x) noexcept
{
    ring.write (x);

    phase += phaseStep;
    if (phase >= 1.0)
        phase -= 1.0;

    double other = phase + 0.5;
    if (other >= 1.0)
        other -= 1.0;

    const float g = readGrain (other) + readGrain (phase);
    // The band limit keeps the shifted octave out of the mud and away from
    // the grain-switching artefacts at the top.
    return lowPass.lowPass (highPass.highPass (g));
}

float ShimmerShifter::readGrain (double grainPhase) const noexcept
{
    const float p = static_cast<float> (grainPhase);
    const float w = std::sin (p * 3.1415927f);
    // The delay falls by one sample per sample while the write position
    // advances by one: the read moves at double speed.
    return ring.read ((1.0f - p) * grainLength + 1.0f) * (w * w);
}
