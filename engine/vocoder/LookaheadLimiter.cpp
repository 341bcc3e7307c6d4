#include "engine/vocoder/LookaheadLimiter.h"

#include <algorithm>
#include <cmath>

void LookaheadLimiter::prepare (double sampleRate)
{
    lookahead = std::max (1, static_cast<int> (std::lround (sampleRate * 0.001)));
    windowSize = lookahead + 1;

    const auto size = static_cast<size_t> (windowSize);
    delayLeft.assign (size, 0.0f);
    delayRight.assign (size, 0.0f);
    peakGains.assign (size, 1.0f);
    minGains.assign (size, 1.0f);

    const auto sr = static_cast<float> (sampleRate);
    releaseCoeff = 1.0f - std::exp (-1.0f / (sr * 0.1f));
    threshold = std::pow (10.0f, -0.015f);
    writeIndex = 0;
    gain = 1.0f;
}

namespace
{
    // The final clip. A non-finite sample (from non-finite input) leaves as
    // silence rather than reaching the host.
    float clipToFullScale (float v) noexcept
    {
        if (v > 1.0f)
            return 1.0f;
        if (v < -1.0f)
            return -1.0f;
        return v == v ? v : 0.0f;
    }
}

std::pair<float, float> LookaheadLimiter::process (float left, float right) noexcept
{
    const auto w = static_cast<size_t> (writeIndex);
    delayLeft[w] = left;
    delayRight[w] = right;

    const float peak = std::max (std::abs (left), std::abs (right));
    peakGains[w] = peak > threshold ? threshold / peak : 1.0f;

    // Both passes cover the whole window: it is only lookahead + 1 entries long,
    // and the plain scan keeps the ramp exactly linear.
    float windowMin = 1.0f;
    for (float g : peakGains)
        windowMin = std::min (windowMin, g);
    minGains[w] = windowMin;

    float sum = 0.0f;
    for (float g : minGains)
        sum += g;

    gain = std::min (gain + (1.0f - gain) * releaseCoeff, sum / static_cast<float> (windowSize));

    writeIndex = (writeIndex + 1) % windowSize;
    const auto r = static_cast<size_t> (writeIndex);
    return { clipToFullScale (gain * delayLeft[r]), clipToFullScale (gain * delayRight[r]) };
}
