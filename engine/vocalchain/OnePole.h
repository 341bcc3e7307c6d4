/*
 * One-pole filter whose single state feeds both outputs: lowPass returns the smoothed state and
 * highPass returns the input minus it, so each instance should use only one of them.
 */
#pragma once

#include <cmath>

// One-pole smoother used as low-pass or, by subtraction, as high-pass.
struct OnePole
{
    float coeff = 0.1f;
    float state = 0.0f;

    static float coefficientFor (double sampleRate, double frequency)
    {
        // At 48 kHz, 700 Hz gives 1 - exp(-0.0916), about 0.088.
        return static_cast<float> (1.0 - std::exp (-6.283185307179586 * frequency / sampleRate));
    }

    void setFrequency (double sampleRate, double frequency) { coeff = coefficientFor (sampleRate, frequency); }

    float lowPass (float x) noexcept
    {
        state += (x - state) * coeff;
        return state;
    }

    float highPass (float x) noexcept
    {
        state += (x - state) * coeff;
        return x - state;
    }
};
