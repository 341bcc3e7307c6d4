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

// Many independent sections side by side: element i of every array belongs to
// section i. A loop over i then runs all of them through one step at once and
// the compiler can process several sections per instruction. Each section's
// arithmetic is exactly that of Biquad::process. A default lane passes its
// input unchanged.
template <std::size_t lanes>
struct ParallelBiquads
{
    ParallelBiquads() noexcept { b0.fill (1.0); }

    std::array<double, lanes> b0 {};
    std::array<double, lanes> b1 {};
    std::array<double, lanes> b2 {};
    std::array<double, lanes> a1 {};
    std::array<double, lanes> a2 {};
    std::array<double, lanes> z1 {};
    std::array<double, lanes> z2 {};

    float process (std::size_t i, float input) noexcept
    {
        const auto x = static_cast<double> (input);
        const double y = b0[i] * x + z1[i];
        z1[i] = b1[i] * x - a1[i] * y + z2[i];
        z2[i] = b2[i] * x - a2[i] * y;
        return static_cast<float> (y);
    }

    // Lane i takes over a design and keeps its state, so a change does not click.
    void setCoefficients (std::size_t i, const Biquad& design) noexcept
    {
        b0[i] = design.b0;
        b1[i] = design.b1;
        b2[i] = design.b2;
        a1[i] = design.a1;
        a2[i] = design.a2;
    }

    // Lane i as a single section, coefficients and state.
    Biquad section (std::size_t i) const noexcept
    {
        return { b0[i], b1[i], b2[i], a1[i], a2[i], z1[i], z2[i] };
    }

    void reset() noexcept
    {
        z1.fill (0.0);
        z2.fill (0.0);
    }
};

inline float processCascade (BiquadCascade& stages, float input) noexcept
{
    return stages[1].process (stages[0].process (input));
}
