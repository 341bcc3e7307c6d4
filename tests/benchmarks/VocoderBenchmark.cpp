#include "engine/vocoder/LumtaroProcessor.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

// About one second of stereo audio in 512-sample blocks through the whole
// processor, at the sample rate given as the benchmark's argument. The counter
// "realtime" is audio seconds per CPU second.
namespace
{
    constexpr int blockSize = 512;

    void setParameter (LumtaroProcessor& p, const char* id, float plainValue)
    {
        auto* param = p.parameters.getParameter (id);
        param->setValueNotifyingHost (param->convertTo0to1 (plainValue));
    }

    void processOneSecond (benchmark::State& state, bool worstCase)
    {
        const auto sampleRate = static_cast<double> (state.range (0));
        // Whole blocks, just over one second.
        const int blocksPerSecond = static_cast<int> (std::ceil (sampleRate / blockSize));

        juce::ScopedJuceInitialiser_GUI juce;
        LumtaroProcessor processor (LumtaroProcessor::Variant::effect);
        if (worstCase)
        {
            setParameter (processor, "carrier", 1.0f); // Super Saw: seven pairs per voice
            setParameter (processor, "bands", 5.0f);   // 32 bands
            setParameter (processor, "clarity", 1.0f);
        }
        processor.prepareToPlay (sampleRate, blockSize);

        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer notes;
        const int held = worstCase ? 8 : 3;
        for (int n = 0; n < held; ++n)
            notes.addEvent (juce::MidiMessage::noteOn (1, 48 + 3 * n, static_cast<juce::uint8> (100)), 0);

        // The modulator is worked out before timing starts, so the figures are the
        // processor's alone: one second of it, replayed block by block.
        std::vector<float> modulator (static_cast<size_t> (blocksPerSecond * blockSize));
        for (size_t i = 0; i < modulator.size(); ++i)
        {
            const auto phase = static_cast<double> (i);
            modulator[i] = 0.3f * static_cast<float> (std::sin (phase * 0.0571) + 0.3 * std::sin (phase * 0.731));
        }
        const auto fill = [&] (int block)
        {
            const float* source = modulator.data() + block * blockSize;
            buffer.copyFrom (0, 0, source, blockSize);
            buffer.copyFrom (1, 0, source, blockSize);
        };

        fill (0);
        processor.processBlock (buffer, notes); // notes on, band count settled below
        juce::MidiBuffer none;

        for (auto _ : state)
        {
            for (int b = 0; b < blocksPerSecond; ++b)
            {
                fill (b);
                processor.processBlock (buffer, none);
            }
            benchmark::DoNotOptimize (buffer.getReadPointer (0));
        }

        state.counters["realtime"] = benchmark::Counter (blocksPerSecond * blockSize / sampleRate * static_cast<double> (state.iterations()),
                                                         benchmark::Counter::kIsRate);
    }
}

// Super Saw, eight held notes, 32 bands, clarity 1: the most work per sample.
static void worstCase (benchmark::State& state) { processOneSecond (state, true); }
static void defaults (benchmark::State& state) { processOneSecond (state, false); }

BENCHMARK (worstCase)->Arg (44100)->Arg (48000)->Arg (96000)->Unit (benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK (defaults)->Arg (44100)->Arg (48000)->Arg (96000)->Unit (benchmark::kMillisecond)->MeasureProcessCPUTime();

BENCHMARK_MAIN();
