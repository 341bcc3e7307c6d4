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
};
