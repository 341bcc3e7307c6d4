/*
 * Times the Nerrin processor on fixed synthetic stereo input in four cases: defaults at 48 kHz,
 * and a worst case at 44.1, 48 and 96 kHz. Each case builds its own processor, sets parameters
 * before prepareToPlay and replays precomputed blocks.
 */
#include "engine/vocalchain/NerrinProcessor.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

// About one second of stereo audio in 512-sample blocks through the whole
// processor. The counter "realtime" is audio seconds per CPU second.
namespace
{
    constexpr int blockSize = 512;

    void setParameter (NerrinProcessor& p, const char* id, float plainValue)
    {
        auto* param = p.parameters.getParameter (id);
        // The value is given in the parameter's own units and converted to the 0..1 range the host
        // uses.
        param->setValueNotifyingHost (param->convertTo0to1 (plainValue));
    }

    void processOneSecond (benchmark::State& state, double sampleRate, bool worstCase)
    {
        // Declared first so it outlives the processor, which is destroyed before JUCE shuts down.
        juce::ScopedJuceInitialiser_GUI juce;
        NerrinProcessor processor;
        if (worstCase)
        {
            // Every section on plus the four-voice unison.
            for (const auto* id : { "toneOn", "spaceOn", "echoOn", "verbOn", "unison" })
                setParameter (processor, id, 1.0f);
        }
        processor.prepareToPlay (sampleRate, blockSize);

        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        // Rounded up so a whole second is covered: at 44.1 kHz, 44100 / 512 = 86.1, so 87 blocks
        // or 44544 samples.
        const int blocksPerSecond = static_cast<int> (std::ceil (sampleRate / blockSize));

        // The input is worked out before timing starts, so the figures are the
        // processor's alone: one second of it, replayed block by block.
        std::vector<float> left (static_cast<size_t> (blocksPerSecond * blockSize));
        std::vector<float> right (left.size());
        for (size_t i = 0; i < left.size(); ++i)
        {
            const auto phase = static_cast<double> (i);
            // The phase steps are per sample, so the tones' pitch scales with the sample rate; the
            // peak stays below 0.39.
            left[i] = 0.3f * static_cast<float> (std::sin (phase * 0.0571) + 0.3 * std::sin (phase * 0.731));
            right[i] = left[i] * 0.9f;
        }
        const auto fill = [&] (int block)
        {
            // Block b starts at sample b * 512, and the vectors hold exactly blocksPerSecond
            // blocks, so the last copy stays inside them.
            buffer.copyFrom (0, 0, left.data() + block * blockSize, blockSize);
            buffer.copyFrom (1, 0, right.data() + block * blockSize, blockSize);
        };

        for (auto _ : state)
        {
            for (int b = 0; b < blocksPerSecond; ++b)
            {
                fill (b);
                processor.processBlock (buffer, midi);
            }
            benchmark::DoNotOptimize (buffer.getReadPointer (0));
        }

        // At 48 kHz each iteration is 94 blocks, or 1.0027 audio seconds, counted as a rate over
        // CPU time.
        state.counters["realtime"] = benchmark::Counter (blocksPerSecond * blockSize / sampleRate * static_cast<double> (state.iterations()),
                                                         benchmark::Counter::kIsRate);
    }
}

static void allSectionsAndUnison (benchmark::State& state) { processOneSecond (state, 48000.0, true); }
static void allSectionsAndUnison44k (benchmark::State& state) { processOneSecond (state, 44100.0, true); }
static void allSectionsAndUnison96k (benchmark::State& state) { processOneSecond (state, 96000.0, true); }
static void defaults (benchmark::State& state) { processOneSecond (state, 48000.0, false); }

// Process CPU time also counts any other threads the processor uses.
BENCHMARK (allSectionsAndUnison)->Unit (benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK (allSectionsAndUnison44k)->Unit (benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK (allSectionsAndUnison96k)->Unit (benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK (defaults)->Unit (benchmark::kMillisecond)->MeasureProcessCPUTime();

BENCHMARK_MAIN();
