#include "tools/pictures/SyntheticVoice.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

namespace pictures
{
namespace
{
    constexpr double pi = 3.141592653589793;

    struct Formants { double f1, f2, f3; };

    // Adult male averages for five vowels.
    constexpr Formants vowelA { 730.0, 1090.0, 2440.0 };
    constexpr Formants vowelE { 530.0, 1840.0, 2480.0 };
    constexpr Formants vowelI { 270.0, 2290.0, 3010.0 };
    constexpr Formants vowelO { 570.0, 840.0, 2410.0 };
    constexpr Formants vowelU { 300.0, 870.0, 2240.0 };

    // One sung syllable: a vowel gliding from one shape to another on one note,
    // optionally led in by a hiss (`hissCentre` 0 means none).
    struct Syllable
    {
        double start, end;         // seconds within the phrase
        Formants from, to;
        double semitones;          // above the phrase's root
        double hissCentre;         // Hz: about 6.5 k for "s", 3.5 k for "sh"
    };

    constexpr double root = 147.0;   // D3
    constexpr double hissLength = 0.12;

    constexpr std::array<Syllable, 5> phrase {{
        { 0.12, 0.55, vowelA, vowelE, 0.0, 6500.0 },
        { 0.62, 0.98, vowelI, vowelE, 2.0, 0.0 },
        { 1.17, 1.65, vowelO, vowelA, 3.0, 6500.0 },
        { 1.72, 2.30, vowelA, vowelU, 5.0, 0.0 },
        { 2.50, 3.05, vowelE, vowelI, 0.0, 3500.0 },
    }};

    // Raised-cosine ramps at both ends of [start, end).
    double gate (double t, double start, double end, double attack, double release)
    {
        if (t < start || t >= end)
            return 0.0;
        const double in = std::min (1.0, (t - start) / attack);
        const double out = std::min (1.0, (end - t) / release);
        return 0.25 * (1.0 - std::cos (pi * in)) * (1.0 - std::cos (pi * out));
    }

    // Rosenberg's glottal flow over one period: opening, closing, closed.
    double glottalFlow (double phase)
    {
        constexpr double opening = 0.4, closing = 0.16;
        if (phase < opening)
            return 0.5 * (1.0 - std::cos (pi * phase / opening));
        if (phase < opening + closing)
            return std::cos (0.5 * pi * (phase - opening) / closing);
        return 0.0;
    }

    // Two-pole resonator with unity gain at DC, as formant synthesisers cascade them.
    struct Resonator
    {
        double a = 1.0, b = 0.0, c = 0.0, y1 = 0.0, y2 = 0.0;

        void tune (double frequency, double bandwidth, double sampleRate)
        {
            const double r = std::exp (-pi * bandwidth / sampleRate);
            c = -r * r;
            b = 2.0 * r * std::cos (2.0 * pi * frequency / sampleRate);
            a = 1.0 - b - c;
        }

        double process (double x)
        {
            const double y = a * x + b * y1 + c * y2;
            y2 = y1;
            y1 = y;
            return y;
        }
    };

    // Numerical Recipes' LCG: the same sequence from any standard library.
    struct Noise
    {
        std::uint32_t state = 0x5eed1234u;

        double next()
        {
            state = state * 1664525u + 1013904223u;
            return static_cast<double> (state >> 8) * (2.0 / 16777216.0) - 1.0;
        }
    };
}

std::vector<float> syntheticVoice (double sampleRate, double seconds)
{
    const auto frames = static_cast<size_t> (std::max (0.0, seconds * sampleRate));
    std::vector<float> out (frames, 0.0f);

    Noise noise;
    std::array<Resonator, 5> tract;   // F1..F3 move with the vowel, F4 and F5 stay
    Resonator hiss, air;
    double phase = 0.0, previousFlow = 0.0, previousNoise = 0.0, previousBreath = 0.0;
    double pitch = root;
    double jitter = 0.0;
    const double pitchGlide = 1.0 - std::exp (-1.0 / (0.04 * sampleRate));   // 40 ms portamento

    tract[3].tune (3500.0, 250.0, sampleRate);
    tract[4].tune (4500.0, 300.0, sampleRate);
    air.tune (6000.0, 4000.0, sampleRate);

    for (size_t i = 0; i < frames; ++i)
    {
        const double t = std::fmod (static_cast<double> (i) / sampleRate, phraseSeconds);

        // The syllable sounding now, or the one about to start (for its lead-in hiss).
        const Syllable* current = &phrase.back();
        for (const auto& s : phrase)
            if (t < s.end) { current = &s; break; }

        const double voiced = gate (t, current->start, current->end, 0.03, 0.06);
        const double along = std::clamp ((t - current->start) / (current->end - current->start), 0.0, 1.0);
        const double shape = 0.5 - 0.5 * std::cos (pi * along);
        const auto between = [shape] (double a, double b) { return a + (b - a) * shape; };

        tract[0].tune (between (current->from.f1, current->to.f1), 80.0, sampleRate);
        tract[1].tune (between (current->from.f2, current->to.f2), 100.0, sampleRate);
        tract[2].tune (between (current->from.f3, current->to.f3), 140.0, sampleRate);

        // Sung pitch: glides between notes, vibrato that grows through the syllable,
        // and a little slow jitter so the periods are not machine-exact.
        pitch += (root * std::pow (2.0, current->semitones / 12.0) - pitch) * pitchGlide;
        jitter += (noise.next() * 0.004 - jitter) * 0.002;
        const double vibrato = 0.012 * along * std::sin (2.0 * pi * 5.6 * t);
        const double f0 = pitch * (1.0 + vibrato + jitter);

        phase += f0 / sampleRate;
        phase -= std::floor (phase);
        const double flow = glottalFlow (phase);

        // The lips radiate the flow's derivative; a little breath rides on the open phase.
        double excitation = (flow - previousFlow) * sampleRate / f0;
        previousFlow = flow;
        excitation += 0.03 * flow * noise.next();

        double voice = excitation;
        for (auto& r : tract)
            voice = r.process (voice);

        // The cascade leaves almost nothing above 5 kHz; a real voice keeps some
        // air up there, turbulence that rides on the open phase.
        const double breath = noise.next();
        voice += 0.06 * flow * air.process (breath - previousBreath);
        previousBreath = breath;

        double sibilant = 0.0;
        if (current->hissCentre > 0.0)
        {
            const double start = current->start - hissLength;
            const double level = gate (t, start, current->start + 0.02, 0.025, 0.035);
            if (level > 0.0)
            {
                hiss.tune (current->hissCentre, 0.4 * current->hissCentre, sampleRate);
                const double white = noise.next();
                // A first difference takes the low end out of the hiss.
                sibilant = level * 0.35 * hiss.process (white - previousNoise);
                previousNoise = white;
            }
        }

        out[i] = static_cast<float> (voiced * voice + sibilant);
    }

    float peak = 0.0f;
    for (const float x : out)
        peak = std::max (peak, std::abs (x));
    if (peak > 0.0f)
        for (auto& x : out)
            x *= 0.5f / peak;

    return out;
}
}
