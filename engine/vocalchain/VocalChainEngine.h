#pragma once

#include "engine/vocalchain/ChainParameters.h"
#include "engine/vocalchain/DelayRing.h"
#include "engine/vocalchain/FdnReverb.h"
#include "engine/vocalchain/OnePole.h"
#include "engine/vocalchain/ShimmerShifter.h"
#include "engine/vocalchain/StereoBiquad.h"
#include "engine/vocoder/LookaheadLimiter.h"

#include <array>
#include <functional>

// Nerrin's whole signal path, processed in place on two float channels:
// 90 Hz high-pass, TONE (compressor, de-esser, EQ, saturation), SPACE
// (doubler, unison), ECHO (ping-pong), VERB (shimmer-fed FDN), dry/wet mix,
// cut filters, output gain and the look-ahead limiter.
//
// Call order: prepare once per sample rate, then per block setParameters and
// process. Only prepare allocates.
class VocalChainEngine
{
public:
    void prepare (double newSampleRate);
    void reset();
    void setParameters (const ChainParameters& p);
    void process (float* left, float* right, int numSamples, double bpm);

    // Length in beats of each "delayDiv" choice.
    static constexpr std::array<float, 5> noteBeats { 0.5f, 0.75f, 1.0f, 1.5f, 2.0f };

    double sampleRate = 48000.0;
    ChainParameters params;
    LookaheadLimiter limiter;
    FdnReverb reverb;
    StereoBiquad inputHighPass;
    StereoBiquad mudCut;
    StereoBiquad presence;
    StereoBiquad airShelf;
    StereoBiquad deEssBand;
    DelayRing doublerRing;
    DelayRing echoLeft;
    DelayRing echoRight;
    ShimmerShifter shimmer;
    DelayRing unisonRing;
    StereoBiquad lowCutFilter, highCutFilter;
    bool lowCutOn = false, highCutOn = false;
    std::array<double, 4> unisonPhase { 0.0, 1.7, 3.4, 5.1 };
    float currentTone = 1.0f, currentSpace = 1.0f, currentEcho = 1.0f, currentVerb = 1.0f;
    float currentUnison = 0.0f;
    float currentMix = 1.0f;
    OnePole echoHighPassA, echoHighPassB, echoLowPassA, echoLowPassB;
    float currentShimmer = 0.25f;
    // Milliseconds to one-pole coefficient at the current rate; bound to this
    // engine by prepare, so process must not run before it.
    std::function<float (double)> timeToCoefficient;
    double doublerPhaseLeft = 0.0, doublerPhaseRight = 0.0;
    float dcBlockCoeff = 0.0f;
    float dcStateLeft = 0.0f, dcStateRight = 0.0f;
    float compEnvelopeDb = 0.0f;
    float deEssBandEnvelope = 0.0f, deEssFullEnvelope = 0.0f;
    float duckEnvelope = 0.0f;
    float currentDrive = 0.3f, currentWidth = 0.5f, currentDelayLevel = 0.28f, currentReverb = 0.35f;
    float currentOutputGain = 1.0f;
    float currentDelaySamples = -1.0f;   // below 0: the next block jumps to its target

private:
    double bandLimited (double frequency) const noexcept;
};
