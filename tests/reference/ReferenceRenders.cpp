/*
 * Builds the voice-like input signal shared by every case, cuts each render down to its two kept
 * windows, and reads, writes and compares the stored reference files. checkRendersAsStored renders
 * one StereoRender per rate and passes them to checkAgainstStored. That function windows them and
 * rejects non-finite or clipped samples. It then either rewrites the file, when updating() is set,
 * or loads it through loadStored and reports the first differing frame at each rate. The voice
 * signal is cached in a static map keyed by rate, length and stop time, so cases of equal length
 * share one buffer.
 */
#include "ReferenceRenders.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <tuple>

namespace reference
{
namespace
{
    constexpr double twoPi = 6.283185307179586;
    // Header tag: loadStored returns nothing for a file whose first four bytes differ.
    constexpr char magic[4] = { 'T', 'R', 'E', 'F' };

    juce::File fileFor (const std::string& processorName, const std::string& caseName)
    {
        return juce::File (TALVANO_REFERENCE_RENDER_DIR)
            .getChildFile (processorName)
            .getChildFile (caseName + ".f32");
    }

    // Gain of harmonic frequency f under a formant at centre with the given width.
    double formant (double f, double centre, double width)
    {
        // Gaussian in units of width: gain 1 at the centre, about 0.61 one width away, about 0.14
        // two widths away.
        const double d = (f - centre) / width;
        return std::exp (-0.5 * d * d);
    }

    // 0..1 gate of the sibilant bursts: open for 22 % of every 1 / 3.1 s, with 4 ms ramps.
    double sibilantGate (double t)
    {
        // position is the time already spent in the current 1 / 3.1 s cycle. At t = 0 the phase is
        // 0.2, so position ≈ 0.0645 s, just inside the 0.071 s open span.
        const double phase = t * 3.1 + 0.2;
        const double position = (phase - std::floor (phase)) / 3.1; // seconds into the cycle
        const double open = 0.22 / 3.1;
        const double ramp = 0.004;
        if (position >= open)
            return 0.0;
        // Rises over the first 4 ms, falls over the last 4 ms and stays at 1 between. At t = 0,
        // (0.071 - 0.0645) / 0.004 ≈ 1.6, so the gate is fully open.
        return std::min ({ 1.0, position / ramp, (open - position) / ramp });
    }

    StereoRender makeVoice (double rate, double seconds, double stopSeconds)
    {
        const int frames = framesFor (seconds, rate);
        StereoRender signal;
        signal.left.resize (static_cast<size_t> (frames));
        signal.right.resize (static_cast<size_t> (frames));

        double phase = 0.0;
        // Fixed seeds make each call give the same samples for the same arguments. Twin renders
        // and stored files both depend on that.
        std::uint32_t noiseL = 0x1234567u, noiseR = 0x89abcdefu;
        float lastL = 0.0f, lastR = 0.0f;
        const auto nextNoise = [] (std::uint32_t& s)
        {
            // Linear congruential step; unsigned wraparound gives the modulo 2^32.
            s = s * 1664525u + 1013904223u;
            // The top 24 bits are scaled to the range [-1, 1).
            return static_cast<float> (s >> 8) * (2.0f / 16777216.0f) - 1.0f;
        };

        for (int i = 0; i < frames; ++i)
        {
            const double t = i / rate;
            // Slow ±25 Hz drift plus a ±6 Hz 5.3 Hz vibrato, so f0 stays between 99 and 161 Hz.
            const double f0 = 130.0 + 25.0 * std::sin (twoPi * 0.7 * t) + 6.0 * std::sin (twoPi * 5.3 * t);
            phase += twoPi * f0 / rate;
            // The per-sample step is far below 2π, so one subtraction keeps the phase in range.
            if (phase > twoPi)
                phase -= twoPi;

            const double f1 = 550.0 + 250.0 * std::sin (twoPi * 1.3 * t);
            const double f2 = 1500.0 + 600.0 * std::sin (twoPi * 0.9 * t + 1.0);
            double voicedL = 0.0, voicedR = 0.0;
            // At the rates in `rates` the 48-harmonic limit is always the one that binds: 48 × 161
            // Hz = 7728 Hz, below 0.45 × 44100 = 19845 Hz.
            for (int h = 1; h <= 48 && h * f0 < 0.45 * rate; ++h)
            {
                const double f = h * f0;
                // A 1/h amplitude per harmonic gives a sawtooth-like spectrum before the formants
                // shape it.
                const double s = std::sin (h * phase) / h;
                const double common = 0.6 + 3.0 * formant (f, f1, 110.0) + 1.5 * formant (f, 2800.0, 300.0);
                voicedL += s * (common + 2.0 * formant (f, f2, 150.0));
                // The right channel's second formant sits 250 Hz higher and gains a 6.5 kHz peak,
                // so the two channels differ.
                voicedR += s * (common + 2.0 * formant (f, f2 + 250.0, 150.0) + 0.8 * formant (f, 6500.0, 900.0));
            }

            const double gate = sibilantGate (t);
            const double syllable = 0.6 + 0.4 * std::sin (twoPi * 2.3 * t);
            // Voicing drops to 15 % while the gate is open, so the hiss bursts sit in the gaps
            // between syllables.
            const double level = 0.12 * syllable * (1.0 - 0.85 * gate);

            // Bright noise: white noise through a first difference.
            const float wl = nextNoise (noiseL), wr = nextNoise (noiseR);
            // The first difference tilts the white noise toward high frequencies.
            const double hissL = (wl - lastL) * 0.3 * gate;
            const double hissR = (wr - lastR) * 0.25 * gate;
            lastL = wl;
            lastR = wr;

            double fadeOut = 1.0;
            // Linear 10 ms fade: 5 ms after stopSeconds the gain is 0.5, and from 10 ms on it is
            // 0.
            if (t >= stopSeconds)
                fadeOut = std::max (0.0, 1.0 - (t - stopSeconds) / 0.01);

            signal.left[static_cast<size_t> (i)] = static_cast<float> ((voicedL * level + hissL) * fadeOut);
            signal.right[static_cast<size_t> (i)] = static_cast<float> ((voicedR * level * 0.85 + hissR) * fadeOut);
        }
        return signal;
    }

    void appendLittleEndian (juce::MemoryOutputStream& out, std::uint32_t value)
    {
        // The cast keeps the bit pattern, so counts above INT_MAX would still be stored unchanged.
        out.writeInt (static_cast<int> (value)); // JUCE writes little-endian
    }
}

bool updating()
{
    // Only the exact value "1" switches to rewriting.
    return juce::SystemStats::getEnvironmentVariable ("UPDATE_REFERENCE_RENDERS", "") == "1";
}

std::array<int, windowCount> windowStarts (int totalFrames)
{
    // For 0.6 s at 48 kHz (28800 frames) the windows start at 13376 and 27776. The mid window
    // therefore ends just before the half-way frame.
    return { totalFrames / 2 - framesPerWindow, totalFrames - framesPerWindow };
}

std::vector<float> windowsOf (const StereoRender& render)
{
    // Output is interleaved left/right, mid window first, matching the file order.
    const int total = static_cast<int> (render.left.size());
    std::vector<float> data;
    data.reserve (static_cast<size_t> (windowCount * framesPerWindow * 2));

    for (const int start : windowStarts (total))
        for (int i = start; i < start + framesPerWindow; ++i)
        {
            data.push_back (render.left[static_cast<size_t> (i)]);
            data.push_back (render.right[static_cast<size_t> (i)]);
        }
    return data;
}

const StereoRender& voiceSignal (double rate, double seconds, double stopSeconds)
{
    // Several cases share one signal; tests run on one thread.
    static std::map<std::tuple<double, double, double>, StereoRender> cache;
    const auto key = std::make_tuple (rate, seconds, stopSeconds);
    auto found = cache.find (key);
    if (found == cache.end())
        found = cache.emplace (key, makeVoice (rate, seconds, stopSeconds)).first;
    return found->second;
}

std::vector<float> loadStored (const std::string& processorName, const std::string& caseName)
{
    juce::MemoryBlock bytes;
    // A missing file or one shorter than the 16-byte header gives an empty vector; callers treat
    // that as a missing reference.
    if (! fileFor (processorName, caseName).loadFileAsData (bytes) || bytes.getSize() < 16)
        return {};

    const auto* raw = static_cast<const char*> (bytes.getData());
    if (std::memcmp (raw, magic, 4) != 0
        || juce::ByteOrder::littleEndianInt (raw + 4) != rates.size()
        || juce::ByteOrder::littleEndianInt (raw + 8) != static_cast<juce::uint32> (windowCount)
        || juce::ByteOrder::littleEndianInt (raw + 12) != static_cast<juce::uint32> (framesPerWindow))
        return {};

    // Trailing bytes beyond a multiple of four are ignored. The sample count is not checked
    // against the header here, so callers compare sizes.
    const size_t count = (bytes.getSize() - 16) / 4;
    std::vector<float> samples (count);
    for (size_t i = 0; i < count; ++i)
    {
        const auto bits = juce::ByteOrder::littleEndianInt (raw + 16 + 4 * i);
        // The bits are rebuilt as a little-endian integer, then copied into the float, so loading
        // works whatever the host byte order.
        std::memcpy (&samples[i], &bits, 4);
    }
    return samples;
}

void checkAgainstStored (const std::string& processorName, const std::string& caseName,
                         const std::vector<StereoRender>& renders)
{
    // renders must hold one render per rate, in the order of `rates`.
    ASSERT_EQ (renders.size(), rates.size());

    std::vector<float> current;
    for (const auto& render : renders)
    {
        const auto windows = windowsOf (render);
        current.insert (current.end(), windows.begin(), windows.end());
    }

    for (const float x : current)
        ASSERT_TRUE (std::isfinite (x) && std::abs (x) <= 1.0f) << caseName << ": output " << x;

    if (updating())
    {
        juce::MemoryOutputStream out;
        out.write (magic, 4);
        appendLittleEndian (out, static_cast<std::uint32_t> (rates.size()));
        appendLittleEndian (out, static_cast<std::uint32_t> (windowCount));
        appendLittleEndian (out, static_cast<std::uint32_t> (framesPerWindow));
        for (const float x : current)
            out.writeFloat (x);

        const auto file = fileFor (processorName, caseName);
        ASSERT_TRUE (file.getParentDirectory().createDirectory());
        ASSERT_TRUE (file.replaceWithData (out.getData(), out.getDataSize())) << file.getFullPathName();
        // An update run skips the comparison and passes.
        return;
    }

    const auto stored = loadStored (processorName, caseName);
    ASSERT_EQ (stored.size(), current.size())
        << "missing or malformed reference " << fileFor (processorName, caseName).getFullPathName()
        << " (run with UPDATE_REFERENCE_RENDERS=1 after a reviewed change to create it)";

    // Each rate holds windowCount × framesPerWindow × 2 = 4096 floats.
    const size_t perRate = current.size() / rates.size();
    for (size_t r = 0; r < rates.size(); ++r)
    {
        const auto totalFrames = static_cast<int> (renders[r].left.size());
        const auto starts = windowStarts (totalFrames);

        float maxDifference = 0.0f;
        long firstFrame = -1;
        for (size_t k = 0; k < perRate; ++k)
        {
            const size_t index = r * perRate + k;
            const float difference = std::abs (current[index] - stored[index]);
            // A NaN on either side counts as a difference.
            if (! (difference <= tolerance))
            {
                if (firstFrame < 0)
                {
                    // Maps an index back to a render frame. For example, k = 2050 gives window
                    // frame 1025, which is window 1 at offset 1, so the frame is starts[1] + 1.
                    const auto frameInWindows = static_cast<int> (k / 2);
                    firstFrame = starts[static_cast<size_t> (frameInWindows / framesPerWindow)]
                               + frameInWindows % framesPerWindow;
                }
                // std::max keeps its first argument when that argument is NaN, so once a NaN is
                // seen it stays the reported largest difference.
                maxDifference = std::isnan (difference) ? difference : std::max (maxDifference, difference);
            }
        }

        if (firstFrame >= 0)
            ADD_FAILURE() << processorName << " case \"" << caseName << "\" at " << rates[r] << " Hz: frame "
                          << firstFrame << " of " << totalFrames << " is the first to differ from the reference by more than "
                          << tolerance << "; largest difference " << maxDifference << " ("
                          << (maxDifference > 0.0f ? 20.0f * std::log10 (maxDifference) : -200.0f) << " dBFS)";
    }
}

void applySettings (juce::AudioProcessorValueTreeState& parameters, const Settings& settings)
{
    for (const auto& [id, value] : settings)
    {
        auto* parameter = parameters.getParameter (id);
        ASSERT_NE (parameter, nullptr) << id;
        // Settings hold plain values; convertTo0to1 maps them through the parameter's range before
        // setting, e.g. formant -12.
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }
}

void checkRendersAsStored (const std::string& processorName, const std::string& caseName,
                           const std::function<StereoRender (double rate)>& renderAt)
{
    std::vector<StereoRender> renders;
    // Rendered in the order of `rates`, which checkAgainstStored relies on.
    for (const double rate : rates)
        renders.push_back (renderAt (rate));

    checkAgainstStored (processorName, caseName, renders);
}

void expectTwinsRenderTheSameSamples (std::initializer_list<const char*> caseNames,
                                      const std::function<StereoRender (const std::string& caseName, StereoRender* twin)>& renderWithTwin)
{
    for (const char* name : caseNames)
    {
        StereoRender second;
        // renderWithTwin fills `second` from the twin processor while it returns the first
        // processor's render.
        const auto first = renderWithTwin (name, &second);
        EXPECT_TRUE (first.left == second.left && first.right == second.right) << name;
    }
}

void expectCasesDifferFromDefaults (const std::string& processorName, const std::vector<std::string>& caseNames,
                                    const std::set<std::string>& sameAsDefaults)
{
    const auto defaults = loadStored (processorName, "defaults");
    // The other cases are compared against the defaults, so their file must exist.
    ASSERT_FALSE (defaults.empty());

    for (const auto& name : caseNames)
    {
        if (name == "defaults")
            continue;
        const auto stored = loadStored (processorName, name);
        ASSERT_EQ (stored.size(), defaults.size()) << name;

        float largest = 0.0f;
        for (size_t i = 0; i < stored.size(); ++i)
            largest = std::max (largest, std::abs (stored[i] - defaults[i]));

        // Cases listed as the same must match bit for bit; every other case must differ somewhere
        // by more than 0.01.
        if (sameAsDefaults.count (name) != 0)
            EXPECT_EQ (largest, 0.0f) << name;
        else
            EXPECT_GT (largest, 0.01f) << name;
    }
}
} // namespace reference
