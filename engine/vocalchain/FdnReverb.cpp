#include "engine/vocalchain/FdnReverb.h"

#include <algorithm>
#include <cmath>

namespace
{
// Mutually prime lengths at 48 kHz, scaled with the rate, so that no two
// lines or diffusers reinforce the same echo.
constexpr std::array<int, 4> diffuserBase { 142, 107, 379, 277 };
constexpr std::array<int, 8> lineBase { 1117, 1307, 1523, 1789, 2053, 2297, 2593, 2927 };

// 2*pi rounded to single precision: the LFOs of both engines share it.
constexpr double twoPiF = 6.2831854820251465;

// Headroom for the +-2 sample modulation and interpolation around lineLength + 4.
constexpr int lineHeadroom = 68;
} // namespace

void FdnReverb::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
    const double scale = sampleRate / 48000.0;

    for (size_t k = 0; k < diffusers.size(); ++k)
    {
        auto& d = diffusers[k];
        d.delay = std::max (1, static_cast<int> (std::lround (diffuserBase[k] * scale)));
        d.gain = 0.6f;
        d.ring.prepare (d.delay + 6);
    }

    for (size_t i = 0; i < lines.size(); ++i)
    {
        lineLength[i] = static_cast<int> (std::lround (lineBase[i] * scale));
        lines[i].prepare (lineLength[i] + lineHeadroom);
        damping[i].setFrequency (sampleRate, 5200.0);
        lfoPhase[i] = 0.37 * static_cast<double> (i);
        lfoRate[i] = 0.25 + 0.07 * static_cast<double> (i);
        lfoStep[i] = lfoRate[i] * twoPiF / sampleRate;
    }

    predelay.prepare (static_cast<int> (0.2 * sampleRate) + 4);
    predelaySamples = static_cast<float> (0.035 * sampleRate);

    outHighPassLeft.setFrequency (sampleRate, 250.0);
    outHighPassRight.setFrequency (sampleRate, 250.0);
    outLowPassLeft.setFrequency (sampleRate, 9000.0);
    outLowPassRight.setFrequency (sampleRate, 9000.0);

    setDecay (2.8f);
    reset();
}

void FdnReverb::reset() noexcept
{
    for (auto& d : diffusers)
        d.ring.clear();
    for (auto& line : lines)
        line.clear();
    predelay.clear();

    for (auto& d : damping)
        d.state = 0.0f;
    outHighPassLeft.state = 0.0f;
    outHighPassRight.state = 0.0f;
    outLowPassLeft.state = 0.0f;
    outLowPassRight.state = 0.0f;
    // The LFO phases run on: a reset must not restart the modulation pattern.
}

void FdnReverb::setDecay (float seconds) noexcept
{
    // The floor keeps every line gain well below 1: a zero or negative time
    // would turn the network into an oscillator.
    const float t = std::max (seconds, 0.2f);
    const float rate = static_cast<float> (sampleRate);
    for (size_t i = 0; i < lines.size(); ++i)
        lineGain[i] = std::pow (10.0f, (static_cast<float> (lineLength[i]) * -3.0f) / (t * rate));
}

void FdnReverb::process (float input, float& outLeft, float& outRight) noexcept
{
    predelay.write (input);
    float d = predelay.read (predelaySamples);

    for (auto& ap : diffusers)
    {
        const float v = ap.ring.tap (ap.delay);
        const float s = d + ap.gain * v;
        ap.ring.write (s);
        d = v - ap.gain * s;
    }

    // The LFOs first, in a loop of their own that needs nothing from the rings.
    std::array<float, 8> modulation;
    for (size_t i = 0; i < lines.size(); ++i)
    {
        lfoPhase[i] += lfoStep[i];
        if (lfoPhase[i] > twoPiF)
            lfoPhase[i] -= twoPiF;
        modulation[i] = 2.0f * std::sin (static_cast<float> (lfoPhase[i]));
    }

    std::array<float, 8> y;
    for (size_t i = 0; i < lines.size(); ++i)
        y[i] = damping[i].lowPass (lines[i].read (static_cast<float> (lineLength[i]) + 4.0f + modulation[i]));

    for (size_t half = 1; half < y.size(); half <<= 1)
        for (size_t block = 0; block < y.size(); block += 2 * half)
            for (size_t j = block; j < block + half; ++j)
            {
                const float a = y[j];
                const float b = y[j + half];
                y[j] = a + b;
                y[j + half] = a - b;
            }

    // 1/sqrt(8) makes the transform orthonormal, so lineGain alone sets the decay.
    for (size_t i = 0; i < lines.size(); ++i)
        lines[i].write (y[i] * lineGain[i] * 0.35355338f + 0.25f * d);

    float left = 0.0f;
    float right = 0.0f;
    for (size_t i = 0; i < lines.size(); i += 2)
    {
        left += lines[i].tap (lineLength[i] + 4);
        right += lines[i + 1].tap (lineLength[i + 1] + 4);
    }
    left *= 0.5f;
    right *= 0.5f;

    outLeft = outLowPassLeft.lowPass (outHighPassLeft.highPass (left));
    outRight = outLowPassRight.lowPass (outHighPassRight.highPass (right));
}
