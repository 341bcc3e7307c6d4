#pragma once

#include <array>
#include <cstddef>

// One second-order section in transposed direct form II. Coefficients and
// state stay in double so that narrow band-passes at low frequencies keep
// their shape; the signal passed between sections is a float, like every
// audio sample in the engine. A default section passes its input unchanged.
struct Biquad
{
    double b0 = 1.0;
    double b1 = 0.0;
    double b2 = 0.0;
    double a1 = 0.0;
    double a2 = 0.0;
    double z1 = 0.0;
    double z2 = 0.0;

    float process (float input) noexcept
    {
        const auto x = static_cast<double> (input);
        const double y = b0 * x + z1;
        // The state carries the unrounded output; only what leaves is a float.
        z1 = b1 * x - a1 * y + z2;
        z2 = b2 * x - a2 * y;
        return static_cast<float> (y);
    }

    // Takes over another section's design and keeps this section's state, so
    // a coefficient change does not click.
    void copyCoefficientsFrom (const Biquad& design) noexcept
    {
        b0 = design.b0;
        b1 = design.b1;
        b2 = design.b2;
        a1 = design.a1;
        a2 = design.a2;
    }

    void reset() noexcept
    {
        z1 = 0.0;
        z2 = 0.0;
    }
};

using BiquadCascade = std::array<Biquad, 2>;

inline float processCascade (BiquadCascade& stages, float input) noexcept
{
    return stages[1].process (stages[0].process (input));
}
