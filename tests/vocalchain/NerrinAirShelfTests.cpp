#include "NerrinTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdint>
#include <memory>

using namespace nerrin_test;

// The 11 kHz air shelf keeps its design wherever that design is stable, and
// only where it is not (11 kHz at or too close to Nyquist) falls back to a
// lower corner, without ever blowing up.
namespace
{
    // Magnitude in dB of the cookbook high shelf at 11 kHz, slope 0.8, gain
    // air * 7 dB, at frequency f.
    double cookbookShelfDb (double sampleRate, float air, double f)
    {
        const double w0 = 2.0 * M_PI * 11000.0 / sampleRate;
        const double A = std::pow (10.0, air * 7.0 / 40.0);
        const double alpha = std::sin (w0) / 2.0 * std::sqrt ((A + 1.0 / A) * (1.0 / 0.8 - 1.0) + 2.0);
        const double c = std::cos (w0), k = 2.0 * std::sqrt (A) * alpha;
        const double b0 = A * ((A + 1) + (A - 1) * c + k), b1 = -2 * A * ((A - 1) + (A + 1) * c), b2 = A * ((A + 1) + (A - 1) * c - k);
        const double a0 = (A + 1) - (A - 1) * c + k, a1 = 2 * ((A - 1) - (A + 1) * c), a2 = (A + 1) - (A - 1) * c - k;

        const auto z = std::polar (1.0, -2.0 * M_PI * f / sampleRate);
        const auto h = (b0 + b1 * z + b2 * z * z) / (a0 + a1 * z + a2 * z * z);
        return 20.0 * std::log10 (std::abs (h));
    }

    // Gain in dB of a section for a steady sine at f, fitted over the second half.
    double measuredDb (StereoBiquad section, double sampleRate, double f)
    {
        section.clear();
        const int n = 40000;
        double ss = 0, sc = 0, cc = 0, ys = 0, yc = 0;
        for (int i = 0; i < n; ++i)
        {
            const double phase = 2.0 * M_PI * f * i / sampleRate;
            const double y = section.process (0, static_cast<float> (std::sin (phase)));
            if (i < n / 2)
                continue;
            const double s = std::sin (phase), c = std::cos (phase);
            ss += s * s; sc += s * c; cc += c * c; ys += y * s; yc += y * c;
        }
        // Least squares y = p sin + q cos.
        const double det = ss * cc - sc * sc;
        const double p = (ys * cc - yc * sc) / det, q = (yc * ss - ys * sc) / det;
        return 20.0 * std::log10 (std::hypot (p, q));
    }

    VocalChainEngine& preparedEngine (VocalChainEngine& engine, double rate, float air)
    {
        ChainParameters p;
        p.air = air;
        engine.prepare (rate);
        engine.setParameters (p);
        return engine;
    }
}

// From 22.05 kHz up the shelf measures as the 11 kHz design. It used to be
// moved down to 0.45 of the rate below 24.4 kHz (9.9 kHz at 22.05 kHz).
TEST (NerrinAirShelf, keepsTheElevenKilohertzDesignWhereverItIsStable)
{
    for (const double rate : { 22050.0, 24000.0, 32000.0, 44100.0, 48000.0, 96000.0 })
        for (const float air : { 0.3f, 1.0f })
        {
            auto engine = std::make_unique<VocalChainEngine>();
            const auto& shelf = preparedEngine (*engine, rate, air).airShelf;
            for (const double f : { 1000.0, 6000.0, 9000.0, 10000.0, 10500.0 })
                EXPECT_NEAR (measuredDb (shelf, rate, f), cookbookShelfDb (rate, air, f), 0.02)
                    << rate << " Hz, air " << air << ", at " << f << " Hz";
        }
}

// Where 11 kHz is at or too near Nyquist the shelf still lifts the top (at
// 0.48 of the rate) and stays stable: its impulse response dies away, for
// every "air" setting (just above 22 kHz an 11 kHz design would not).
TEST (NerrinAirShelf, staysStableAtLowRates)
{
    for (const double rate : { 8000.0, 11025.0, 16000.0, 22000.0, 22000.5, 22001.0, 22030.0 })
        for (const float air : { 0.0f, 0.5f, 1.0f })
        {
            auto engine = std::make_unique<VocalChainEngine>();
            auto shelf = preparedEngine (*engine, rate, air).airShelf;
            shelf.clear();

            const int n = static_cast<int> (rate * 2.0);
            float tail = 0.0f;
            for (int i = 0; i < n; ++i)
            {
                const float y = shelf.process (0, i == 0 ? 1.0f : 0.0f);
                ASSERT_TRUE (std::isfinite (y)) << rate << " Hz, air " << air;
                if (i > n - n / 10)
                    tail = std::max (tail, std::abs (y));
            }
            EXPECT_LT (tail, 1.0e-6f) << rate << " Hz, air " << air;
            if (air > 0.0f)
            {
                EXPECT_GT (measuredDb (shelf, rate, 0.48 * rate), 0.3 * air * 7.0) << rate << " Hz, air " << air;
            }
        }
}

// The whole chain at those rates: finite, within full scale, and sounding.
TEST (NerrinAirShelf, processorSoundsAtLowRates)
{
    for (const double rate : { 8000.0, 11025.0, 22000.5, 22050.0 })
    {
        NerrinProcessor p;
        setParameter (p, "air", 1.0f);
        p.setRateAndBufferSizeDetails (rate, 256);
        p.prepareToPlay (rate, 256);

        std::uint32_t seed = 99;
        double sum = 0.0;
        int counted = 0;
        juce::MidiBuffer midi;
        juce::AudioBuffer<float> buffer (2, 256);
        const int blocks = static_cast<int> (rate * 0.5 / 256);
        for (int b = 0; b < blocks; ++b)
        {
            for (int i = 0; i < 256; ++i)
            {
                seed = seed * 1664525u + 1013904223u;
                const float x = 0.3f * (static_cast<float> (seed >> 8) / 8388608.0f - 1.0f);
                buffer.setSample (0, i, x);
                buffer.setSample (1, i, -x);
            }
            p.processBlock (buffer, midi);
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < 256; ++i)
                {
                    const float v = buffer.getSample (c, i);
                    ASSERT_TRUE (std::isfinite (v) && std::abs (v) <= 1.0f) << rate << " Hz: " << v;
                    if (b >= blocks / 2)
                    {
                        sum += v * v;
                        ++counted;
                    }
                }
        }
        EXPECT_GT (std::sqrt (sum / counted), 0.05) << rate << " Hz";
    }
}
