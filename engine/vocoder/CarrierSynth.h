#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>

// One voice of the carrier. In each unison pair oscillator A (tuned slightly
// down) feeds the left side and oscillator B (slightly up) the right; the
// oscillators' phases are kept by the synthesiser, beside those of the other
// voices.
struct CarrierVoice
{
    static constexpr int maxPairs = 7;

    bool active = false;
    bool releasing = false;
    bool heldBySustain = false;
    int note = -1;
    float velocityGain = 1.0f;
    float envelope = 0.0f;
    double frequency = 440.0;
    std::uint64_t age = 0;
};

// The vocoder's built-in carrier: eight voices of Saw, Super Saw or Square,
// band-limited with PolyBLEP, each voice running one to seven stereo unison
// pairs. One stereo sample per call; the MIDI entry points are called by the
// processor at each event's sample position.
struct CarrierSynth
{
    static constexpr int maxVoices = 8;
    static constexpr int maxPairs = CarrierVoice::maxPairs;

    static constexpr int saw = 0;
    static constexpr int superSaw = 1;
    static constexpr int square = 2;

    // Output level of each waveform in dB, indexed by `waveform`: the square
    // is louder than the saws at the same amplitude.
    static constexpr std::array<float, 3> waveformLevelDb { 0.0f, 0.0f, -4.8f };

    // PolyBLEP residual for phase t in [0, 1) and increment dt: the correction
    // that rounds off a unit step at the wrap.
    static double polyBlep (double t, double dt) noexcept;

    void prepare (double newSampleRate);
    // Recomputes the detune, gain and pan tables from `waveform` and `unisonCount`.
    void updateUnison() noexcept;
    void renderSample (float& left, float& right) noexcept;
    void allNotesOff() noexcept;

    // velocity is 0..1 and above 0; a velocity-0 note-on is a note-off for the caller.
    void noteOn (int note, float velocity) noexcept;
    void noteOff (int note) noexcept;
    // 14-bit wheel position, 8192 centred; bends by up to 2 semitones.
    void setPitchWheel (int value) noexcept;
    // Whether the pedal or the sustain switch holds notes; turning it off
    // releases every held voice together.
    void setSustain (bool active) noexcept;

    double sampleRate = 44100.0;
    int waveform = saw;
    int unisonCount = 1;
    float pulseWidth = 0.5f;
    std::array<double, maxPairs> detuneRatios { 1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0 };
    std::array<float, maxPairs> unisonGains { 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f };
    std::array<float, maxPairs> panLeft { 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f };
    std::array<float, maxPairs> panRight { 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f };
    std::array<CarrierVoice, maxVoices> voices;

    // One value per voice, so that a loop over the voices handles all eight at
    // once.
    using VoiceLanes = std::array<double, maxVoices>;
    using PairLanes = std::array<VoiceLanes, maxPairs>;

    // Oscillator phases 0..1: phaseA[k][v] is oscillator A of pair k of voice v.
    // Spread start phases keep the pairs from starting in step (a flanging
    // attack); they are set once and never reset, so a voice resumes where it
    // was.
    PairLanes phaseA = samePhaseInEveryVoice ({ 0.0, 0.31, 0.67, 0.13, 0.52, 0.81, 0.43 });
    PairLanes phaseB = samePhaseInEveryVoice ({ 0.5, 0.86, 0.17, 0.63, 0.02, 0.31, 0.93 });
    // Phase steps per sample, laid out like the phases, for the bent frequency
    // in tunedFrequency; recomputed only when that changes. A silent voice has
    // steps of zero, so the oscillator loop leaves its phases alone, and NaN as
    // its frequency, so it retunes when it sounds again; updateUnison (and so
    // prepare) silences every voice's steps this way.
    PairLanes incrementA {};
    PairLanes incrementB {};
    VoiceLanes tunedFrequency = sameInEveryVoice (std::numeric_limits<double>::quiet_NaN());
    std::uint64_t ageCounter = 0;
    bool sustainActive = false;
    float bendSemitones = 0.0f;
    float bendTarget = 0.0f;
    float bendCoeff = 0.01f;
    double pitchRatio = 1.0;
    float attackCoeff = 0.01f;
    float releaseMultiplier = 0.999f;
    float voiceNorm = 1.0f;
    float unisonNorm = 1.0f;
    float waveformGain = 1.0f;
    float activity = 0.0f;
    float activityAttack = 0.01f;
    float activityRelease = 0.001f;

private:
    static constexpr VoiceLanes sameInEveryVoice (double value) noexcept
    {
        VoiceLanes lanes {};
        for (auto& lane : lanes)
            lane = value;
        return lanes;
    }

    static constexpr PairLanes samePhaseInEveryVoice (const std::array<double, maxPairs>& phases) noexcept
    {
        PairLanes lanes {};
        for (std::size_t k = 0; k < lanes.size(); ++k)
            lanes[k] = sameInEveryVoice (phases[k]);
        return lanes;
    }

    // Recomputes the phase steps of voice v for its bent frequency f.
    void tuneVoice (std::size_t v, double f) noexcept;
    void silenceVoice (std::size_t v) noexcept;
    template <bool isSquare>
    void renderPairs (std::array<float, maxVoices>& sumL, std::array<float, maxVoices>& sumR) noexcept;
};
