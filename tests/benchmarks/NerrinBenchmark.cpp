#include "engine/vocalchain/NerrinProcessor.h"

#include <benchmark/benchmark.h>

#include <cmath>

// About one second of stereo audio in 512-sample blocks through the whole
// processor. The counter "realtime" is audio seconds per CPU second.
namespace
{
    constexpr int blockSize = 512;

    void setParameter (NerrinProcessor& p, const char* id, float plainValue)
    {
        auto* param = p.parameters.getParameter (id);
        param->setValueNotifyingHost (param->convertTo0to1 (plainValue));
    }

    void processOneSecond (benchmark::State& state, double sampleRate, bool worstCase)
    {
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
        const int blocksPerSecond = static_cast<int> (std::ceil (sampleRate / blockSize));

        int phase = 0;
        auto fill = [&]
        {
            for (int i = 0; i < blockSize; ++i, ++phase)
            {
                const float v = 0.3f * static_cast<float> (std::sin (phase * 0.0571) + 0.3 * std::sin (phase * 0.731));
                buffer.setSample (0, i, v);
                buffer.setSample (1, i, v * 0.9f);
            }
        };

        for (auto _ : state)
        {
            for (int b = 0; b < blocksPerSecond; ++b)
            {
                fill();
                processor.processBlock (buffer, midi);
            }
            benchmark::DoNotOptimize (buffer.getReadPointer (0));
        }

        state.counters["realtime"] = benchmark::Counter (blocksPerSecond * blockSize / sampleRate * static_cast<double> (state.iterations()),
                                                         benchmark::Counter::kIsRate);
    }
}

static void allSectionsAndUnison (benchmark::State& state) { processOneSecond (state, 48000.0, true); }
static void allSectionsAndUnison44k (benchmark::State& state) { processOneSecond (state, 44100.0, true); }
static void allSectionsAndUnison96k (benchmark::State& state) { processOneSecond (state, 96000.0, true); }
static void defaults (benchmark::State& state) { processOneSecond (state, 48000.0, false); }

BENCHMARK (allSectionsAndUnison)->Unit (benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK (allSectionsAndUnison44k)->Unit (benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK (allSectionsAndUnison96k)->Unit (benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK (defaults)->Unit (benchmark::kMillisecond)->MeasureProcessCPUTime();

BENCHMARK_MAIN();
