#include "engine/vocoder/VocoderBank.h"

#include "engine/vocoder/CpuDispatch.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace
{
constexpr double twoPi = 6.283185307179586;

// No filter is tuned above 0.45 of the sample rate: a design at or past
// Nyquist turns the band-pass and high-pass unstable. At 20 kHz and above this
// only ever touches formant-shifted carrier bands.
constexpr double maxFrequencyRatio = 0.45;

// No real modulator comes near +80 dBFS. Far larger finite samples would let a
// section's output overflow the float passed to the next one; the infinity
// then turns the double states into NaN and the bank stays silent for good.
constexpr float maxModulator = 1.0e4f;

// Cookbook band-pass with a constant 0 dB peak, so every band meets the
// envelope follower at the same level whatever its width.
Biquad makeBandPass (double frequency, double q, double sampleRate) noexcept
{
    const double w = frequency * twoPi / sampleRate;
    const double alpha = std::sin (w) / (2.0 * q);
    const double a0 = 1.0 + alpha;

    Biquad design;
    design.b0 = alpha / a0;
    design.b1 = 0.0;
    design.b2 = -alpha / a0;
    design.a1 = -2.0 * std::cos (w) / a0;
    design.a2 = (1.0 - alpha) / a0;
    return design;
}

// Cookbook high-pass at 5.5 kHz, Q 0.707: where sibilants live and voiced
// sounds have little energy.
Biquad makeSibilanceHighPass (double sampleRate) noexcept
{
    const double w = std::min (34557.519189487721 / sampleRate, maxFrequencyRatio * twoPi);
    const double alpha = std::sin (w) / 1.414;
    const double a0 = 1.0 + alpha;
    const double cosW = std::cos (w);

    Biquad design;
    design.b0 = (1.0 + cosW) * 0.5 / a0;
    design.b1 = -(1.0 + cosW) / a0;
    design.b2 = design.b0;
    design.a1 = -2.0 * cosW / a0;
    design.a2 = (1.0 - alpha) / a0;
    return design;
}

// drand48's generator, so the noise is the same sequence on every platform and
// in every instance.
float drawNoise (std::uint64_t& state) noexcept
{
    constexpr std::uint64_t mask = (std::uint64_t { 1 } << 48) - 1;
    state = (state * 0x5DEECE66Dull + 11u) & mask;

    // Large values round up to 1.0 in float; the cap keeps the draw below 1.
    const float u = std::min (static_cast<float> (state >> 16) * (1.0f / 4294967296.0f), 0.99999988f);
    return 2.0f * u - 1.0f;
}

float onePoleCoefficient (float milliseconds, float sampleRate) noexcept
{
    return 1.0f - std::exp (-1.0f / (milliseconds * 0.001f * sampleRate));
}
} // namespace

//==============================================================================
void StereoHighPass::setCoefficients (const Biquad& design) noexcept
{
    for (auto& cascade : channels)
        for (auto& stage : cascade)
            stage.copyCoefficientsFrom (design);
}

void StereoHighPass::reset() noexcept
{
    for (auto& cascade : channels)
        for (auto& stage : cascade)
            stage.reset();
}

void VocoderBank::resetBands() noexcept
{
    for (auto* cascade : { &modulatorFilters, &carrierLeftFilters, &carrierRightFilters })
        for (auto& stage : *cascade)
            stage.reset();

    envelopes.fill (0.0f);
}

//==============================================================================
void VocoderBank::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
    fadeStep = 1.0f / (static_cast<float> (sampleRate) * 0.006f);

    // A band-count request that is still fading keeps fading after a prepare.
    setBandCount (numBands);
    setClarity (clarity, true);

    const Biquad highPass = makeSibilanceHighPass (sampleRate);
    sibilanceDetector.setCoefficients (highPass);
    noiseFilter.setCoefficients (highPass);

    resetBands();
    sibilanceDetector.reset();
    noiseFilter.reset();

    prepared = true;
    sibilanceEnvelope = 0.0f;
}

void VocoderBank::requestBandCount (int n) noexcept
{
    n = std::clamp (n, minBands, maxBands);

    // Before the first prepare there is nothing to fade: prepare lays it out.
    if (! prepared)
    {
        numBands = n;
        return;
    }

    if (n == numBands && pendingBandCount < 0)
        return;

    // Asking for the current count again cancels the change and fades back in.
    pendingBandCount = (n == numBands) ? -1 : n;
}

void VocoderBank::setClarity (float newClarity, bool force) noexcept
{
    if (! force && newClarity == clarity)
        return;

    clarity = newClarity;
    const auto sr = static_cast<float> (sampleRate);

    // Higher clarity: faster band envelopes and more sibilance noise.
    attackCoeff = onePoleCoefficient (8.0f - 7.0f * clarity, sr);
    releaseCoeff = onePoleCoefficient (90.0f - 72.0f * clarity, sr);
    sibilanceAttackCoeff = onePoleCoefficient (0.5f, sr);
    sibilanceReleaseCoeff = onePoleCoefficient (10.0f, sr);
    noiseAmount = 0.85f * clarity + 0.15f;
}

void VocoderBank::setFormant (float semitones) noexcept
{
    // Written as an inequality so that a NaN also counts as a change.
    if (semitones != formantSemitones)
    {
        formantSemitones = semitones;
        updateBandFilters();
    }
}

void VocoderBank::setBandCount (int n) noexcept
{
    n = std::clamp (n, minBands, maxBands);
    numBands = n;

    // The bands share the 120 Hz .. 9 kHz span evenly in log frequency; the Q
    // lets neighbours overlap a little more than their octave spacing.
    const double octaves = std::log2 (75.0) / static_cast<double> (n - 1);
    const double bandQ = 0.9 / (2.0 * std::sinh (std::log (2.0) * 0.5 * octaves));
    q = std::clamp (bandQ, 0.7, 12.0);

    for (int i = 0; i < n; ++i)
    {
        const auto index = static_cast<std::size_t> (i);
        const double r = static_cast<double> (i) / static_cast<double> (n - 1);
        centreFrequencies[index] = 120.0 * std::pow (75.0, r);
        // Upper bands carry less energy in speech; the tilt keeps them audible.
        bandWeights[index] = static_cast<float> (1.0 + 1.5 * r);
    }

    // Narrower bands each pass less of the carrier: the make-up gain grows with
    // the band count so the level stays close across counts (18 at 16 bands).
    const float e = static_cast<float> (n) * 0.0625f;
    outputGain = std::pow (10.0f, std::log2 (e) * 1.7f / 20.0f) * (std::sqrt (e) * 18.0f);

    updateBandFilters();
    resetBands();
}

void VocoderBank::updateBandFilters() noexcept
{
    // The formant shift moves only the carrier bands: the modulator is analysed
    // where it is and its envelopes drive shifted carrier bands.
    const double ratio = std::pow (2.0, static_cast<double> (formantSemitones) / 12.0);
    const double limit = maxFrequencyRatio * sampleRate;

    for (int i = 0; i < numBands; ++i)
    {
        const auto index = static_cast<std::size_t> (i);
        const double centre = centreFrequencies[index];
        const Biquad modulatorDesign = makeBandPass (std::min (limit, centre), q, sampleRate);
        const Biquad carrierDesign = makeBandPass (std::min (limit, centre * ratio), q, sampleRate);

        for (std::size_t stage = 0; stage < modulatorFilters.size(); ++stage)
        {
            modulatorFilters[stage].setCoefficients (index, modulatorDesign);
            carrierLeftFilters[stage].setCoefficients (index, carrierDesign);
            carrierRightFilters[stage].setCoefficients (index, carrierDesign);
        }
    }
}

TALVANO_HOT_CLONES BankOutput VocoderBank::processSample (float modulator, float carrierLeft, float carrierRight) noexcept
{
    modulator = std::clamp (modulator, -maxModulator, maxModulator);

    // Band-count crossfade: out, switch at silence (all states cleared), in.
    if (pendingBandCount >= 0)
    {
        fade -= fadeStep;

        if (fade <= 0.0f)
        {
            fade = 0.0f;
            setBandCount (pendingBandCount);
            pendingBandCount = -1;
        }
    }
    else if (fade < 1.0f)
    {
        fade = std::min (fade + fadeStep, 1.0f);
    }

    // Every band at once; the bands only meet in the sums below.
    const auto bandCount = static_cast<std::size_t> (numBands);
    const float attack = attackCoeff;
    const float release = releaseCoeff;
    std::array<float, maxBands> bandLeft;
    std::array<float, maxBands> bandRight;

    for (std::size_t i = 0; i < bandCount; ++i)
    {
        const float level = std::abs (modulatorFilters[1].process (i, modulatorFilters[0].process (i, modulator)));
        float envelope = envelopes[i];
        envelope += (level - envelope) * (level > envelope ? attack : release);
        envelopes[i] = envelope;

        const float gain = envelope * bandWeights[i];
        bandLeft[i] = carrierLeftFilters[1].process (i, carrierLeftFilters[0].process (i, carrierLeft)) * gain;
        bandRight[i] = carrierRightFilters[1].process (i, carrierRightFilters[0].process (i, carrierRight)) * gain;
    }

    // Summed in band order, one band after another, so the result does not
    // depend on how many bands the loop above handled per instruction.
    float sumL = 0.0f;
    float sumR = 0.0f;

    for (std::size_t i = 0; i < bandCount; ++i)
    {
        sumL += bandLeft[i];
        sumR += bandRight[i];
    }

    const float sibilance = std::abs (sibilanceDetector.process (0, modulator));
    sibilanceEnvelope += (sibilance - sibilanceEnvelope)
                       * (sibilance > sibilanceEnvelope ? sibilanceAttackCoeff : sibilanceReleaseCoeff);

    const float noiseLeft = noiseFilter.process (0, drawNoise (noiseState));
    const float noiseRight = noiseFilter.process (1, drawNoise (noiseState));

    BankOutput output;
    const float k = fade * outputGain;
    output.left = k * sumL;
    output.right = k * sumR;

    // Below the threshold the noise stays exactly silent, so breaths and hum do
    // not hiss.
    const float noiseGain = std::max (sibilanceEnvelope - 0.003f, 0.0f) * noiseAmount * 2.5f * fade;
    output.noiseLeft = noiseLeft * noiseGain;
    output.noiseRight = noiseRight * noiseGain;
    return output;
}

void VocoderBank::updateBandLevels() noexcept
{
    for (int i = 0; i < numBands; ++i)
    {
        const auto index = static_cast<std::size_t> (i);
        bandLevels[index].store (envelopes[index] * bandWeights[index], std::memory_order_relaxed);
    }

    bandLevelCount.store (numBands, std::memory_order_relaxed);
}
