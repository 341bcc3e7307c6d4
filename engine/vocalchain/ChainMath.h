#pragma once

#include <cmath>

// Sine for the double-precision LFOs, written so that GCC can inline and
// vectorise it: branch-free, no library call, within a few 1e-16 of the
// library's sin. The LFOs turn it into float delay times, whose rounding is
// some 1e11 times coarser than that difference.
namespace chainmath
{
// sin(x) for |x| up to a few turns (the LFO phases stay within 0..2*pi + 1).
inline double sine (double x) noexcept
{
    constexpr double invTwoPi = 0.15915494309189535;
    constexpr double twoPiHi = 6.283185307179586;          // 2*pi to double precision
    constexpr double twoPiLo = 2.4492935982947064e-16;     // the rest of 2*pi
    constexpr double piHi = 3.141592653589793;
    constexpr double piLo = 1.2246467991473532e-16;
    constexpr double halfPi = 1.5707963267948966;
    // Adding and subtracting 1.5 * 2^52 rounds to the nearest integer without
    // a library call, so the reduction stays branch-free.
    constexpr double roundingShift = 6755399441055744.0;

    const double turns = (x * invTwoPi + roundingShift) - roundingShift;
    double r = (x - turns * twoPiHi) - turns * twoPiLo;      // -pi..pi
    r = r > halfPi ? (piHi - r) + piLo : r;                  // sin (pi - r) = sin r
    r = r < -halfPi ? (-piHi - r) - piLo : r;

    // Taylor series to r^21: the first term left out is below 2e-18 at pi/2.
    const double z = r * r;
    double p = 1.9572941063391263e-20;                       // 1/21!
    p = p * z - 8.2206352466243295e-18;                      // -1/19!
    p = p * z + 2.8114572543455206e-15;                      // 1/17!
    p = p * z - 7.6471637318198164e-13;                      // -1/15!
    p = p * z + 1.6059043836821613e-10;                      // 1/13!
    p = p * z - 2.5052108385441720e-08;                      // -1/11!
    p = p * z + 2.7557319223985893e-06;                      // 1/9!
    p = p * z - 1.9841269841269841e-04;                      // -1/7!
    p = p * z + 8.3333333333333333e-03;                      // 1/5!
    p = p * z - 1.6666666666666667e-01;                      // -1/3!
    return r + r * z * p;
}
} // namespace chainmath
