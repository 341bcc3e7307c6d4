#include "engine/vocoder/LumtaroParameters.h"
#include "engine/vocoder/LumtaroProcessor.h"
#include "tests/common/NonFiniteParameterChecks.h"

#include <gtest/gtest.h>

namespace
{
    juce::RangedAudioParameter& parameter (LumtaroProcessor& p, const char* id)
    {
        auto* param = p.parameters.getParameter (id);
        if (param == nullptr)
            throw std::runtime_error (std::string ("no parameter ") + id);
        return *param;
    }
}

TEST (LumtaroParameters, TwelveInHostOrderWithNamesRangesAndDefaults)
{
    LumtaroProcessor processor;
    const auto& params = processor.getParameters();

    const struct { const char* id; const char* name; float start, end, interval, defaultValue; } expected[] = {
        { "carrier", "Carrier", 0, 2, 1, 0 },
        { "unison", "Unison", 0, 1, 1, 0 },
        { "voices", "Unison Voices", 2, 7, 1, 3 },
        { "pwm", "PWM", 0.05f, 0.95f, 0, 0.5f },
        { "bands", "Bands", 0, 5, 1, 5 },
        { "clarity", "Clarity", 0, 1, 0, 0.6f },
        { "formant", "Formant", -12, 12, 0.01f, 0 },
        { "mix", "Mix", 0, 1, 0, 1 },
        { "width", "Width", 0, 1, 0, 0.7f },
        { "level", "Level", -24, 12, 0.1f, 0 },
        { "sustain", "Sustain", 0, 1, 1, 0 },
        { "carrierSolo", "Carrier Solo", 0, 1, 1, 0 },
    };

    ASSERT_EQ (params.size(), 12);
    for (int i = 0; i < 12; ++i)
    {
        const auto& e = expected[i];
        auto* p = dynamic_cast<juce::RangedAudioParameter*> (params[i]);
        ASSERT_NE (p, nullptr);
        EXPECT_EQ (p->getParameterID(), e.id);
        EXPECT_EQ (p->getName (100), e.name) << e.id;
        EXPECT_EQ (p->getVersionHint(), 1) << e.id;
        const auto& range = p->getNormalisableRange();
        EXPECT_FLOAT_EQ (range.start, e.start) << e.id;
        EXPECT_FLOAT_EQ (range.end, e.end) << e.id;
        EXPECT_FLOAT_EQ (range.interval, e.interval) << e.id;
        EXPECT_FLOAT_EQ (range.skew, 1.0f) << e.id;
        EXPECT_FLOAT_EQ (p->convertFrom0to1 (p->getDefaultValue()), e.defaultValue) << e.id;
        EXPECT_FLOAT_EQ (processor.parameters.getRawParameterValue (e.id)->load(), e.defaultValue) << e.id;
        EXPECT_TRUE (p->isAutomatable()) << e.id;
        EXPECT_EQ (p->getLabel(), "") << e.id;
    }

    EXPECT_EQ (carrierChoices, juce::StringArray ({ "Saw", "Super Saw", "Square" }));
    EXPECT_EQ (bandChoices, juce::StringArray ({ "4", "8", "12", "16", "20", "32" }));
    EXPECT_EQ (bandCounts, (std::array<int, 6> { 4, 8, 12, 16, 20, 32 }));
}

TEST (LumtaroParameters, ValueTexts)
{
    LumtaroProcessor processor;
    const struct { const char* id; float value; const char* text; } cases[] = {
        { "pwm", 0.5f, "50%" },       { "pwm", 0.05f, "5%" },
        { "clarity", 0.6f, "60%" },   { "mix", 1.0f, "100%" },      { "width", 0.7f, "70%" },
        { "formant", 0.0f, "0.0 st" }, { "formant", 3.46f, "+3.5 st" }, { "formant", -12.0f, "-12.0 st" },
        { "formant", 0.04f, "0.0 st" }, { "formant", -0.04f, "0.0 st" },
        { "level", 0.0f, "0.0 dB" },  { "level", 12.0f, "+12.0 dB" }, { "level", -24.0f, "-24.0 dB" },
        { "level", -6.5f, "-6.5 dB" },
        { "carrier", 0.0f, "Saw" },   { "carrier", 1.0f, "Super Saw" }, { "carrier", 2.0f, "Square" },
        { "bands", 0.0f, "4" },       { "bands", 5.0f, "32" },
        { "voices", 3.0f, "3" },      { "unison", 0.0f, "Off" },     { "carrierSolo", 1.0f, "On" },
    };

    for (const auto& c : cases)
    {
        auto& p = parameter (processor, c.id);
        EXPECT_EQ (p.getText (p.convertTo0to1 (c.value), 100), c.text) << c.id << " " << c.value;
    }

    // The formatters on their own, for values the ranges' snapping would hide.
    EXPECT_EQ (formatPercent (0.004f, 0), "0%");
    EXPECT_EQ (formatSignedWithUnit ("dB", -0.05f, 0), "-0.1 dB");
}

TEST (LumtaroParameters, TypedTextIsThePlainValueLimitedToTheRange)
{
    LumtaroProcessor processor;
    const struct { const char* id; const char* text; float value; } cases[] = {
        { "mix", "0.6", 0.6f },  { "mix", "60", 1.0f },  { "level", "-3", -3.0f },
        { "level", "-40 dB", -24.0f }, { "formant", "+3.5 st", 3.5f }, { "formant", "3.456", 3.46f },
        { "level", "-6.04 dB", -6.0f },
        // A whole number reads the integer part of the number.
        { "voices", "4.9", 4.0f }, { "voices", "6.5 voices", 6.0f }, { "voices", "5e0", 5.0f },
        // A switch reads JUCE's words in any letter case, else any whole number but 0 as on.
        { "unison", "ON", 1.0f }, { "unison", "Yes", 1.0f }, { "unison", "TRUE", 1.0f }, { "unison", "OFF", 0.0f },
        { "unison", "No", 0.0f }, { "unison", "False", 0.0f }, { "unison", "2", 1.0f }, { "unison", "-1", 1.0f },
        { "unison", "1e3", 1.0f }, { "unison", "0", 0.0f }, { "unison", "0.9", 0.0f }, { "unison", "-0.9", 0.0f },
        { "unison", "onward", 0.0f },
    };

    for (const auto& c : cases)
    {
        auto& p = parameter (processor, c.id);
        EXPECT_NEAR (p.convertFrom0to1 (p.getValueForText (c.text)), c.value, 1e-4f) << c.id << " " << c.text;
        // The host is handed the value on its step, as it would read it back.
        EXPECT_EQ (p.getValueForText (c.text), p.convertTo0to1 (c.value)) << c.id << " " << c.text;
    }
}

TEST (LumtaroParameters, NonFiniteValuesFromTheHostKeepTheLastFiniteValue)
{
    LumtaroProcessor processor;
    test_support::expectNonFiniteValuesKeepTheLastFinite (processor.parameters);
}
