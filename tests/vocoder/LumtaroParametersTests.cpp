/*
 * Checks the processor's twelve parameters: their order, ids, names, ranges, defaults and JUCE
 * classes, how values render as text, how typed text parses back, and how non-finite values from
 * the host are handled. Each test builds its own LumtaroProcessor and reaches the parameters
 * either by host index through getParameters() or by id through the processor's `parameters` tree.
 * Value cases are written in plain units and go through convertTo0to1 or convertFrom0to1, so they
 * take the same normalised path a host uses. The formatting helpers and choice lists declared in
 * LumtaroParameters.h are also checked directly.
 */
#include "engine/vocoder/LumtaroParameters.h"
#include "engine/vocoder/LumtaroProcessor.h"
#include "tests/common/NonFiniteParameterChecks.h"

#include <gtest/gtest.h>

namespace
{
    // Looks a parameter up by id and throws with the id in the message, so a misspelt id ends the
    // test with a readable error instead of a null dereference.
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

    // Identifies a parameter by its JUCE class, which the loop later finds with dynamic_cast.
    enum Kind { choice, toggle, whole, real };
    // Start, end, interval and default are in plain units, and an interval of 0 means continuous.
    // Choices span 0 to count minus 1 in steps of 1: carrier has three entries (0..2) and bands
    // six (0..5), with the bands default of 5 being the "32" entry.
    const struct { const char* id; const char* name; Kind kind; float start, end, interval, defaultValue; } expected[] = {
        { "carrier", "Carrier", choice, 0, 2, 1, 0 },
        { "unison", "Unison", toggle, 0, 1, 1, 0 },
        { "voices", "Unison Voices", whole, 2, 7, 1, 3 },
        { "pwm", "PWM", real, 0.05f, 0.95f, 0, 0.5f },
        { "bands", "Bands", choice, 0, 5, 1, 5 },
        { "clarity", "Clarity", real, 0, 1, 0, 0.6f },
        { "formant", "Formant", real, -12, 12, 0.01f, 0 },
        { "mix", "Mix", real, 0, 1, 0, 1 },
        { "width", "Width", real, 0, 1, 0, 0.7f },
        { "level", "Level", real, -24, 12, 0.1f, 0 },
        { "sustain", "Sustain", toggle, 0, 1, 1, 0 },
        { "carrierSolo", "Carrier Solo", toggle, 0, 1, 1, 0 },
    };

    // A hard assert, because the loop below indexes both lists by position and must not read past
    // the twelve-entry table.
    ASSERT_EQ (params.size(), 12);
    for (int i = 0; i < 12; ++i)
    {
        const auto& e = expected[i];
        // A parameter that is not ranged fails here and stops that iteration before the range is
        // used.
        auto* p = dynamic_cast<juce::RangedAudioParameter*> (params[i]);
        ASSERT_NE (p, nullptr);
        EXPECT_EQ (p->getParameterID(), e.id);
        // 100 characters is longer than any expected name, so getName never truncates here.
        EXPECT_EQ (p->getName (100), e.name) << e.id;
        EXPECT_EQ (p->getVersionHint(), 1) << e.id;
        const auto& range = p->getNormalisableRange();
        EXPECT_FLOAT_EQ (range.start, e.start) << e.id;
        EXPECT_FLOAT_EQ (range.end, e.end) << e.id;
        EXPECT_FLOAT_EQ (range.interval, e.interval) << e.id;
        EXPECT_FLOAT_EQ (range.skew, 1.0f) << e.id;
        // The default is stored normalised and is compared in plain units. For example, voices
        // spans 2..7 with a default of 3, which is stored as 0.2 and converts back to 3.
        EXPECT_FLOAT_EQ (p->convertFrom0to1 (p->getDefaultValue()), e.defaultValue) << e.id;
        // The tree's atomic raw value must already hold the plain default before any block has
        // run.
        EXPECT_FLOAT_EQ (processor.parameters.getRawParameterValue (e.id)->load(), e.defaultValue) << e.id;
        EXPECT_TRUE (p->isAutomatable()) << e.id;
        EXPECT_EQ (p->getLabel(), "") << e.id;
        EXPECT_EQ (p->getCategory(), juce::AudioProcessorParameter::genericParameter) << e.id;
        EXPECT_FALSE (p->isMetaParameter()) << e.id;
        EXPECT_FALSE (p->isOrientationInverted()) << e.id;
        EXPECT_FALSE (range.symmetricSkew) << e.id;
        // Choice, bool and int are separate JUCE classes, so at most one cast succeeds. Anything
        // else counts as a real-valued parameter.
        const Kind kind = dynamic_cast<juce::AudioParameterChoice*> (p) != nullptr ? choice
                        : dynamic_cast<juce::AudioParameterBool*> (p) != nullptr   ? toggle
                        : dynamic_cast<juce::AudioParameterInt*> (p) != nullptr    ? whole
                                                                                   : real;
        EXPECT_EQ (kind, e.kind) << e.id;
    }

    // The order of entries must match the carrier choice values: 0 is Saw and 2 is Square.
    EXPECT_EQ (carrierChoices, juce::StringArray ({ "Saw", "Super Saw", "Square" }));
    EXPECT_EQ (bandChoices, juce::StringArray ({ "4", "8", "12", "16", "20", "32" }));
    // Maps a bands choice index to its band count, e.g. index 5 gives 32, which matches the bands
    // default.
    EXPECT_EQ (bandCounts, (std::array<int, 6> { 4, 8, 12, 16, 20, 32 }));
}

TEST (LumtaroParameters, ValueTexts)
{
    LumtaroProcessor processor;
    // Each case gives a value in plain units and the exact text it must render as.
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
        // Percentages round (JUCE's rounding, a tie to the even neighbour) the
        // product taken in single precision: 0.015 × 100 is 1.5 in a float but
        // 1.4999999 in a double.
        { "mix", 0.999f, "100%" },    { "mix", 0.994f, "99%" },     { "width", 0.125f, "12%" },
        { "clarity", 0.015f, "2%" },  { "pwm", 0.95f, "95%" },
        // Zero below 0.05 either way, one decimal from there on; a plus only above zero.
        { "formant", 0.05f, "+0.1 st" }, { "formant", -0.05f, "-0.1 st" }, { "formant", 0.01f, "0.0 st" },
        { "formant", 11.99f, "+12.0 st" }, { "level", 0.1f, "+0.1 dB" },  { "level", -0.1f, "-0.1 dB" },
        { "level", 3.0f, "+3.0 dB" },
        { "bands", 1.0f, "8" },       { "bands", 4.0f, "20" },       { "voices", 7.0f, "7" },
        { "sustain", 1.0f, "On" },
    };

    for (const auto& c : cases)
    {
        auto& p = parameter (processor, c.id);
        // The value is normalised first, so the formatter sees it after the range's snapping.
        // Formant 3.46 lies on the 0.01 step and renders as "+3.5 st".
        EXPECT_EQ (p.getText (p.convertTo0to1 (c.value), 100), c.text) << c.id << " " << c.value;
    }

    // The formatters on their own, for values the ranges' snapping would hide.
    EXPECT_EQ (formatPercent (0.004f, 0), "0%");
    // 0.025 × 100 gives 2.5, and the expected "2%" matches the tie-to-even rounding described
    // above.
    EXPECT_EQ (formatPercent (0.025f, 0), "2%");
    EXPECT_EQ (formatSignedWithUnit ("dB", -0.05f, 0), "-0.1 dB");
    EXPECT_EQ (formatSignedWithUnit ("st", 0.05f, 0), "+0.1 st");
    // 0.0499 is below the 0.05 threshold, so it prints as zero with no sign.
    EXPECT_EQ (formatSignedWithUnit ("st", 0.0499f, 0), "0.0 st");
    EXPECT_EQ (formatSignedWithUnit ("dB", -0.0499f, 0), "0.0 dB");
    // 3.44 rounds down at one decimal, as a check against rounding in the wrong direction.
    EXPECT_EQ (formatSignedWithUnit ("st", 3.44f, 0), "+3.4 st");
    // A tiny positive value gets neither a plus nor a minus.
    EXPECT_EQ (formatSignedWithUnit ("dB", 1e-30f, 0), "0.0 dB");
}

TEST (LumtaroParameters, TypedTextIsThePlainValueLimitedToTheRange)
{
    LumtaroProcessor processor;
    // Each expected value is the parsed number after clamping to the range and snapping to the
    // interval. For example, mix "60" clamps to 1, level "-40 dB" clamps to -24, formant "3.456"
    // snaps to 3.46 on its 0.01 step, and level "-6.04 dB" snaps to -6.0 on its 0.1 step.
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
        // The tolerance of 1e-4 absorbs the bits lost in the round trip through the normalised
        // 0..1 value.
        EXPECT_NEAR (p.convertFrom0to1 (p.getValueForText (c.text)), c.value, 1e-4f) << c.id << " " << c.text;
        // The host is handed the value on its step, as it would read it back.
        EXPECT_EQ (p.getValueForText (c.text), p.convertTo0to1 (c.value)) << c.id << " " << c.text;
    }
}

TEST (LumtaroParameters, NonFiniteValuesFromTheHostKeepTheLastFiniteValue)
{
    LumtaroProcessor processor;
    // The shared helper receives the whole parameter tree, so it checks every parameter of this
    // processor.
    test_support::expectNonFiniteValuesKeepTheLastFinite (processor.parameters);
}
