#include "engine/vocalchain/FdnReverb.h"

#include "engine/vocoder/CpuDispatch.h"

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

// The power-of-two ring size that DelayRing gives for `length` samples.
int ringSizeFor (int length)
{
    int size = 1;
    while (size < length)
        size <<= 1;
    return size;
}

// One stage of the unnormalised fast Walsh-Hadamard transform: every pair
// `half` apart becomes its sum and difference. Fixed bounds let the compiler
// unroll the stage into straight-line code.
inline void hadamardStage (std::array<float, 8>& y, size_t half) noexcept
{
    for (size_t j = 0; j < y.size(); ++j)
    {
        if ((j & half) == 0)
        {
            const float a = y[j];
            const float b = y[j + half];
            y[j] = a + b;
            y[j + half] = a - b;
        }
    }
}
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

    for (size_t i = 0; i < lineCount; ++i)
    {
        lineLength[i] = static_cast<int> (std::lround (lineBase[i] * scale));
        lineMask[i] = ringSizeFor (lineLength[i] + lineHeadroom) - 1;
        damping[i].setFrequency (sampleRate, 5200.0);
        lfoPhase[i] = 0.37 * static_cast<double> (i);
        lfoRate[i] = 0.25 + 0.07 * static_cast<double> (i);
        lfoStep[i] = lfoRate[i] * twoPiF / sampleRate;
    }

    // One ring of frames for all lines, as long as the longest line's ring.
    frameMask = *std::max_element (lineMask.begin(), lineMask.end());
    lines.assign (static_cast<size_t> (frameMask + 1) * lineCount, 0.0f);
    lineWriteIndex = 0;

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
    std::fill (lines.begin(), lines.end(), 0.0f);
    lineWriteIndex = 0;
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
    for (size_t i = 0; i < lineCount; ++i)
        lineGain[i] = std::pow (10.0f, (static_cast<float> (lineLength[i]) * -3.0f) / (t * rate));
}

TALVANO_HOT_CLONES void FdnReverb::process (float input, float& outLeft, float& outRight) noexcept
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

    // The LFOs first, in a loop of their own that needs nothing from the lines.
    std::array<float, lineCount> modulation;
    for (size_t i = 0; i < lineCount; ++i)
    {
        lfoPhase[i] += lfoStep[i];
        if (lfoPhase[i] > twoPiF)
            lfoPhase[i] -= twoPiF;
        modulation[i] = 2.0f * std::sin (static_cast<float> (lfoPhase[i]));
    }

    // Modulated reads, interpolated like DelayRing::read: positions and
    // weights across all lanes, then the two neighbouring samples of each
    // line, then the blend and the damping across all lanes. Each position is
    // taken within the line's own ring size, as a ring of its own would: the
    // rounding of the weight depends on that size, and the sound must not
    // change with the storage.
    std::array<int, lineCount> index;
    std::array<float, lineCount> fraction;
    for (size_t i = 0; i < lineCount; ++i)
    {
        const float p = static_cast<float> (lineWriteIndex & lineMask[i])
                      - (static_cast<float> (lineLength[i]) + 4.0f + modulation[i]);
        const int truncated = static_cast<int> (p);
        const int whole = truncated - static_cast<int> (static_cast<float> (truncated) > p);   // floor (p)
        fraction[i] = p - static_cast<float> (whole);
        index[i] = whole + (lineWriteIndex & ~lineMask[i]);   // back to a frame of the shared ring
    }
    std::array<float, lineCount> earlier, later;
    for (size_t i = 0; i < lineCount; ++i)
    {
        earlier[i] = lines[static_cast<size_t> (index[i] & frameMask) * lineCount + i];
        later[i] = lines[static_cast<size_t> ((index[i] + 1) & frameMask) * lineCount + i];
    }
    std::array<float, lineCount> y;
    for (size_t i = 0; i < lineCount; ++i)
        y[i] = damping[i].lowPass ((later[i] - earlier[i]) * fraction[i] + earlier[i]);

    hadamardStage (y, 1);
    hadamardStage (y, 2);
    hadamardStage (y, 4);

    // 1/sqrt(8) makes the transform orthonormal, so lineGain alone sets the decay.
    float* const frame = lines.data() + static_cast<size_t> (lineWriteIndex) * lineCount;
    for (size_t i = 0; i < lineCount; ++i)
        frame[i] = y[i] * lineGain[i] * 0.35355338f + 0.25f * d;
    lineWriteIndex = (lineWriteIndex + 1) & frameMask;

    float left = 0.0f;
    float right = 0.0f;
    for (size_t i = 0; i < lineCount; i += 2)
    {
        left += lineTap (i, lineLength[i] + 4);
        right += lineTap (i + 1, lineLength[i + 1] + 4);
    }
    left *= 0.5f;
    right *= 0.5f;

    outLeft = outLowPassLeft.lowPass (outHighPassLeft.highPass (left));
    outRight = outLowPassRight.lowPass (outHighPassRight.highPass (right));
}
