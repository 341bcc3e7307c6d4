// The filter bank's absolute output level: a known voice and carrier give the
// level that the band weights and the make-up gain of each band count promise.
#include "engine/vocoder/VocoderBank.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <memory>
#include <vector>

namespace
{
constexpr double twoPi = 6.283185307179586;

double centreOf (int i, int n) { return 120.0 * std::pow (75.0, static_cast<double> (i) / (n - 1)); }

// Amplitude of the component at hz, Blackman-Harris window.
double amplitudeAt (const std::vector<float>& x, size_t start, size_t length, double hz, double rate)
{
    std::complex<double> acc = 0.0;
    double windowSum = 0.0;
    for (size_t i = 0; i < length; ++i)
    {
        const double p = twoPi * static_cast<double> (i) / static_cast<double> (length);
        const double w = 0.35875 - 0.48829 * std::cos (p) + 0.14128 * std::cos (2 * p) - 0.01168 * std::cos (3 * p);
        acc += w * static_cast<double> (x[start + i]) * std::polar (1.0, -twoPi * hz * static_cast<double> (i) / rate);
        windowSum += w;
    }
    return 2.0 * std::abs (acc) / windowSum;
}

// Where an attack/release follower of the rectified tone settles on average.
double followerLevel (double hz, double amplitude, double attackMs, double releaseMs, double rate)
{
    const double a = 1.0 - std::exp (-1.0 / (attackMs * 0.001 * rate));
    const double r = 1.0 - std::exp (-1.0 / (releaseMs * 0.001 * rate));
    double e = 0.0, sum = 0.0;
    const int total = 48000, averaged = 9600;
    for (int i = 0; i < total; ++i)
    {
        const double x = std::abs (amplitude * std::sin (twoPi * hz * i / rate));
        e += (x - e) * (x > e ? a : r);
        if (i >= total - averaged)
            sum += e;
    }
    return sum / averaged;
}
} // namespace

TEST (VocoderBankLevel, ToneThroughOneBandComesOutAtWeightTimesMakeUpGain)
{
    // Make-up gain of the bank per band count, and the band weight that rises
    // linearly from 1 at the lowest band to 2.5 at the highest.
    const struct { int bands, band; double makeUp, rate; } cases[] = {
        { 4, 1, 6.0847, 48000.0 }, { 4, 2, 6.0847, 48000.0 }, { 8, 4, 10.4654, 48000.0 }, { 16, 9, 18.0, 48000.0 },
        { 32, 12, 30.959, 48000.0 }, { 32, 26, 30.959, 48000.0 }, { 32, 20, 30.959, 44100.0 }, { 12, 7, 14.3723, 96000.0 },
    };

    for (const auto& c : cases)
    {
        const double rate = c.rate;
        auto bank = std::make_unique<VocoderBank>();
        bank->requestBandCount (c.bands);
        bank->prepare (rate);
        bank->setClarity (0.6f, false);

        // The voice and the carrier are the same tone at the band's centre, so
        // the band passes both unchanged.
        const double hz = centreOf (c.band, c.bands);
        const double voice = 0.1, carrier = 0.05;
        std::vector<float> left, right;
        for (int i = 0; i < 36000; ++i)
        {
            const float x = static_cast<float> (std::sin (twoPi * hz * i / rate));
            const auto o = bank->processSample (static_cast<float> (voice) * x, static_cast<float> (carrier) * x,
                                                static_cast<float> (carrier) * x);
            left.push_back (o.left);
            right.push_back (o.right);
        }

        const double weight = 1.0 + 1.5 * c.band / (c.bands - 1);
        const double envelope = followerLevel (hz, voice, 8.0 - 7.0 * 0.6, 90.0 - 72.0 * 0.6, rate);
        const double expected = c.makeUp * weight * envelope * carrier;

        const double measured = amplitudeAt (left, 24000, 12000, hz, rate);
        EXPECT_NEAR (20.0 * std::log10 (measured / expected), 0.0, 0.8)
            << c.bands << " bands at " << rate << " Hz, band " << c.band << " at " << hz << " Hz: " << measured << " against " << expected;
        EXPECT_NEAR (amplitudeAt (right, 24000, 12000, hz, rate), measured, 1.0e-4 * measured);
    }
}
