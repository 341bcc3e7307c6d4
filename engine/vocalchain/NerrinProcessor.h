#pragma once

#include "engine/vocalchain/VocalChainEngine.h"
#include "engine/vocoder/FiniteParameterGuard.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>

// The audio processor of the vocal-chain module. It owns the parameters, the
// engine and the values the editor polls without a lock: the spectrum ring of
// the output's mono sum, the sample rate and the host's tempo.
class NerrinProcessor final : public juce::AudioProcessor
{
public:
    NerrinProcessor();
    ~NerrinProcessor() override;

    const juce::String getName() const override { return "Nerrin"; }
    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using AudioProcessor::processBlock;
    double getTailLengthSeconds() const override { return 6.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int index) override;
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    // Applies the ten sound fields of a factory preset; the switches, cuts,
    // mix and tempo stay where the user put them.
    void loadPreset (int index);

    static juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

    static constexpr int spectrumSize = 8192;
    static constexpr int spectrumMask = spectrumSize - 1;

    juce::AudioProcessorValueTreeState parameters;
    // Element-wise atomics: the editor may read a mix of old and new samples,
    // but never a torn one.
    std::array<std::atomic<float>, spectrumSize> spectrumFifo;
    std::atomic<int> spectrumWriteIndex { 0 };
    std::atomic<double> currentSampleRate { 48000.0 };
    std::atomic<float> hostBpm { 0.0f };   // 0 while the host gives no tempo
    VocalChainEngine engine;

private:
    // The parameters' atomic raw values, looked up once.
    struct RawValues
    {
        explicit RawValues (juce::AudioProcessorValueTreeState&);
        std::atomic<float>& comp;
        std::atomic<float>& drive;
        std::atomic<float>& air;
        std::atomic<float>& width;
        std::atomic<float>& delay;
        std::atomic<float>& delayDiv;
        std::atomic<float>& reverb;
        std::atomic<float>& decay;
        std::atomic<float>& output;
        std::atomic<float>& shimmer;
        std::atomic<float>& delaySync;
        std::atomic<float>& delayMs;
        std::atomic<float>& tempo;
        std::atomic<float>& lowCut;
        std::atomic<float>& highCut;
        std::atomic<float>& mix;
        std::atomic<float>& unison;
        std::atomic<float>& toneOn;
        std::atomic<float>& spaceOn;
        std::atomic<float>& echoOn;
        std::atomic<float>& verbOn;
    };

    static BusesProperties stereoInAndOut();
    ChainParameters snapshot() const noexcept;
    double blockTempo (float fallback);

    const RawValues raw;
    FiniteParameterGuard finiteGuard { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NerrinProcessor)
};
