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

    // The ring's 1.0 entries need no reduction and never undercut a real
    // frame's gain, so the queue starts empty.
    minimumQueue.assign (size, 0);
    queueFront = 0;
    queueLength = 0;

    runningSums.resize (size);
    float sum = 0.0f;
    for (size_t i = 0; i < size; ++i)
        runningSums[i] = (sum += minGains[i]);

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

float LookaheadLimiter::windowMinimum (int slot, float peakGain) noexcept
{
    // The frame written windowSize frames ago lived in this slot; it leaves now.
    if (queueLength > 0 && minimumQueue[static_cast<size_t> (queueFront)] == slot)
    {
        queueFront = (queueFront + 1) % windowSize;
        --queueLength;
    }

    // Frames that need no more reduction than this one can never be the minimum
    // again while it is in the window.
    while (queueLength > 0)
    {
        const int back = (queueFront + queueLength - 1) % windowSize;
        if (peakGains[static_cast<size_t> (minimumQueue[static_cast<size_t> (back)])] < peakGain)
            break;
        --queueLength;
    }

    minimumQueue[static_cast<size_t> ((queueFront + queueLength) % windowSize)] = slot;
    ++queueLength;

    return std::min (1.0f, peakGains[static_cast<size_t> (minimumQueue[static_cast<size_t> (queueFront)])]);
}

float LookaheadLimiter::windowSum (int slot, float minGain) noexcept
{
    const auto last = static_cast<size_t> (windowSize - 1);
    auto i = static_cast<size_t> (slot);

    if (minGains[i] == minGain)
        return runningSums[last];

    minGains[i] = minGain;
    float sum = i == 0 ? 0.0f : runningSums[i - 1];

    for (; i <= last; ++i)
    {
        sum += minGains[i];

        // Same sum here as before: every later one is unchanged too.
        if (sum == runningSums[i])
            return runningSums[last];

        runningSums[i] = sum;
    }

    return sum;
}

std::pair<float, float> LookaheadLimiter::process (float left, float right) noexcept
{
    const auto w = static_cast<size_t> (writeIndex);
    delayLeft[w] = left;
    delayRight[w] = right;

    const float peak = std::max (std::abs (left), std::abs (right));
    peakGains[w] = peak > threshold ? threshold / peak : 1.0f;

    // The minimum and the sum over the whole window, kept up to date frame by
    // frame; both are exactly what a scan of the window would give.
    const float windowMin = windowMinimum (writeIndex, peakGains[w]);
    const float sum = windowSum (writeIndex, windowMin);

    gain = std::min (gain + (1.0f - gain) * releaseCoeff, sum / static_cast<float> (windowSize));

    writeIndex = (writeIndex + 1) % windowSize;
    const auto r = static_cast<size_t> (writeIndex);
    return { clipToFullScale (gain * delayLeft[r]), clipToFullScale (gain * delayRight[r]) };
}
