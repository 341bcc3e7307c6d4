#include "engine/vocalchain/VocalChainEngine.h"

#include "engine/vocalchain/ChainMath.h"
#include "engine/vocoder/CpuDispatch.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
constexpr double twoPi = 6.283185307179586;

// 2*pi rounded to single precision: every LFO of the plug-in advances and
// wraps by this one constant.
constexpr double twoPiF = 6.2831854820251465;

struct UnisonVoice
{
    double baseMs;
    double depthMs;
    double rateHz;
    float panLeft;
    float panRight;
};

// Unrelated rates and staggered start phases keep the four voices from ever
// lining up into a single audible sweep.
constexpr std::array<UnisonVoice, 4> unisonVoices {{
    { 14.0, 4.2, 0.31, 1.0f, 0.0f },
    { 19.0, 4.8, 0.47, 0.0f, 1.0f },
    { 24.0, 4.0, 0.59, 0.924f, 0.383f },
    { 30.0, 5.0, 0.38, 0.383f, 0.924f },
}};

constexpr std::array<double, 4> unisonStartPhases { 0.0, 1.7, 3.4, 5.1 };

float switchTarget (bool on) noexcept { return on ? 1.0f : 0.0f; }

void advancePhase (double& phase, double step) noexcept
{
    phase += step;
    if (phase > twoPiF)
        phase -= twoPiF;
}
} // namespace

double VocalChainEngine::bandLimited (double frequency) const noexcept
{
    // Designs above Nyquist turn the cookbook sections unstable; at the usual
    // rates this never bites (the air shelf has its own, closer limit).
    return std::min (frequency, 0.45 * sampleRate);
}

void VocalChainEngine::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
    limiter.prepare (sampleRate);
    reverb.prepare (sampleRate);

    inputHighPass.clear();
    mudCut.clear();
    presence.clear();
    airShelf.clear();
    deEssBand.clear();

    inputHighPass.setHighPass (sampleRate, bandLimited (90.0), 0.707);
    mudCut.setPeaking (sampleRate, bandLimited (300.0), 0.9, -2.5);
    presence.setPeaking (sampleRate, bandLimited (3500.0), 0.8, 1.5);

    {
        // Constant 0 dB peak band-pass, Q 1.5: the detector sees sibilance at
        // its true level, comparable with the full-band level.
        const double w = twoPi * bandLimited (7000.0) / sampleRate;
        const double alpha = std::sin (w) / 3.0;
        deEssBand.setNormalised (alpha, 0.0, -alpha, 1.0 + alpha, -2.0 * std::cos (w), 1.0 - alpha);
    }

    lowCutFilter.clear();
    highCutFilter.clear();

    unisonRing.prepare (static_cast<int> (0.08 * sampleRate) + 4);
    unisonPhase = unisonStartPhases;
    doublerRing.prepare (static_cast<int> (0.06 * sampleRate) + 4);
    shimmer.prepare (sampleRate);
    // 2.2 s leaves room beyond the 2 s echo clamp for the interpolating read.
    echoLeft.prepare (static_cast<int> (2.2 * sampleRate) + 4);
    echoRight.prepare (static_cast<int> (2.2 * sampleRate) + 4);

    echoHighPassA.setFrequency (sampleRate, 280.0);
    echoHighPassB.setFrequency (sampleRate, 280.0);
    echoLowPassA.setFrequency (sampleRate, 3200.0);
    echoLowPassB.setFrequency (sampleRate, 3200.0);
    dcBlockCoeff = OnePole::coefficientFor (sampleRate, 20.0);
    dcStateLeft = 0.0f;
    dcStateRight = 0.0f;

    timeToCoefficient = [this] (double ms)
    {
        return static_cast<float> (1.0 - std::exp (-1.0 / (ms * 0.001 * sampleRate)));
    };

    reset();
}

void VocalChainEngine::reset()
{
    limiter.prepare (sampleRate);
    reverb.reset();

    doublerRing.clear();
    echoLeft.clear();
    echoRight.clear();
    unisonRing.clear();
    lowCutFilter.clear();
    highCutFilter.clear();
    // The echo feedback filters and the DC blocker hold audio too; left set,
    // they would replay a click of the previous material into the fresh lines.
    echoHighPassA.state = 0.0f;
    echoHighPassB.state = 0.0f;
    echoLowPassA.state = 0.0f;
    echoLowPassB.state = 0.0f;
    dcStateLeft = 0.0f;
    dcStateRight = 0.0f;

    currentTone = switchTarget (params.toneOn);
    currentSpace = switchTarget (params.spaceOn);
    currentEcho = switchTarget (params.echoOn);
    currentVerb = switchTarget (params.verbOn);
    currentUnison = switchTarget (params.unison);
    currentMix = params.mix;

    shimmer.reset();
    currentShimmer = params.shimmer;

    inputHighPass.clear();
    mudCut.clear();
    presence.clear();
    airShelf.clear();
    deEssBand.clear();

    currentDrive = params.drive;
    currentWidth = params.width;
    currentDelayLevel = params.delay;
    currentReverb = params.reverb;
    compEnvelopeDb = 0.0f;
    deEssBandEnvelope = 0.0f;
    deEssFullEnvelope = 0.0f;
    duckEnvelope = 0.0f;

    currentOutputGain = std::pow (10.0f, params.output / 20.0f);
    currentDelaySamples = -1.0f;
}

void VocalChainEngine::setParameters (const ChainParameters& p)
{
    params = p;

    {
        // RBJ high shelf, slope 0.8: a gentle "air" lift of up to 7 dB.
        // The shelf design stays stable right up to Nyquist, so it keeps 11 kHz
        // down to a 22.05 kHz rate; only closer still, where the single-precision
        // coefficients would put its poles outside the unit circle, is it capped.
        const double w = twoPi * (11000.0 < 0.499 * sampleRate ? 11000.0 : bandLimited (11000.0)) / sampleRate;
        const double A = std::pow (10.0, static_cast<double> (params.air) * 7.0 / 40.0);
        const double alpha = std::sin (w) / 2.0 * std::sqrt ((A + 1.0 / A) * 0.25 + 2.0);
        const double c = std::cos (w);
        const double k = 2.0 * std::sqrt (A) * alpha;
        airShelf.setNormalised (A * ((A + 1.0) + (A - 1.0) * c + k),
                                -2.0 * A * ((A - 1.0) + (A + 1.0) * c),
                                A * ((A + 1.0) + (A - 1.0) * c - k),
                                (A + 1.0) - (A - 1.0) * c + k,
                                2.0 * ((A - 1.0) - (A + 1.0) * c),
                                (A + 1.0) - (A - 1.0) * c - k);
    }

    reverb.setDecay (params.decay);

    lowCutOn = ChainParameters::lowCutIsOn (params.lowCut);
    highCutOn = ChainParameters::highCutIsOn (params.highCut);

    if (lowCutOn)
        lowCutFilter.setHighPass (sampleRate, bandLimited (static_cast<double> (params.lowCut)), 0.707);

    if (highCutOn)
    {
        const double w = twoPi * bandLimited (static_cast<double> (params.highCut)) / sampleRate;
        const double c = std::cos (w);
        const double alpha = std::sin (w) / 1.414;
        highCutFilter.setNormalised ((1.0 - c) * 0.5, 1.0 - c, (1.0 - c) * 0.5, 1.0 + alpha, -2.0 * c, 1.0 - alpha);
    }
}

TALVANO_HOT_CLONES void VocalChainEngine::process (float* left, float* right, int numSamples, double bpm)
{
    // Written as "not inside" so that a NaN tempo from a host also falls back.
    if (! (bpm >= 30.0 && bpm <= 300.0))
        bpm = 120.0;

    const double echoSeconds = params.delaySync
        ? static_cast<double> (noteBeats[static_cast<size_t> (std::clamp (params.delayDiv, 0, 4))]) * 60.0 / bpm
        : static_cast<double> (params.delayMs) * 0.001;
    const float delayTarget = std::clamp (static_cast<float> (sampleRate * echoSeconds),
                                          static_cast<float> (sampleRate * 0.02),
                                          static_cast<float> (sampleRate * 2.0));
    if (currentDelaySamples < 0.0f)
        currentDelaySamples = delayTarget;

    const float comp = params.comp;
    const float threshold = -10.0f - 20.0f * comp;
    const float ratio = 1.5f + 3.5f * comp;
    const float slope = 1.0f - 1.0f / ratio;
    // Make-up for a bit under half the reduction at 0 dBFS, applied whatever
    // the level, so the section also lifts quiet material.
    const float makeUp = std::pow (10.0f, (-threshold * 0.45f * slope) / 20.0f);

    const float compAttack = timeToCoefficient (4.0);
    const float compRelease = timeToCoefficient (70.0);
    const float smooth = timeToCoefficient (20.0);
    const float glide = timeToCoefficient (150.0);
    const float deEssAttack = timeToCoefficient (0.5);
    const float deEssBandRelease = timeToCoefficient (25.0);
    const float deEssFullRelease = timeToCoefficient (80.0);
    const float duckAttack = timeToCoefficient (3.0);
    const float duckRelease = timeToCoefficient (220.0);

    const float outputTarget = std::pow (10.0f, params.output / 20.0f);
    const float toneTarget = switchTarget (params.toneOn);
    const float spaceTarget = switchTarget (params.spaceOn);
    const float echoTarget = switchTarget (params.echoOn);
    const float verbTarget = switchTarget (params.verbOn);
    const float unisonTarget = switchTarget (params.unison);

    const double doublerStepLeft = twoPiF * 0.31 / sampleRate;
    const double doublerStepRight = twoPiF * 0.23 / sampleRate;
    std::array<double, 4> unisonStep {};
    for (size_t v = 0; v < unisonVoices.size(); ++v)
        unisonStep[v] = twoPiF * unisonVoices[v].rateHz / sampleRate;

    // The saturation's drive-only terms change only while the drive glides;
    // NaN forces the first sample to work them out.
    float saturationDrive = std::numeric_limits<float>::quiet_NaN();
    float k = 0.0f, bias = 0.0f, norm = 0.0f, tanhBias = 0.0f;

    for (int i = 0; i < numSamples; ++i)
    {
        currentDrive += (params.drive - currentDrive) * smooth;
        currentWidth += (params.width - currentWidth) * smooth;
        currentDelayLevel += (params.delay - currentDelayLevel) * smooth;
        currentReverb += (params.reverb - currentReverb) * smooth;
        currentShimmer += (params.shimmer - currentShimmer) * smooth;
        currentTone += (toneTarget - currentTone) * smooth;
        currentSpace += (spaceTarget - currentSpace) * smooth;
        currentEcho += (echoTarget - currentEcho) * smooth;
        currentVerb += (verbTarget - currentVerb) * smooth;
        currentUnison += (unisonTarget - currentUnison) * smooth;
        currentMix += (params.mix - currentMix) * smooth;
        currentOutputGain += (outputTarget - currentOutputGain) * smooth;
        currentDelaySamples += (delayTarget - currentDelaySamples) * glide;

        const float inL = left[i];
        const float inR = right[i];
        const float hL = inputHighPass.process (0, inL);
        const float hR = inputHighPass.process (1, inR);

        // Compressor, stereo-linked, 6 dB soft knee; the detector floor keeps
        // log10 finite on digital silence.
        const float level = std::max ({ std::abs (hL), std::abs (hR), 0.000001f });
        const float over = 20.0f * std::log10 (level) - threshold;
        float reduction = 0.0f;
        if (2.0f * over < -6.0f)
            reduction = 0.0f;
        else if (2.0f * std::abs (over) <= 6.0f)
            reduction = (over + 3.0f) * (over + 3.0f) * slope / 12.0f;
        else
            reduction = over * slope;
        compEnvelopeDb += (reduction - compEnvelopeDb) * (reduction > compEnvelopeDb ? compAttack : compRelease);
        const float compGain = std::pow (10.0f, -compEnvelopeDb / 20.0f) * makeUp;
        const float cL = hL * compGain;
        const float cR = hR * compGain;

        // De-esser: pull the 7 kHz band down only while it stands out against
        // the whole signal, never by more than the 0.35 floor.
        const float bL = deEssBand.process (0, cL);
        const float bR = deEssBand.process (1, cR);
        const float bandLevel = std::max (std::abs (bL), std::abs (bR));
        const float fullLevel = std::max (std::abs (cL), std::abs (cR));
        deEssBandEnvelope += (bandLevel - deEssBandEnvelope) * (bandLevel > deEssBandEnvelope ? deEssAttack : deEssBandRelease);
        deEssFullEnvelope += (fullLevel - deEssFullEnvelope) * (fullLevel > deEssFullEnvelope ? deEssAttack : deEssFullRelease);
        float deEss = 1.0f;
        if (deEssBandEnvelope > 0.4f * deEssFullEnvelope && deEssBandEnvelope > 0.00001f)
            deEss = std::max (std::pow (0.4f * deEssFullEnvelope / deEssBandEnvelope, 0.7f), 0.35f);
        const float dL = cL - bL * (1.0f - deEss);
        const float dR = cR - bR * (1.0f - deEss);

        const float eL = airShelf.process (0, presence.process (0, mudCut.process (0, dL)));
        const float eR = airShelf.process (1, presence.process (1, mudCut.process (1, dR)));

        // Saturation normalised to unity gain at +-0.5; the bias adds even
        // harmonics, and the DC it leaves is blocked right after.
        if (currentDrive != saturationDrive)
        {
            saturationDrive = currentDrive;
            k = 1.0f + 4.0f * currentDrive;
            bias = 0.08f * currentDrive;
            norm = 0.5f / std::tanh (0.5f * k);
            tanhBias = std::tanh (bias);
        }
        const float yL = (std::tanh (k * eL + bias) - tanhBias) * norm;
        const float yR = (std::tanh (k * eR + bias) - tanhBias) * norm;
        dcStateLeft += (yL - dcStateLeft) * dcBlockCoeff;
        dcStateRight += (yR - dcStateRight) * dcBlockCoeff;
        const float satL = yL - dcStateLeft;
        const float satR = yR - dcStateRight;

        const float tL = hL + (satL - hL) * currentTone;
        const float tR = hR + (satR - hR) * currentTone;
        const float mono = (tL + tR) * 0.5f;

        // Doubler: two slowly wandering taps, 17 ms and 24 ms.
        doublerRing.write (mono);
        advancePhase (doublerPhaseLeft, doublerStepLeft);
        advancePhase (doublerPhaseRight, doublerStepRight);
        const float tapL = doublerRing.read (static_cast<float> ((chainmath::sine (doublerPhaseLeft) * 0.0012 + 0.017) * sampleRate));
        const float tapR = doublerRing.read (static_cast<float> ((chainmath::sine (doublerPhaseRight + 1.0) * 0.0015 + 0.024) * sampleRate));
        const float doublerGain = currentWidth * 0.55f * currentSpace;
        const float doubleL = tapL * doublerGain;
        const float doubleR = tapR * doublerGain;

        // Unison voices always run, so switching them on never starts a sweep
        // from a fixed phase; the switch only fades them.
        unisonRing.write (mono);
        std::array<float, 4> unisonDelay;
        for (size_t v = 0; v < unisonVoices.size(); ++v)
        {
            const auto& voice = unisonVoices[v];
            advancePhase (unisonPhase[v], unisonStep[v]);
            unisonDelay[v] = static_cast<float> ((chainmath::sine (unisonPhase[v]) * voice.depthMs + voice.baseMs) * 0.001 * sampleRate);
        }
        float unisonSumL = 0.0f;
        float unisonSumR = 0.0f;
        for (size_t v = 0; v < unisonVoices.size(); ++v)
        {
            const float s = unisonRing.read (unisonDelay[v]);
            unisonSumL += s * unisonVoices[v].panLeft;
            unisonSumR += s * unisonVoices[v].panRight;
        }
        const float unisonGain = currentUnison * 0.5f * currentSpace;
        const float uniL = unisonSumL * unisonGain;
        const float uniR = unisonSumR * unisonGain;

        // Ping-pong: A takes the send and B's return, B takes A's output; each
        // pass is band-limited, so repeats darken and thin out.
        const float eA = echoLeft.read (currentDelaySamples);
        const float eB = echoRight.read (currentDelaySamples);
        echoLeft.write (echoLowPassA.lowPass (echoHighPassA.highPass (mono * currentDelayLevel + 0.42f * eB)));
        echoRight.write (echoLowPassB.lowPass (echoHighPassB.highPass (eA)));

        const float monoLevel = std::abs (mono);
        duckEnvelope += (monoLevel - duckEnvelope) * (monoLevel > duckEnvelope ? duckAttack : duckRelease);
        const float duck = std::min (6.0f * duckEnvelope, 1.0f);

        const float shimmerOut = shimmer.process (mono);

        // The echoes feed the reverb even with ECHO off: the switch only
        // removes them from the direct sum.
        const float reverbIn = ((eA + eB) * 0.25f + mono) * currentReverb + currentShimmer * 0.9f * shimmerOut;
        float rL = 0.0f;
        float rR = 0.0f;
        reverb.process (reverbIn, rL, rR);

        const float reverbGain = (1.0f - 0.5f * duck) * 0.9f * currentVerb;
        const float wetL = uniL + (tL + doubleL) + currentEcho * eA + reverbGain * rL;
        const float wetR = uniR + (tR + doubleR) + currentEcho * eB + reverbGain * rR;

        // The dry part is the untouched input, without the 90 Hz high-pass.
        float oL = wetL * currentMix + (1.0f - currentMix) * inL;
        float oR = wetR * currentMix + (1.0f - currentMix) * inR;

        if (lowCutOn)
        {
            oL = lowCutFilter.process (0, oL);
            oR = lowCutFilter.process (1, oR);
        }
        if (highCutOn)
        {
            oL = highCutFilter.process (0, oL);
            oR = highCutFilter.process (1, oR);
        }

        const auto out = limiter.process (oL * currentOutputGain, oR * currentOutputGain);
        left[i] = out.first;
        right[i] = out.second;
    }
}
