/*
 * Declares the one processor class behind both builds, fixed to a variant when it is constructed.
 * It owns the parameter tree, from which a fixed set of raw atomic values is looked up once, and
 * the chain of carrier synth, vocoder bank and lookahead limiter, with linearly smoothed level,
 * mix and width. The modulator peak and note-on counter are atomics, so another thread may read
 * them while audio runs.
 */
#pragma once

#include "engine/vocoder/CarrierSynth.h"
#include "engine/vocoder/FiniteParameterGuard.h"
#include "engine/vocoder/LookaheadLimiter.h"
#include "engine/vocoder/VocoderBank.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <cstdint>
#include <vector>

// The audio processor of both vocoder modules. The instrument build takes its
// modulator from the side-chain and plays the carrier from MIDI; the effect
// build takes the track's audio as modulator. Everything else is shared.
class LumtaroProcessor final : public juce::AudioProcessor
{
public:
    enum class Variant { instrument, effect };

    explicit LumtaroProcessor (Variant variantToBuild = Variant::instrument);
    ~LumtaroProcessor() override;

    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using AudioProcessor::processBlock;
    double getTailLengthSeconds() const override { return 0.2; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;
    // A single fixed program: the program calls below ignore their arguments and change nothing.
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int index) override;
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    void handleMidiEvent (const juce::MidiMessage& message);
    void updateSustain();

    static constexpr int currentStateVersion = 3;

    juce::AudioProcessorValueTreeState parameters;
    juce::MidiKeyboardState keyboardState;
    std::atomic<float> modulatorPeak { 0.0f };
    std::atomic<std::int32_t> noteOnCounter { 0 };
    // A plain bool, unlike the two atomic fields above it.
    bool sustainPedalDown = false;
    CarrierSynth carrierSynth;
    VocoderBank vocoderBank;
    LookaheadLimiter limiter;
    std::vector<float> modulatorBuffer;
    // These start at full level, full mix and 0.7 width, and hold those values until they are
    // first given a target.
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> smoothedLevel { 1.0f };
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> smoothedMix { 1.0f };
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> smoothedWidth { 0.7f };

private:
    // The parameters' atomic raw values, looked up once.
    struct RawValues
    {
        // Binds each reference to its parameter's raw value, which stays valid for as long as the
        // tree lives.
        explicit RawValues (juce::AudioProcessorValueTreeState&);
        std::atomic<float>& carrier;
        std::atomic<float>& unison;
        std::atomic<float>& voices;
        std::atomic<float>& pwm;
        std::atomic<float>& bands;
        std::atomic<float>& clarity;
        std::atomic<float>& formant;
        std::atomic<float>& mix;
        std::atomic<float>& width;
        std::atomic<float>& level;
        std::atomic<float>& sustain;
        std::atomic<float>& carrierSolo;
    };

    // This is static, so it can be called while the AudioProcessor base is being built, before any
    // member exists.
    static BusesProperties busesFor (Variant variant);
    void renderSamples (juce::AudioBuffer<float>& buffer, int start, int end, bool carrierSolo, int numChannels) noexcept;

    const Variant variant;
    // Members are initialised in declaration order, so parameters is built before these references
    // are bound to it.
    const RawValues raw;
    FiniteParameterGuard finiteGuard { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LumtaroProcessor)
};
