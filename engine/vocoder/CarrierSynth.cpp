#include "engine/vocoder/CarrierSynth.h"

#include "engine/vocoder/CpuDispatch.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace
{
constexpr double pi = 3.141592653589793;

// Oscillator A runs this much flat and B this much sharp (about 2.5 cents),
// so even a single pair is a slowly beating stereo pair.
constexpr double detuneDownA = 0.99855;
constexpr double detuneUpB = 1.00145;

// One step above the float nearest sqrt(2): a centred pair then gets exactly
// 1.0 on both sides.
constexpr float panScale = 1.4142137f;

// Same test as JUCE's approximatelyEqual with its default tolerance, so the
// glide stops at the same point as the rest of the plug-in would expect.
bool approximatelyEqual (float a, float b) noexcept
{
    if (! (std::isfinite (a) && std::isfinite (b)))
        return a == b;

    const float difference = std::abs (a - b);
    return difference <= std::numeric_limits<float>::min()
        || difference <= std::numeric_limits<float>::epsilon() * std::max (std::abs (a), std::abs (b));
}

// The band-limited sample at phase t, which advanced by dt this sample.
float bandLimitedSample (double t, double dt, bool isSquare, double pulseWidth) noexcept
{
    if (isSquare)
    {
        double t2 = t - pulseWidth;
        if (t2 < 0.0)
            t2 += 1.0;

        // The last term removes the pulse's DC offset, so narrow pulses stay
        // centred on zero.
        const double naive = t < pulseWidth ? 1.0 : -1.0;
        return static_cast<float> (naive + CarrierSynth::polyBlep (t, dt)
                                   - CarrierSynth::polyBlep (t2, dt) - (2.0 * pulseWidth - 1.0));
    }

    return static_cast<float> (2.0 * t - 1.0 - CarrierSynth::polyBlep (t, dt));
}

// Advances one oscillator of every voice (one side of one unison pair) and
// writes each voice's sample. A silent voice has a step of zero, so its phase
// stays.
//
// Most samples lie away from the waveform's edges, where the PolyBLEP residual
// is exactly zero and the sample is the naive waveform: that is computed for
// all voices at once. The loop is written in selects between constants so that
// the compiler keeps it free of branches; adding 0 or -1 gives the same values
// as the branches of the full expression. The few samples near an edge, and a
// phase that ran past a whole cycle, are then redone one by one with the full
// expression.
//
// Declared inline so that it is compiled into each build of renderPairs.
template <bool isSquare>
inline void advanceOscillators (CarrierSynth::VoiceLanes& phases, const CarrierSynth::VoiceLanes& increments,
                                double pulseWidth, std::array<float, CarrierSynth::maxVoices>& samples) noexcept
{
    const double dcOffset = 2.0 * pulseWidth - 1.0;
    // All ones where a voice's phase is near an edge. Whole-number lanes make the
    // test across voices one OR, which the compiler vectorises; a sum of
    // floating-point flags it would have to add one voice after another.
    std::array<std::int64_t, CarrierSynth::maxVoices> nearEdge;

    // Kept a loop: unrolled into eight scalar copies it would not be vectorised.
#pragma GCC unroll 1
    for (std::size_t v = 0; v < phases.size(); ++v)
    {
        const double dt = increments[v];
        double t = phases[v] + dt;
        t += t >= 1.0 ? -1.0 : 0.0;
        phases[v] = t;

        const double far = 1.0 - dt;

        if constexpr (isSquare)
        {
            double t2 = t - pulseWidth;
            t2 += t2 < 0.0 ? 1.0 : 0.0;

            nearEdge[v] = ((t < dt) | (t > far) | (t >= 1.0) | (t2 < dt) | (t2 > far)) ? -1 : 0;
            samples[v] = static_cast<float> ((t < pulseWidth ? 1.0 : -1.0) - dcOffset);
        }
        else
        {
            nearEdge[v] = ((t < dt) | (t > far) | (t >= 1.0)) ? -1 : 0;
            samples[v] = static_cast<float> (2.0 * t - 1.0);
        }
    }

    std::int64_t anyNearEdge = 0;
    for (const auto flag : nearEdge)
        anyNearEdge |= flag;

    if (anyNearEdge == 0)
        return;

    for (std::size_t v = 0; v < phases.size(); ++v)
    {
        if (nearEdge[v] == 0)
            continue;

        double& t = phases[v];

        // Only an increment above one cycle per sample (a note far above
        // Nyquist at a very low sample rate) leaves the phase at 1 or more
        // after one wrap; without this it would run away.
        if (t >= 1.0)
            t -= std::floor (t);

        samples[v] = bandLimitedSample (t, increments[v], isSquare, pulseWidth);
    }
}
} // namespace

//==============================================================================
double CarrierSynth::polyBlep (double t, double dt) noexcept
{
    if (t < dt)
    {
        const double x = t / dt;
        return x + x - x * x - 1.0;
    }

    if (t > 1.0 - dt)
    {
        const double x = (t - 1.0) / dt;
        return x * x + x + x + 1.0;
    }

    return 0.0;
}

void CarrierSynth::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
    const auto sr = static_cast<float> (sampleRate);

    const float fiveMilliseconds = 1.0f - std::exp (-1.0f / (sr * 0.005f));
    attackCoeff = fiveMilliseconds;
    bendCoeff = fiveMilliseconds;
    activityAttack = fiveMilliseconds;

    activityRelease = 1.0f - std::exp (-1.0f / (sr * 0.12f));
    releaseMultiplier = std::exp (-1.0f / (sr * 0.15f));

    updateUnison();

    // Phases, frequency, velocity and age survive: only the sounding state goes.
    for (auto& voice : voices)
    {
        voice.active = false;
        voice.releasing = false;
        voice.heldBySustain = false;
        voice.note = -1;
        voice.envelope = 0.0f;
    }

    sustainActive = false;
}

void CarrierSynth::updateUnison() noexcept
{
    // The tables have room for seven pairs and three waveforms only.
    waveform = std::clamp (waveform, saw, square);
    unisonCount = std::clamp (unisonCount, 1, maxPairs);

    const bool isSuperSaw = waveform == superSaw;
    const double cents = isSuperSaw ? 22.0 : 12.0;
    const double spread = isSuperSaw ? 0.9 : 0.8;
    const int n = unisonCount;

    double sumOfSquares = 0.0;

    for (int k = 0; k < n; ++k)
    {
        const auto index = static_cast<std::size_t> (k);

        // d runs evenly from -1 (lowest, leftmost pair) to +1.
        const double d = (n == 1) ? 0.0
                                  : (static_cast<double> (k) - static_cast<double> (n - 1) * 0.5)
                                        / (static_cast<double> (n - 1) * 0.5);

        detuneRatios[index] = std::pow (2.0, d * cents / 1200.0);
        // The super saw's outer pairs are quieter so the centre stays defined.
        unisonGains[index] = isSuperSaw ? static_cast<float> (1.0 - 0.35 * std::abs (d)) : 1.0f;

        // Constant-power pan over a quarter circle; the scale keeps the centre at unity.
        const double angle = (d * spread + 1.0) * pi * 0.25;
        panLeft[index] = static_cast<float> (std::cos (angle)) * panScale;
        panRight[index] = static_cast<float> (std::sin (angle)) * panScale;

        const auto gain = static_cast<double> (unisonGains[index]);
        sumOfSquares += gain * gain;
    }

    // Keeps the power of a voice the same whatever the pair count.
    unisonNorm = static_cast<float> (1.0 / std::sqrt (sumOfSquares));
    waveformGain = std::pow (10.0f, waveformLevelDb[static_cast<std::size_t> (waveform)] / 20.0f);

    // New detune ratios: every voice retunes on its next sample.
    for (std::size_t v = 0; v < voices.size(); ++v)
        silenceVoice (v);
}

void CarrierSynth::tuneVoice (std::size_t v, double f) noexcept
{
    for (std::size_t k = 0; k < phaseA.size(); ++k)
    {
        const double increment = f * detuneRatios[k];
        incrementA[k][v] = increment * detuneDownA / sampleRate;
        incrementB[k][v] = increment * detuneUpB / sampleRate;
    }

    tunedFrequency[v] = f;
}

void CarrierSynth::silenceVoice (std::size_t v) noexcept
{
    for (std::size_t k = 0; k < phaseA.size(); ++k)
    {
        incrementA[k][v] = 0.0;
        incrementB[k][v] = 0.0;
    }

    tunedFrequency[v] = std::numeric_limits<double>::quiet_NaN();
}

// The oscillators, pair by pair, all voices at once; each voice adds up its
// pairs in pair order.
template <bool isSquare>
TALVANO_HOT_CLONES void CarrierSynth::renderPairs (std::array<float, maxVoices>& sumL, std::array<float, maxVoices>& sumR) noexcept
{
    const auto pw = static_cast<double> (pulseWidth);
    std::array<float, maxVoices> a;
    std::array<float, maxVoices> b;

    // Summed in local copies: the sums could alias the members read below, which
    // would keep the compiler from adding all voices in one instruction.
    auto left = sumL;
    auto right = sumR;

    for (std::size_t k = 0; k < static_cast<std::size_t> (unisonCount); ++k)
    {
        advanceOscillators<isSquare> (phaseA[k], incrementA[k], pw, a);
        advanceOscillators<isSquare> (phaseB[k], incrementB[k], pw, b);

        const float gain = unisonGains[k];
        const float panL = panLeft[k];
        const float panR = panRight[k];

        for (std::size_t v = 0; v < maxVoices; ++v)
        {
            left[v] += (gain * a[v]) * panL;
            right[v] += (gain * b[v]) * panR;
        }
    }

    sumL = left;
    sumR = right;
}

void CarrierSynth::renderSample (float& left, float& right) noexcept
{
    if (! approximatelyEqual (bendSemitones, bendTarget))
    {
        bendSemitones += (bendTarget - bendSemitones) * bendCoeff;

        // The exponential glide would never arrive; snapping ends it so the
        // pitch ratio stops being recomputed.
        if (std::abs (bendTarget - bendSemitones) < 1.0e-4f)
            bendSemitones = bendTarget;

        pitchRatio = std::pow (2.0, static_cast<double> (bendSemitones) / 12.0);
    }

    // Envelopes first: they decide which voices sound this sample.
    std::array<bool, maxVoices> sounding {};
    int soundingCount = 0;

    for (std::size_t v = 0; v < voices.size(); ++v)
    {
        auto& voice = voices[v];

        if (voice.active && voice.releasing)
        {
            voice.envelope *= releaseMultiplier;

            if (voice.envelope < 1.0e-4f)
            {
                voice.active = false;
                voice.note = -1;
            }
        }
        else if (voice.active)
        {
            // Attack toward 1 and hold there: the carrier needs no decay stage.
            voice.envelope += (1.0f - voice.envelope) * attackCoeff;
        }

        if (! voice.active)
        {
            if (! std::isnan (tunedFrequency[v]))
                silenceVoice (v);
            continue;
        }

        const double frequency = voice.frequency * pitchRatio;
        // Written as an inequality so that the NaN of a silent voice counts too.
        if (! (frequency == tunedFrequency[v]))
            tuneVoice (v, frequency);

        sounding[v] = true;
        ++soundingCount;
    }

    std::array<float, maxVoices> sumL {};
    std::array<float, maxVoices> sumR {};

    if (waveform == square)
        renderPairs<true> (sumL, sumR);
    else
        renderPairs<false> (sumL, sumR);

    float totalL = 0.0f;
    float totalR = 0.0f;

    for (std::size_t v = 0; v < voices.size(); ++v)
    {
        if (! sounding[v])
            continue;

        const float gain = (voices[v].envelope * voices[v].velocityGain) * unisonNorm;
        totalL += sumL[v] * gain;
        totalR += sumR[v] * gain;
    }

    // Activity gates the bank's sibilance noise: quick to open, slow to close.
    const bool anySounding = soundingCount > 0;
    activity += ((anySounding ? 1.0f : 0.0f) - activity) * (anySounding ? activityAttack : activityRelease);

    // Chords would add up in level; the normalisation glides so that a new
    // voice does not make the others jump.
    const float target = soundingCount >= 2 ? 1.0f / std::sqrt (static_cast<float> (soundingCount)) : 1.0f;
    voiceNorm += (target - voiceNorm) * 0.001f;

    const float scale = voiceNorm * 0.5f * waveformGain;
    left = scale * totalL;
    right = scale * totalR;
}

void CarrierSynth::allNotesOff() noexcept
{
    for (auto& voice : voices)
    {
        voice.active = false;
        voice.releasing = false;
        voice.heldBySustain = false;
        voice.note = -1;
        voice.envelope = 0.0f;
    }

    sustainActive = false;
}

//==============================================================================
void CarrierSynth::noteOn (int note, float velocity) noexcept
{
    // A repeated note reuses its own voice, so one note never sounds twice.
    CarrierVoice* chosen = nullptr;

    for (auto& voice : voices)
    {
        if (voice.note == note)
        {
            chosen = &voice;
            break;
        }
    }

    if (chosen == nullptr)
    {
        for (auto& voice : voices)
        {
            if (! voice.active)
            {
                chosen = &voice;
                break;
            }
        }
    }

    if (chosen == nullptr)
    {
        // Steal the oldest note-on; the first voice wins a tie.
        chosen = &voices[0];

        for (auto& voice : voices)
            if (voice.age < chosen->age)
                chosen = &voice;
    }

    chosen->note = note;
    chosen->active = true;
    chosen->releasing = false;
    chosen->heldBySustain = false;
    chosen->velocityGain = velocity * 0.75f + 0.25f;
    chosen->frequency = std::pow (2.0, static_cast<double> (note - 69) / 12.0) * 440.0;
    chosen->age = ++ageCounter;
    // Envelope and phases stay: a retriggered or stolen voice attacks from
    // where it is, without a click.
}

void CarrierSynth::noteOff (int note) noexcept
{
    for (auto& voice : voices)
    {
        if (voice.active && ! voice.releasing && voice.note == note)
        {
            if (sustainActive)
                voice.heldBySustain = true;
            else
                voice.releasing = true;
        }
    }
}

void CarrierSynth::setPitchWheel (int value) noexcept
{
    const float position = std::clamp (static_cast<float> (value - 8192) / 8192.0f, -1.0f, 1.0f);
    bendTarget = 2.0f * position;
}

void CarrierSynth::setSustain (bool active) noexcept
{
    if (active)
    {
        sustainActive = true;
        return;
    }

    if (sustainActive)
    {
        for (auto& voice : voices)
        {
            if (voice.heldBySustain)
            {
                voice.releasing = true;
                voice.heldBySustain = false;
            }
        }
    }

    sustainActive = false;
}
