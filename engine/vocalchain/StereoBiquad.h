#pragma once

#include <array>
#include <cmath>

// One second-order section shared by both channels: the coefficients are
// common, the transposed-direct-form-II state is per channel.
struct StereoBiquad
{
    float b0 = 1.0f;
    float b1 = 0.0f;
    float b2 = 0.0f;
    float a1 = 0.0f;
    float a2 = 0.0f;
    std::array<float, 2> z1 { 0.0f, 0.0f };
    std::array<float, 2> z2 { 0.0f, 0.0f };

    float process (int channel, float x) noexcept
    {
        const auto c = static_cast<size_t> (channel);
        const float y = b0 * x + z1[c];
        z1[c] = (b1 * x - a1 * y) + z2[c];
        z2[c] = b2 * x - a2 * y;
        return y;
    }

    void clear() noexcept
    {
        z1 = { 0.0f, 0.0f };
        z2 = { 0.0f, 0.0f };
    }

    // Designs are worked out in double and only the normalised result is
    // rounded, so low corner frequencies keep their accuracy.
    void setNormalised (double nb0, double nb1, double nb2, double na0, double na1, double na2) noexcept
    {
        b0 = static_cast<float> (nb0 / na0);
        b1 = static_cast<float> (nb1 / na0);
        b2 = static_cast<float> (nb2 / na0);
        a1 = static_cast<float> (na1 / na0);
        a2 = static_cast<float> (na2 / na0);
    }

    void setHighPass (double sampleRate, double frequency, double q) noexcept
    {
        const double w = 6.283185307179586 * frequency / sampleRate;
        const double cw = std::cos (w);
        const double alpha = std::sin (w) / (2.0 * q);
        setNormalised ((1.0 + cw) * 0.5, -(1.0 + cw), (1.0 + cw) * 0.5, 1.0 + alpha, -2.0 * cw, 1.0 - alpha);
    }

    void setPeaking (double sampleRate, double frequency, double q, double gainDb) noexcept
    {
        const double w = 6.283185307179586 * frequency / sampleRate;
        const double cw = std::cos (w);
        const double A = std::pow (10.0, gainDb / 40.0);
        const double alpha = std::sin (w) / (2.0 * q);
        setNormalised (1.0 + alpha * A, -2.0 * cw, 1.0 - alpha * A, 1.0 + alpha / A, -2.0 * cw, 1.0 - alpha / A);
    }
};
