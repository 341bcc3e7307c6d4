// What the processor does to sound: echo repeats placed by the host's tempo
// and the note value, and factory presets that reach the engine.

#include "NerrinTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <random>
#include <vector>

using namespace nerrin_test;

namespace
{
// Unlike a play head that gives no position, this one always returns a position. It carries a
// tempo only when bpm is set, so std::nullopt means a position without a tempo.
struct HostTempo final : juce::AudioPlayHead
{
    std::optional<double> bpm;

    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        if (bpm.has_value())
            info.setBpm (*bpm);
        return info;
    }
};

struct Output
{
    std::vector<float> left, right;
};

// Runs `input` (both channels) through the processor in 512-sample blocks.
Output play (NerrinProcessor& p, const std::vector<float>& input)
{
    constexpr int block = 512;
    Output out;
    juce::AudioBuffer<float> buffer (2, block);
    juce::MidiBuffer midi;
    for (size_t start = 0; start < input.size(); start += block)
    {
        // The last block is shorter when the input length is not a multiple of 512.
        const int n = static_cast<int> (std::min<size_t> (block, input.size() - start));
        // avoidReallocating keeps the storage when the block shrinks. The old contents need not be
        // kept because every sample is rewritten below.
        buffer.setSize (2, n, false, false, true);
        for (int i = 0; i < n; ++i)
        {
            buffer.setSample (0, i, input[start + static_cast<size_t> (i)]);
            buffer.setSample (1, i, input[start + static_cast<size_t> (i)]);
        }
        p.processBlock (buffer, midi);
        for (int i = 0; i < n; ++i)
        {
            out.left.push_back (buffer.getSample (0, i));
            out.right.push_back (buffer.getSample (1, i));
        }
    }
    return out;
}

std::unique_ptr<NerrinProcessor> prepared (double rate)
{
    auto p = std::make_unique<NerrinProcessor>();
    p->setRateAndBufferSizeDetails (rate, 512);
    p->prepareToPlay (rate, 512);
    return p;
}

// Returns the index of the largest absolute sample in [from, to), clipped to the vector's end.
// Ties keep the earlier index, and an empty range returns from.
size_t loudestIn (const std::vector<float>& y, size_t from, size_t to)
{
    size_t best = from;
    for (size_t i = from; i < std::min (to, y.size()); ++i)
        if (std::abs (y[i]) > std::abs (y[best]))
            best = i;
    return best;
}
} // namespace

// ---------------------------------------------------------------- echo timing

struct EchoTempoCase
{
    double rate;
    std::optional<double> hostBpm;
    // Used only when the host reports no tempo at all, as in the std::nullopt case.
    float tempoParameter;
    int delayDiv;
    bool sync;
    float delayMs;
    // The echo time the processor should use. The cases read delayDiv 0 to 4 as 0.5, 0.75, 1, 1.5
    // and 2 beats. A host tempo of 0 falls back to 120 bpm, times are capped at 2 s, and delayMs
    // applies when sync is off.
    double expectedSeconds;
};

class NerrinEchoTempo : public ::testing::TestWithParam<EchoTempoCase> {};

TEST_P (NerrinEchoTempo, RepeatsLandOnTheNoteValue)
{
    // A pulse through the echo alone: the first repeat comes back on the
    // left one echo time later, the second on the right twice as late.
    const auto c = GetParam();
    auto p = prepared (c.rate);
    for (const auto* id : { "toneOn", "spaceOn", "verbOn" })
        setParameter (*p, id, 0.0f);
    setParameter (*p, "delay", 1.0f);
    setParameter (*p, "delayDiv", static_cast<float> (c.delayDiv));
    setParameter (*p, "delaySync", c.sync ? 1.0f : 0.0f);
    setParameter (*p, "delayMs", c.delayMs);
    setParameter (*p, "tempo", c.tempoParameter);
    HostTempo head;
    head.bpm = c.hostBpm;
    p->setPlayHead (&head);

    // Silence first, while the switched-off sections fade out.
    const double d = c.expectedSeconds * c.rate;
    // The impulse is fed latency samples early, so after the reported latency it comes out at
    // start. start is 0.2 s in, for example 9600 + 48 = 9648 at 48 kHz.
    const auto start = static_cast<size_t> (0.2 * c.rate) + static_cast<size_t> (p->getLatencySamples());
    // A length of 2.6 d after start covers the second repeat's window, which ends at 2.5 d.
    std::vector<float> input (static_cast<size_t> (2.6 * d) + start, 0.0f);
    input[start - static_cast<size_t> (p->getLatencySamples())] = 0.5f;
    const auto out = play (*p, input);
    p->setPlayHead (nullptr);

    const auto at = [&] (double k) { return static_cast<size_t> (static_cast<double> (start) + k * d); };
    // Each search window is one echo time wide and centred on an expected repeat. With d = 22500,
    // the left peak must fall within one sample of 9648 + 22500 = 32148.
    EXPECT_NEAR (static_cast<double> (loudestIn (out.left, at (0.5), at (1.5))), static_cast<double> (start) + d, 1.0) << "first repeat, left";
    EXPECT_NEAR (static_cast<double> (loudestIn (out.right, at (1.5), at (2.5))), static_cast<double> (start) + 2.0 * d, 2.0) << "second repeat, right";
    // The peak must also be a real repeat, not just the loudest spot in near silence.
    EXPECT_GT (std::abs (out.left[loudestIn (out.left, at (0.5), at (1.5))]), 0.05);
}

INSTANTIATE_TEST_SUITE_P (
    Cases, NerrinEchoTempo,
    ::testing::Values (EchoTempoCase { 48000.0, 128.0, 100.0f, 0, true, 350.0f, 0.5 * 60.0 / 128.0 },
                       EchoTempoCase { 48000.0, 128.0, 100.0f, 1, true, 350.0f, 0.75 * 60.0 / 128.0 },
                       EchoTempoCase { 48000.0, 128.0, 100.0f, 2, true, 350.0f, 1.0 * 60.0 / 128.0 },
                       EchoTempoCase { 48000.0, 128.0, 100.0f, 3, true, 350.0f, 1.5 * 60.0 / 128.0 },
                       EchoTempoCase { 48000.0, 128.0, 100.0f, 4, true, 350.0f, 2.0 * 60.0 / 128.0 },
                       EchoTempoCase { 44100.0, 90.0, 100.0f, 3, true, 350.0f, 1.5 * 60.0 / 90.0 },
                       EchoTempoCase { 44100.0, 174.0, 100.0f, 0, true, 350.0f, 0.5 * 60.0 / 174.0 },
                       EchoTempoCase { 48000.0, std::nullopt, 150.0f, 2, true, 350.0f, 60.0 / 150.0 },   // no host tempo
                       EchoTempoCase { 48000.0, 0.0, 150.0f, 2, true, 350.0f, 60.0 / 120.0 },            // unusable: 120
                       EchoTempoCase { 48000.0, 40.0, 100.0f, 4, true, 350.0f, 2.0 },                    // 3 s held at 2 s
                       EchoTempoCase { 44100.0, 128.0, 100.0f, 2, false, 700.0f, 0.7 },                  // free time
                       EchoTempoCase { 48000.0, 128.0, 100.0f, 2, false, 20.0f, 0.02 }));

// ---------------------------------------------------------------- presets

namespace
{
struct PresetValues
{
    // Ten values per row; delayDiv is an index, like the delayDiv parameter.
    float comp, drive, air, width, delay;
    int delayDiv;
    float reverb, decay, output, shimmer;
};

// The factory rows as the product defines them.
constexpr PresetValues presetTable[] = {
    { 0.55f, 0.3f, 0.65f, 0.5f, 0.28f, 1, 0.35f, 2.8f, 0.0f, 0.25f },   // Signature
    { 0.6f, 0.2f, 0.5f, 0.25f, 0.1f, 1, 0.15f, 1.4f, 0.0f, 0.0f },      // Intimate
    { 0.5f, 0.35f, 0.7f, 0.75f, 0.4f, 2, 0.6f, 4.5f, 0.0f, 0.45f },     // Stadium
    { 0.5f, 0.45f, 0.3f, 0.5f, 0.3f, 3, 0.45f, 3.2f, 0.0f, 0.15f },     // Dark Moody
};

std::vector<float> phrase (size_t length)
{
    // Noise bursts with gaps, so dynamics, echoes and tails all show.
    std::mt19937 rng (99);
    // Samples come in bursts of 4800 followed by 9600 of silence, which is 0.1 s on and 0.2 s off
    // at 48 kHz.
    std::uniform_real_distribution<float> dist (-0.4f, 0.4f);
    std::vector<float> x (length, 0.0f);
    for (size_t i = 0; i < length; ++i)
        if ((i / 4800) % 3 == 0)
            x[i] = dist (rng);
    return x;
}
} // namespace

class NerrinPresetSound : public ::testing::TestWithParam<int> {};

TEST_P (NerrinPresetSound, SoundsLikeTheEngineWithTheRowsValues)
{
    // After loading a preset the processor must sound like the engine given
    // that row's ten values and the defaults elsewhere; every other row
    // sounds different.
    const int index = GetParam();
    const double rate = 48000.0;
    auto p = prepared (rate);
    setParameter (*p, "comp", 0.9f);   // user settings the preset replaces
    setParameter (*p, "decay", 0.7f);
    setParameter (*p, "output", -6.0f);
    p->loadPreset (index);
    // 1.5 s at 48 kHz is 72000 samples, five burst-and-gap cycles.
    const auto input = phrase (static_cast<size_t> (rate * 1.5));
    const auto out = play (*p, input);

    // Reference render: a freshly prepared engine at the same rate is given only the row's ten
    // values over defaults. It runs in place over the same 512-sample blocks at 100 bpm, the tempo
    // the processor uses without a play head.
    const auto engineWith = [&] (const PresetValues& v)
    {
        ChainParameters c;
        c.comp = v.comp;
        c.drive = v.drive;
        c.air = v.air;
        c.width = v.width;
        c.delay = v.delay;
        c.delayDiv = v.delayDiv;
        c.reverb = v.reverb;
        c.decay = v.decay;
        c.output = v.output;
        c.shimmer = v.shimmer;
        auto engine = std::make_unique<VocalChainEngine>();
        engine->prepare (rate);
        Output o { input, input };
        // Denormals are flushed to zero while the reference runs.
        juce::ScopedNoDenormals ftz;
        for (size_t start = 0; start < input.size(); start += 512)
        {
            const int n = static_cast<int> (std::min<size_t> (512, input.size() - start));
            engine->setParameters (c);
            engine->process (o.left.data() + start, o.right.data() + start, n, 100.0);
        }
        return o;
    };
    // Largest absolute sample difference over both channels; both outputs have the same length.
    const auto maxDifference = [] (const Output& a, const Output& b)
    {
        double m = 0.0;
        for (size_t i = 0; i < a.left.size(); ++i)
            m = std::max ({ m, static_cast<double> (std::abs (a.left[i] - b.left[i])), static_cast<double> (std::abs (a.right[i] - b.right[i])) });
        return m;
    };

    // The parameters' own rounding (decay's 0.01 steps) allows a hair of difference.
    for (int row = 0; row < 4; ++row)
    {
        const double difference = maxDifference (out, engineWith (presetTable[row]));
        // The loaded row must match within 1e-4, and every other row must differ by more than
        // 1e-2, so the comparison can tell the rows apart.
        if (row == index)
            EXPECT_LT (difference, 1e-4) << "preset " << index;
        else
            EXPECT_GT (difference, 1e-2) << "preset " << index << " against row " << row;
    }
}

// One instantiation per factory row, index 0 to 3.
INSTANTIATE_TEST_SUITE_P (Rows, NerrinPresetSound, ::testing::Values (0, 1, 2, 3));
