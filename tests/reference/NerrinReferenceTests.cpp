#include "ReferenceRenders.h"

#include "engine/vocalchain/NerrinProcessor.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <utility>

// Nerrin's whole chain (tone, space, echo, reverb and shimmer, mix, cuts,
// limiter, tempo handling) pinned against stored renders.
namespace
{
    // The voice stops at 0.8 s, so the end window holds echo repeats and the
    // reverb tail alone, the mid window the voice with its first echoes.
    constexpr double renderSeconds = 1.0;
    constexpr double voiceStopSeconds = 0.8;

    struct Case
    {
        const char* name;
        int preset; // factory preset loaded first, -1 for none
        reference::Settings settings;
        std::optional<double> hostBpm; // a play head with this tempo
    };

    const reference::Settings sectionsOff {
        { "toneOn", 0.0f }, { "spaceOn", 0.0f }, { "echoOn", 0.0f }, { "verbOn", 0.0f }
    };

    reference::Settings onlySection (const char* id, reference::Settings extra = {})
    {
        auto settings = sectionsOff;
        settings.emplace_back (id, 1.0f);
        settings.insert (settings.end(), extra.begin(), extra.end());
        return settings;
    }

    void PrintTo (const Case& c, std::ostream* os) { *os << c.name; }

    const std::vector<Case>& cases()
    {
        static const std::vector<Case> table {
            { "defaults", -1, {}, {} },
            { "presetSignature", 0, {}, {} },
            { "presetIntimate", 1, {}, {} },
            { "presetStadium", 2, {}, {} },
            { "presetDarkMoody", 3, {}, {} },
            { "allSectionsHigh", -1,
              { { "comp", 1.0f }, { "drive", 1.0f }, { "air", 1.0f }, { "width", 1.0f }, { "delay", 1.0f },
                { "delayDiv", 0.0f }, { "reverb", 1.0f }, { "decay", 6.0f }, { "output", 12.0f },
                { "shimmer", 1.0f }, { "unison", 1.0f }, { "lowCut", 500.0f }, { "highCut", 2000.0f } }, {} },
            { "allSectionsLow", -1,
              { { "comp", 0.0f }, { "drive", 0.0f }, { "air", 0.0f }, { "width", 0.0f }, { "delay", 0.05f },
                { "delaySync", 0.0f }, { "delayMs", 20.0f }, { "reverb", 0.05f }, { "decay", 0.5f },
                { "output", -12.0f }, { "shimmer", 0.0f }, { "mix", 0.3f }, { "lowCut", 21.0f }, { "highCut", 19490.0f } }, {} },
            { "toneAlone", -1, onlySection ("toneOn"), {} },
            { "spaceAloneWithUnison", -1, onlySection ("spaceOn", { { "unison", 1.0f } }), {} },
            { "echoAlone", -1, onlySection ("echoOn", { { "delay", 0.6f } }), {} },
            { "verbAlone", -1, onlySection ("verbOn"), {} },
            { "echoHostTempo", -1, onlySection ("echoOn", { { "delay", 0.6f }, { "delayDiv", 0.0f } }), 140.0 },
            { "echoFree", -1, onlySection ("echoOn", { { "delay", 0.6f }, { "delaySync", 0.0f }, { "delayMs", 130.0f } }), {} },
        };
        return table;
    }

    struct FixedTempo final : juce::AudioPlayHead
    {
        double bpm = 120.0;
        juce::Optional<PositionInfo> getPosition() const override
        {
            PositionInfo info;
            info.setBpm (bpm);
            return info;
        }
    };

    void apply (NerrinProcessor& p, const Case& c)
    {
        if (c.preset >= 0)
            p.loadPreset (c.preset);
        reference::applySettings (p.parameters, c.settings);
    }

    reference::StereoRender render (const Case& c, double rate, reference::StereoRender* twin = nullptr)
    {
        // Outlives the processors, which are gone when renderInStep returns.
        FixedTempo head;
        head.bpm = c.hostBpm.value_or (0.0);

        return reference::renderInStep ([] { return std::make_unique<NerrinProcessor>(); },
                                        [&c, &head] (NerrinProcessor& p)
                                        {
                                            apply (p, c);
                                            if (c.hostBpm.has_value())
                                                p.setPlayHead (&head);
                                        },
                                        rate, renderSeconds, voiceStopSeconds, {}, twin);
    }

    double rms (const std::vector<float>& windows, int window)
    {
        double sum = 0.0;
        const int count = reference::framesPerWindow * 2;
        for (int i = 0; i < count; ++i)
        {
            const double x = windows[static_cast<size_t> (window * count + i)];
            sum += x * x;
        }
        return std::sqrt (sum / count);
    }
}

class NerrinReference : public ::testing::TestWithParam<Case>
{
};

TEST_P (NerrinReference, rendersAsStored)
{
    const auto& c = GetParam();
    reference::checkRendersAsStored ("nerrin", c.name, [&c] (double rate) { return render (c, rate); });
}

INSTANTIATE_TEST_SUITE_P (Cases, NerrinReference, ::testing::ValuesIn (cases()),
                          [] (const auto& testCase) { return std::string (testCase.param.name); });

// Two instances side by side give the same samples: nothing random or shared
// between instances.
TEST (NerrinReferenceRepeatability, twoInstancesRenderTheSameSamples)
{
    reference::expectTwinsRenderTheSameSamples ({ "allSectionsHigh", "defaults" }, [] (const std::string& name, reference::StereoRender* twin)
                                                { return render (reference::caseNamed (cases(), name), 48000.0, twin); });
}

// Each case exercises something the defaults do not (the Signature preset
// is the defaults by design, so it must match them exactly).
TEST (NerrinReferenceCases, everyCaseSoundsDifferentFromTheDefaults)
{
    if (reference::updating())
        GTEST_SKIP() << "references are being rewritten";

    reference::expectCasesDifferFromDefaults ("nerrin", reference::namesOf (cases()), { "presetSignature" });
}

// The stored end window holds the tail: with the voice gone, the echo and
// the reverb still sound there, while TONE alone has fallen silent.
TEST (NerrinReferenceCases, endWindowHoldsEchoesAndReverbTail)
{
    if (reference::updating())
        GTEST_SKIP() << "references are being rewritten";

    const auto echo = reference::loadStored ("nerrin", "echoFree");
    const auto verb = reference::loadStored ("nerrin", "verbAlone");
    const auto tone = reference::loadStored ("nerrin", "toneAlone");
    ASSERT_EQ (echo.size(), reference::rates.size() * reference::windowCount * reference::framesPerWindow * 2);
    ASSERT_EQ (verb.size(), echo.size());
    ASSERT_EQ (tone.size(), echo.size());

    for (int r = 0; r < static_cast<int> (reference::rates.size()); ++r)
    {
        const int mid = r * reference::windowCount, end = mid + 1;
        EXPECT_GT (rms (echo, end), 0.003) << r;
        EXPECT_GT (rms (verb, end), 0.003) << r;
        EXPECT_GT (rms (tone, mid), 0.01) << r;
        EXPECT_LT (rms (tone, end), 1.0e-4) << r;
    }
}
