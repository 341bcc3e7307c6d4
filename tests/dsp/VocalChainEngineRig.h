#pragma once

// Drives a VocalChainEngine the way the processor does and measures what
// comes out: only prepare, setParameters, process and the limiter's
// lookahead (the plug-in's latency) are used, so the measurements hold for
// any implementation of the chain.

#include "engine/vocalchain/ChainParameters.h"
#include "engine/vocalchain/VocalChainEngine.h"
#include "tests/dsp/VocalChainTestHelpers.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <memory>
#include <vector>

namespace vcrig
{
// Held by pointer: the engine may keep pointers to itself after prepare.
inline std::unique_ptr<VocalChainEngine> makeEngine (const ChainParameters& p, double rate = 48000.0)
{
    auto engine = std::make_unique<VocalChainEngine>();
    engine->setParameters (p);
    engine->prepare (rate);
    engine->setParameters (p);
    return engine;
}

// Every section switched off, then the chosen ones on.
inline ChainParameters only (bool tone, bool space, bool echo, bool verb)
{
    ChainParameters p;
    p.toneOn = tone;
    p.spaceOn = space;
    p.echoOn = echo;
    p.verbOn = verb;
    return p;
}

struct Stereo
{
    std::vector<float> left, right;
};

// Runs the input through a fresh engine in 256-sample blocks and returns the
// output shifted back by the limiter's latency, so output sample n belongs to
// input sample n.
inline Stereo render (const ChainParameters& p, double rate, const std::vector<float>& left,
                      const std::vector<float>& right, double bpm = 120.0)
{
    vctest::FlushDenormals ftz;
    auto engine = makeEngine (p, rate);
    const auto latency = static_cast<size_t> (engine->limiter.lookahead);
    Stereo out { left, right };
    out.left.resize (left.size() + latency, 0.0f);
    out.right.resize (left.size() + latency, 0.0f);
    const size_t block = 256;
    for (size_t start = 0; start < out.left.size(); start += block)
    {
        const auto n = std::min (block, out.left.size() - start);
        engine->setParameters (p);
        engine->process (out.left.data() + start, out.right.data() + start, static_cast<int> (n), bpm);
    }
    out.left.erase (out.left.begin(), out.left.begin() + static_cast<std::ptrdiff_t> (latency));
    out.right.erase (out.right.begin(), out.right.begin() + static_cast<std::ptrdiff_t> (latency));
    return out;
}

inline Stereo renderMono (const ChainParameters& p, double rate, const std::vector<float>& input, double bpm = 120.0)
{
    return render (p, rate, input, input, bpm);
}

inline std::vector<float> difference (const std::vector<float>& a, const std::vector<float>& b)
{
    std::vector<float> d (a.size());
    for (size_t i = 0; i < a.size(); ++i)
        d[i] = a[i] - b[i];
    return d;
}

inline size_t samples (double seconds, double rate) { return static_cast<size_t> (std::lround (seconds * rate)); }

// A sine switched on over [begin, end) of a buffer of `length` samples.
inline std::vector<float> burst (double frequency, double amplitude, double rate, size_t length, size_t begin, size_t end)
{
    std::vector<float> x (length, 0.0f);
    for (size_t i = begin; i < std::min (end, length); ++i)
        x[i] = static_cast<float> (amplitude * std::sin (2.0 * vctest::pi * frequency * static_cast<double> (i - begin) / rate));
    return x;
}

inline double mean (const std::vector<float>& x, size_t begin, size_t end)
{
    double s = 0.0;
    for (size_t i = begin; i < end; ++i)
        s += x[i];
    return s / static_cast<double> (end - begin);
}

inline double energy (const std::vector<float>& x, size_t begin, size_t end)
{
    double e = 0.0;
    for (size_t i = begin; i < std::min (end, x.size()); ++i)
        e += static_cast<double> (x[i]) * x[i];
    return e;
}

inline double peakAbs (const std::vector<float>& x, size_t begin, size_t end)
{
    double m = 0.0;
    for (size_t i = begin; i < std::min (end, x.size()); ++i)
        m = std::max (m, static_cast<double> (std::abs (x[i])));
    return m;
}

// A short pulse read through a fractional delay lands on two neighbouring
// samples. Finds the strongest such pair in [begin, end) and reports where
// the pulse sits (with the fraction) and its total gain.
struct Tap
{
    double position = 0.0;
    double gain = 0.0;
};

inline Tap findTap (const std::vector<float>& x, size_t begin, size_t end)
{
    size_t best = begin;
    double bestSum = 0.0;
    for (size_t i = begin; i + 1 < end; ++i)
    {
        const double s = static_cast<double> (x[i]) + x[i + 1];
        if (std::abs (s) > std::abs (bestSum))
        {
            bestSum = s;
            best = i;
        }
    }
    Tap t;
    t.gain = bestSum;
    t.position = static_cast<double> (best) + (bestSum != 0.0 ? x[best + 1] / bestSum : 0.0);
    return t;
}

// Least-squares weights w that make sum_k w_k * basis_k closest to y over
// [begin, end); up to three basis signals.
inline std::vector<double> fitWeights (const std::vector<float>& y, const std::vector<std::vector<float>>& basis,
                                       size_t begin, size_t end)
{
    const size_t k = basis.size();
    std::array<std::array<double, 4>, 3> m {};
    for (size_t i = begin; i < end; ++i)
        for (size_t r = 0; r < k; ++r)
        {
            for (size_t c = 0; c < k; ++c)
                m[r][c] += static_cast<double> (basis[r][i]) * basis[c][i];
            m[r][3] += static_cast<double> (basis[r][i]) * y[i];
        }
    // Gaussian elimination with partial pivoting.
    for (size_t col = 0; col < k; ++col)
    {
        size_t pivot = col;
        for (size_t r = col + 1; r < k; ++r)
            if (std::abs (m[r][col]) > std::abs (m[pivot][col]))
                pivot = r;
        std::swap (m[col], m[pivot]);
        for (size_t r = 0; r < k; ++r)
            if (r != col)
            {
                const double f = m[r][col] / m[col][col];
                for (size_t c = col; c < 4; ++c)
                    m[r][c] -= f * m[col][c];
            }
    }
    std::vector<double> w (k);
    for (size_t r = 0; r < k; ++r)
        w[r] = m[r][3] / m[r][r];
    return w;
}

// Reverberation time from the energy decay (backward-integrated squared
// response of both channels): the straight line through the decay between
// `fromDb` and `toDb` below the start, extended to 60 dB.
inline double rt60 (const std::vector<float>& left, const std::vector<float>& right, size_t begin, double rate,
                    double fromDb = -5.0, double toDb = -35.0)
{
    std::vector<double> edc (left.size() - begin);
    double sum = 0.0;
    for (size_t i = left.size(); i-- > begin;)
    {
        sum += static_cast<double> (left[i]) * left[i] + static_cast<double> (right[i]) * right[i];
        edc[i - begin] = sum;
    }
    const double total = edc.front();
    double sx = 0.0, sy = 0.0, sxx = 0.0, sxy = 0.0, n = 0.0;
    for (size_t i = 0; i < edc.size(); ++i)
    {
        const double db = 10.0 * std::log10 (edc[i] / total);
        if (db > fromDb || db < toDb)
            continue;
        const double t = static_cast<double> (i) / rate;
        sx += t;
        sy += db;
        sxx += t * t;
        sxy += t * db;
        n += 1.0;
    }
    const double slope = (n * sxy - sx * sy) / (n * sxx - sx * sx);
    return -60.0 / slope;
}
} // namespace vcrig
