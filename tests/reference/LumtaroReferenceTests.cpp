#include "ReferenceRenders.h"

#include "engine/vocoder/LumtaroProcessor.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>

// The whole vocoder path (carrier, bank, sibilance noise, output stage,
// limiter, MIDI handling) pinned against stored renders.
namespace
{
    using Variant = LumtaroProcessor::Variant;

    constexpr double renderSeconds = 0.6;

    struct Case
    {
        const char* name;
        Variant variant;
        reference::Settings settings;
    };

    void PrintTo (const Case& c, std::ostream* os) { *os << c.name; }

    const std::vector<Case>& cases()
    {
        static const std::vector<Case> table {
            { "defaults", Variant::instrument, {} },
            { "superSaw", Variant::instrument, { { "carrier", 1.0f } } },
            { "squareNarrowPulse", Variant::instrument, { { "carrier", 2.0f }, { "pwm", 0.2f } } },
            { "squareUnison3WidePulse", Variant::instrument, { { "carrier", 2.0f }, { "pwm", 0.8f }, { "unison", 1.0f }, { "voices", 3.0f } } },
            { "sawUnison6", Variant::instrument, { { "unison", 1.0f }, { "voices", 6.0f } } },
            { "bands4", Variant::instrument, { { "bands", 0.0f } } },
            { "bands16", Variant::instrument, { { "bands", 3.0f } } },
            { "clarity0", Variant::instrument, { { "clarity", 0.0f } } },
            { "clarity1", Variant::instrument, { { "clarity", 1.0f } } },
            { "formantDown12", Variant::instrument, { { "formant", -12.0f } } },
            { "formantUp12", Variant::instrument, { { "formant", 12.0f } } },
            { "mixWidthLevel", Variant::instrument, { { "mix", 0.6f }, { "width", 0.2f }, { "level", -7.5f } } },
            { "carrierSolo", Variant::instrument, { { "carrierSolo", 1.0f } } },
            { "sustain", Variant::instrument, { { "sustain", 1.0f } } },
            { "effectBuild", Variant::effect, { { "width", 1.0f }, { "level", 6.0f } } },
        };
        return table;
    }

    // The carrier's MIDI, in seconds: a chord, more than eight notes (the
    // oldest are stolen), pitch-wheel moves, the pedal down and up, a
    // velocity-0 note-on, then all notes off and all sound off with notes in
    // between and a last note after them.
    reference::TimedMidi script()
    {
        using M = juce::MidiMessage;
        const auto on = [] (int note, int velocity, int channel = 1)
        { return M::noteOn (channel, note, static_cast<juce::uint8> (velocity)); };

        return {
            { 0.000, on (48, 100) }, { 0.000, on (52, 90) }, { 0.000, on (55, 110) },
            { 0.030, M::pitchWheel (1, 12000) },
            { 0.060, on (60, 80) }, { 0.061, on (64, 70) }, { 0.062, on (67, 127, 3) }, { 0.063, on (71, 60) },
            { 0.090, on (74, 100) }, { 0.091, on (77, 100) }, { 0.092, on (79, 40) }, // nine, ten, eleven
            { 0.120, M::noteOff (1, 74) }, { 0.121, M::noteOff (1, 77) },
            { 0.125, M::pitchWheel (1, 4000) },
            { 0.150, M::controllerEvent (1, 64, 127) },
            { 0.170, M::noteOff (1, 60) }, { 0.171, M::noteOff (1, 64) }, { 0.172, on (71, 0) },
            { 0.200, on (62, 64) },
            { 0.240, M::pitchWheel (1, 8192) },
            { 0.260, M::controllerEvent (1, 64, 0) },
            { 0.285, on (43, 90) }, { 0.290, M::pitchWheel (1, 0) },
            { 0.380, M::allNotesOff (1) },
            { 0.400, on (45, 100) }, { 0.401, on (57, 90) },
            { 0.450, M::pitchWheel (1, 16383) },
            { 0.500, M::allSoundOff (2) },
            { 0.520, on (69, 110) },
        };
    }

    // Renders a case at one rate; `twin`, when given, is rendered block by
    // block in step with the first processor from the same input.
    reference::StereoRender render (const Case& c, double rate, reference::StereoRender* twin = nullptr)
    {
        return reference::renderInStep ([&c] { return std::make_unique<LumtaroProcessor> (c.variant); },
                                        [&c] (LumtaroProcessor& p) { reference::applySettings (p.parameters, c.settings); },
                                        rate, renderSeconds, renderSeconds, script(), twin);
    }
}

class LumtaroReference : public ::testing::TestWithParam<Case>
{
};

TEST_P (LumtaroReference, rendersAsStored)
{
    const auto& c = GetParam();
    reference::checkRendersAsStored ("lumtaro", c.name, [&c] (double rate) { return render (c, rate); });
}

INSTANTIATE_TEST_SUITE_P (Cases, LumtaroReference, ::testing::ValuesIn (cases()),
                          [] (const auto& testCase) { return std::string (testCase.param.name); });

// Two instances side by side give the same samples: nothing random or shared
// between instances. The noise generator runs in the clarity case.
TEST (LumtaroReferenceRepeatability, twoInstancesRenderTheSameSamples)
{
    reference::expectTwinsRenderTheSameSamples ({ "clarity1", "superSaw" }, [] (const std::string& name, reference::StereoRender* twin)
                                                { return render (reference::caseNamed (cases(), name), 48000.0, twin); });
}

// Each case exercises something the defaults do not: its stored windows
// differ clearly from the defaults' (a mistyped parameter ID or a setting
// that does not reach the sound would store the defaults again).
TEST (LumtaroReferenceCases, everyCaseSoundsDifferentFromTheDefaults)
{
    if (reference::updating())
        GTEST_SKIP() << "references are being rewritten";

    reference::expectCasesDifferFromDefaults ("lumtaro", reference::namesOf (cases()));
}

// The stored windows hold sound, not silence: both windows of the defaults
// carry a clearly audible vocoded signal at every rate, and at clarity 1 the
// sibilance noise lifts the highs well above clarity 0's.
TEST (LumtaroReferenceCases, windowsHoldTheVocodedSoundAndSibilance)
{
    if (reference::updating())
        GTEST_SKIP() << "references are being rewritten";

    const auto defaults = reference::loadStored ("lumtaro", "defaults");
    const auto clear = reference::loadStored ("lumtaro", "clarity1");
    const auto soft = reference::loadStored ("lumtaro", "clarity0");
    constexpr int windowSamples = reference::framesPerWindow * 2;
    ASSERT_EQ (defaults.size(), reference::rates.size() * reference::windowCount * windowSamples);
    ASSERT_EQ (clear.size(), defaults.size());
    ASSERT_EQ (soft.size(), defaults.size());

    for (size_t w = 0; w < reference::rates.size() * reference::windowCount; ++w)
    {
        double sum = 0.0;
        for (size_t i = 0; i < windowSamples; ++i)
            sum += defaults[w * windowSamples + i] * defaults[w * windowSamples + i];
        EXPECT_GT (std::sqrt (sum / windowSamples), 0.01) << "window " << w;
    }

    // Energy of the left channel's second difference (a steep high-pass).
    const auto highEnergy = [] (const std::vector<float>& stored)
    {
        double sum = 0.0;
        for (size_t i = 4; i < stored.size(); i += 2)
            if ((i / 2) % reference::framesPerWindow >= 2)
            {
                const double d = stored[i] - 2.0 * stored[i - 2] + stored[i - 4];
                sum += d * d;
            }
        return sum;
    };
    EXPECT_GT (highEnergy (clear), 2.0 * highEnergy (soft));
}
