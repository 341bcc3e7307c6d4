#pragma once

#include "engine/vocoder/Biquad.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

// Two channels, each a cascade of two sections: a fourth-order filter per side.
struct StereoHighPass
{
    std::array<BiquadCascade, 2> channels;

    float process (int channel, float input) noexcept
    {
        return processCascade (channels[static_cast<std::size_t> (channel)], input);
    }

    // Every section gets the same design; the states are kept.
    void setCoefficients (const Biquad& design) noexcept;
    void reset() noexcept;
};

struct BankOutput
{
    float left = 0.0f;
    float right = 0.0f;
    float noiseLeft = 0.0f;
    float noiseRight = 0.0f;
};

// The channel vocoder: splits the modulator into band-pass bands, follows each
// band's level and imposes it on the same bands of the stereo carrier. Beside
// the bands it returns high-passed noise scaled by the modulator's sibilance,
// which the caller gates with the carrier's activity. Band-count changes fade
// the output out, switch at silence and fade back in.
struct VocoderBank
{
    static constexpr int maxBands = 32;
    static constexpr int minBands = 2;

    void prepare (double newSampleRate);

    // Called once per block; after prepare the change goes through the fade.
    void requestBandCount (int n) noexcept;
    void setClarity (float newClarity, bool force) noexcept;
    void setFormant (float semitones) noexcept;

    // Lays out the bands for n and clears every band's state.
    void setBandCount (int n) noexcept;
    // Designs the filters of the bands in use; states are left alone.
    void updateBandFilters() noexcept;

    BankOutput processSample (float modulator, float carrierLeft, float carrierRight) noexcept;
    // Clears the filter states and envelopes of all bands.
    void resetBands() noexcept;

    // Publishes the envelopes of the bands in use for the editor.
    void updateBandLevels() noexcept;

    // Read by the editor thread without a lock, hence relaxed atomics.
    static_assert (std::atomic<float>::is_always_lock_free && std::atomic<int>::is_always_lock_free,
                   "the audio thread must never block on a band level");
    std::array<std::atomic<float>, maxBands> bandLevels {};
    std::atomic<int> bandLevelCount { 0 };

    double sampleRate = 44100.0;
    bool prepared = false;
    int numBands = 16;
    int pendingBandCount = -1;
    float fade = 1.0f;
    float fadeStep = 0.01f;
    float outputGain = 18.0f;
    double q = 3.0;
    std::array<double, maxBands> centreFrequencies {};
    std::array<float, maxBands> bandWeights {};
    // Band i analyses the modulator with its two modulatorFilters sections in
    // cascade (element [0] then [1], lane i) and shapes the two carrier sides
    // with its carrierLeftFilters and carrierRightFilters likewise; envelopes[i]
    // follows its level. The bands lie side by side so that one loop runs them
    // all at once.
    using BandSections = ParallelBiquads<maxBands>;
    std::array<BandSections, 2> modulatorFilters;
    std::array<BandSections, 2> carrierLeftFilters;
    std::array<BandSections, 2> carrierRightFilters;
    std::array<float, maxBands> envelopes {};
    StereoHighPass sibilanceDetector;
    StereoHighPass noiseFilter;
    float attackCoeff = 0.1f;
    float releaseCoeff = 0.01f;
    float sibilanceAttackCoeff = 0.1f;
    float sibilanceReleaseCoeff = 0.01f;
    float noiseAmount = 0.5f;
    float sibilanceEnvelope = 0.0f;
    float clarity = 0.6f;
    float formantSemitones = 0.0f;
    std::uint64_t noiseState = 1234;
};
