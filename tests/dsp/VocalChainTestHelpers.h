#pragma once

// Reference designs and measurements for the vocal-chain tests, written from
// the textbook formulas in double precision so that they do not share code
// with the engine they check.

#include <cmath>
#include <complex>
#include <cstddef>
#include <vector>

#if defined(__SSE__) || defined(_M_X64)
#include <xmmintrin.h>
#endif

namespace vctest
{
constexpr double pi = 3.14159265358979323846;

// Runs the enclosed code the way the plug-in's block does: denormals flushed
// to zero and treated as zero.
class FlushDenormals
{
public:
    FlushDenormals()
    {
#if defined(__SSE__) || defined(_M_X64)
        saved = _mm_getcsr();
        _mm_setcsr (saved | 0x8040u);
#endif
    }
    ~FlushDenormals()
    {
#if defined(__SSE__) || defined(_M_X64)
        _mm_setcsr (saved);
#endif
    }
    FlushDenormals (const FlushDenormals&) = delete;
    FlushDenormals& operator= (const FlushDenormals&) = delete;

private:
    unsigned int saved = 0;
};

// Un-normalised Audio EQ Cookbook coefficients (b0, b1, b2, a0, a1, a2).
struct Cookbook
{
    double b0, b1, b2, a0, a1, a2;

    double nb0() const { return b0 / a0; }
    double nb1() const { return b1 / a0; }
    double nb2() const { return b2 / a0; }
    double na1() const { return a1 / a0; }
    double na2() const { return a2 / a0; }

    // |H(e^jw)| at frequency f.
    double magnitude (double f, double sampleRate) const
    {
        const std::complex<double> z1 = std::polar (1.0, -2.0 * pi * f / sampleRate);
        const std::complex<double> z2 = z1 * z1;
        return std::abs ((b0 + b1 * z1 + b2 * z2) / (a0 + a1 * z1 + a2 * z2));
    }
};

inline Cookbook cookbookHighPass (double sampleRate, double f, double q)
{
    const double w0 = 2.0 * pi * f / sampleRate;
    const double alpha = std::sin (w0) / (2.0 * q);
    const double c = std::cos (w0);
    return { (1.0 + c) / 2.0, -(1.0 + c), (1.0 + c) / 2.0, 1.0 + alpha, -2.0 * c, 1.0 - alpha };
}

inline Cookbook cookbookLowPass (double sampleRate, double f, double q)
{
    const double w0 = 2.0 * pi * f / sampleRate;
    const double alpha = std::sin (w0) / (2.0 * q);
    const double c = std::cos (w0);
    return { (1.0 - c) / 2.0, 1.0 - c, (1.0 - c) / 2.0, 1.0 + alpha, -2.0 * c, 1.0 - alpha };
}

inline Cookbook cookbookPeaking (double sampleRate, double f, double q, double gainDb)
{
    const double A = std::pow (10.0, gainDb / 40.0);
    const double w0 = 2.0 * pi * f / sampleRate;
    const double alpha = std::sin (w0) / (2.0 * q);
    const double c = std::cos (w0);
    return { 1.0 + alpha * A, -2.0 * c, 1.0 - alpha * A, 1.0 + alpha / A, -2.0 * c, 1.0 - alpha / A };
}

// Band-pass with constant 0 dB peak gain.
inline Cookbook cookbookBandPass (double sampleRate, double f, double q)
{
    const double w0 = 2.0 * pi * f / sampleRate;
    const double alpha = std::sin (w0) / (2.0 * q);
    return { alpha, 0.0, -alpha, 1.0 + alpha, -2.0 * std::cos (w0), 1.0 - alpha };
}

// High shelf with shelf slope S.
inline Cookbook cookbookHighShelf (double sampleRate, double f, double slope, double gainDb)
{
    const double A = std::pow (10.0, gainDb / 40.0);
    const double w0 = 2.0 * pi * f / sampleRate;
    const double c = std::cos (w0);
    const double alpha = std::sin (w0) / 2.0 * std::sqrt ((A + 1.0 / A) * (1.0 / slope - 1.0) + 2.0);
    const double k = 2.0 * std::sqrt (A) * alpha;
    return { A * ((A + 1.0) + (A - 1.0) * c + k),
             -2.0 * A * ((A - 1.0) + (A + 1.0) * c),
             A * ((A + 1.0) + (A - 1.0) * c - k),
             (A + 1.0) - (A - 1.0) * c + k,
             2.0 * ((A - 1.0) - (A + 1.0) * c),
             (A + 1.0) - (A - 1.0) * c - k };
}

// Direct-form-I filter in double precision: an independent reference for the
// engine's single-precision transposed form.
struct ReferenceBiquad
{
    Cookbook c;
    double x1 = 0.0, x2 = 0.0, y1 = 0.0, y2 = 0.0;

    double process (double x)
    {
        const double y = (c.b0 * x + c.b1 * x1 + c.b2 * x2 - c.a1 * y1 - c.a2 * y2) / c.a0;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }
};

inline std::vector<float> sine (double frequency, double amplitude, double sampleRate, size_t length)
{
    std::vector<float> out (length);
    for (size_t i = 0; i < length; ++i)
        out[i] = static_cast<float> (amplitude * std::sin (2.0 * pi * frequency * static_cast<double> (i) / sampleRate));
    return out;
}

// Amplitude of the component at `frequency` in x[begin, end), by correlation
// with a sine and a cosine (a one-bin DFT).
inline double toneAmplitude (const std::vector<float>& x, size_t begin, size_t end, double frequency, double sampleRate)
{
    double re = 0.0;
    double im = 0.0;
    for (size_t i = begin; i < end; ++i)
    {
        const double phase = 2.0 * pi * frequency * static_cast<double> (i) / sampleRate;
        re += static_cast<double> (x[i]) * std::cos (phase);
        im += static_cast<double> (x[i]) * std::sin (phase);
    }
    return 2.0 * std::sqrt (re * re + im * im) / static_cast<double> (end - begin);
}

inline double toDb (double gain) { return 20.0 * std::log10 (gain); }
} // namespace vctest
