#pragma once

#include <utility>
#include <vector>

// Stereo output limiter shared by both engines: delays the signal by about one
// millisecond and ramps the gain down ahead of every peak so that the peak
// leaves at -0.3 dBFS, then recovers with a 100 ms release. The lookahead is
// the latency each plug-in reports.
class LookaheadLimiter
{
public:
    void prepare (double sampleRate);

    // Takes one input frame and returns the frame that entered `lookahead`
    // frames earlier, limited and clipped to [-1, 1].
    std::pair<float, float> process (float left, float right) noexcept;

    int lookahead = 48;
    int windowSize = 49;
    int writeIndex = 0;
    float releaseCoeff = 0.0002f;
    float threshold = 0.966f;
    float gain = 1.0f;
    std::vector<float> delayLeft;
    std::vector<float> delayRight;
    std::vector<float> peakGains;
    std::vector<float> minGains;

private:
    // The window minimum of peakGains without scanning the window: ring slots of
    // the window's frames, oldest first, whose gains rise from front to back, so
    // the front holds the minimum. A frame leaves when a later one needs as much
    // reduction or more, or when it drops out of the window.
    std::vector<int> minimumQueue;
    int queueFront = 0;
    int queueLength = 0;

    // runningSums[i] is minGains[0] + ... + minGains[i], added in that order.
    // One frame changes one entry, so only the sums from there on are redone,
    // and they stop as soon as one comes out as before: the window sum is then
    // exactly that of a full scan in slot order.
    std::vector<float> runningSums;

    float windowMinimum (int slot, float peakGain) noexcept;
    float windowSum (int slot, float minGain) noexcept;
};
