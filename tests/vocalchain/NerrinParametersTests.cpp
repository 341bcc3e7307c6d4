/*
 * Checks Nerrin's host-facing parameters: their order, names, ranges, kinds and defaults. It also
 * covers the NerrinParameters text functions on their own and as each parameter applies them, and
 * what loading a factory preset changes and announces. Defaults are compared with a default-built
 * ChainParameters and with the first factory preset, both read by field name through fieldsOf.
 * Non-finite host values go to a shared check on the parameter state.
 */
#include "NerrinTestSupport.h"

#include "engine/vocalchain/FactoryPresets.h"
#include "engine/vocalchain/NerrinParameters.h"
#include "tests/common/NonFiniteParameterChecks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

using namespace nerrin_test;
namespace np = NerrinParameters;

// Index i of the processor's list must match row i of expected, so adding or moving a parameter
// means editing this table in the same place.
TEST (NerrinParameters, TwentyOneInHostOrderWithNamesRangesAndDefaults)
{
    NerrinProcessor processor;
    const auto& params = processor.getParameters();

    // The columns mirror NormalisableRange. Interval 1 on a 0..1 range marks the switches, and
    // 0..4 with interval 1 is the note choice.
    const struct { const char* id; const char* name; float start, end, interval, skew; } expected[] = {
        { "comp", "Comp", 0, 1, 0, 1 },
        { "drive", "Drive", 0, 1, 0, 1 },
        { "air", "Air", 0, 1, 0, 1 },
        { "width", "Width", 0, 1, 0, 1 },
        { "delay", "Delay", 0, 1, 0, 1 },
        { "delayDiv", "Delay Time", 0, 4, 1, 1 },
        { "delaySync", "Delay Sync", 0, 1, 1, 1 },
        { "delayMs", "Delay Free Time", 20, 1500, 1, 0.5f },
        { "tempo", "Tempo (no host)", 40, 240, 1, 1 },
        { "reverb", "Reverb", 0, 1, 0, 1 },
        { "shimmer", "Shimmer", 0, 1, 0, 1 },
        { "lowCut", "Low Cut", 20, 500, 1, 0.4f },
        { "highCut", "High Cut", 2000, 20000, 10, 0.4f },
        { "mix", "Mix", 0, 1, 0, 1 },
        { "unison", "Unison", 0, 1, 1, 1 },
        { "toneOn", "Tone On", 0, 1, 1, 1 },
        { "spaceOn", "Space On", 0, 1, 1, 1 },
        { "echoOn", "Echo On", 0, 1, 1, 1 },
        { "verbOn", "Verb On", 0, 1, 1, 1 },
        { "decay", "Decay", 0.5f, 6, 0.01f, 0.6f },
        { "output", "Output", -12, 12, 0.1f, 1 },
    };

    // fieldsOf maps field names to values, so the code default and the Signature preset can both
    // be looked up by parameter ID.
    const auto defaults = fieldsOf (ChainParameters {});
    const auto signature = fieldsOf (factoryPresets[0].values);
    EXPECT_STREQ (factoryPresets[0].name, "Signature");

    // Stops on a count mismatch, since the loop indexes expected and params by the same i.
    ASSERT_EQ (params.size(), np::count);
    for (int i = 0; i < np::count; ++i)
    {
        const auto& e = expected[i];
        // Each parameter must be ranged, or the range checks below could not run.
        auto* p = dynamic_cast<juce::RangedAudioParameter*> (params[i]);
        ASSERT_NE (p, nullptr);
        EXPECT_EQ (p->getParameterID(), e.id);
        EXPECT_EQ (p->getName (100), e.name) << e.id;
        EXPECT_EQ (p->getVersionHint(), 1) << e.id;
        EXPECT_TRUE (p->isAutomatable()) << e.id;
        EXPECT_EQ (p->getLabel(), "") << e.id;
        EXPECT_EQ (p->getCategory(), juce::AudioProcessorParameter::genericParameter) << e.id;
        EXPECT_FALSE (p->isMetaParameter()) << e.id;
        const auto& range = p->getNormalisableRange();
        EXPECT_FLOAT_EQ (range.start, e.start) << e.id;
        EXPECT_FLOAT_EQ (range.end, e.end) << e.id;
        EXPECT_FLOAT_EQ (range.interval, e.interval) << e.id;
        EXPECT_FLOAT_EQ (range.skew, e.skew) << e.id;
        EXPECT_FALSE (range.symmetricSkew) << e.id;

        // Skewed ranges round-trip through the normalised form in single precision.
        const float defaultValue = p->convertFrom0to1 (p->getDefaultValue());
        // Each ID must appear exactly once among the fields, or the at() calls below would throw.
        ASSERT_EQ (defaults.count (e.id), 1u) << e.id;
        // The tolerance scales with the range end. It is 1e-6 for the 0..1 rows and 0.02 for
        // highCut, whose end is 20000.
        const float tolerance = 1e-6f * std::max (1.0f, std::abs (e.end));
        EXPECT_NEAR (defaultValue, defaults.at (e.id), tolerance) << e.id;
        EXPECT_NEAR (defaultValue, signature.at (e.id), tolerance) << e.id;
        // The live value after construction must also start at the default, not only the declared
        // default.
        EXPECT_NEAR (rawValue (processor, e.id), defaults.at (e.id), tolerance) << e.id;
    }

    // The kinds: a choice for the note value, bools for the six switches.
    auto* choice = dynamic_cast<juce::AudioParameterChoice*> (&parameter (processor, "delayDiv"));
    ASSERT_NE (choice, nullptr);
    EXPECT_EQ (choice->choices, juce::StringArray ({ "1/8", "1/8 dotted", "1/4", "1/4 dotted", "1/2" }));
    // Index 1 is the second choice, 1/8 dotted.
    EXPECT_EQ (choice->getIndex(), 1);
    // The six switches must really be bools. Their stepped 0..1 ranges above do not prove that on
    // their own.
    for (const auto* id : { "delaySync", "unison", "toneOn", "spaceOn", "echoOn", "verbOn" })
        EXPECT_NE (dynamic_cast<juce::AudioParameterBool*> (&parameter (processor, id)), nullptr) << id;
}

TEST (NerrinParameters, ValueToTextFunctions)
{
    using ToText = juce::String (*) (float, int);
    // Ties go to the even neighbour across the functions: 12.5 gives 12, 2.5 gives 2 and 40.5 BPM
    // gives 40. A plain round-up shows in 20.6 ms giving 21.
    const struct { ToText f; const char* what; float value; const char* text; } cases[] = {
        { np::percentToText, "percent", 0.55f, "55 %" },
        { np::percentToText, "percent", 0.0f, "0 %" },
        { np::percentToText, "percent", 1.0f, "100 %" },
        { np::percentToText, "percent", 0.004f, "0 %" },
        // Rounded, not cut; JUCE's rounding takes a tie to the even neighbour,
        // and the product is a float's (0.015 × 100 is 1.5 there, 1.4999999 in a double).
        { np::percentToText, "percent", 0.999f, "100 %" },
        { np::percentToText, "percent", 0.994f, "99 %" },
        { np::percentToText, "percent", 0.125f, "12 %" },
        { np::percentToText, "percent", 0.015f, "2 %" },
        { np::percentToText, "percent", 0.025f, "2 %" },
        { np::msToText, "ms", 350.0f, "350 ms" },
        { np::msToText, "ms", 20.4f, "20 ms" },
        { np::msToText, "ms", 20.6f, "21 ms" },
        { np::msToText, "ms", 1500.0f, "1500 ms" },
        { np::bpmToText, "bpm", 100.0f, "100 BPM" },
        { np::bpmToText, "bpm", 127.6f, "128 BPM" },
        { np::bpmToText, "bpm", 127.4f, "127 BPM" },
        { np::bpmToText, "bpm", 40.5f, "40 BPM" },
        // "Off" up to 21 Hz and not beyond, then the rounded frequency.
        { np::lowCutToText, "lowCut", 20.0f, "Off" },
        { np::lowCutToText, "lowCut", 21.0f, "Off" },
        { np::lowCutToText, "lowCut", 21.2f, "21 Hz" },
        { np::lowCutToText, "lowCut", 22.0f, "22 Hz" },
        { np::lowCutToText, "lowCut", 22.6f, "23 Hz" },
        { np::lowCutToText, "lowCut", 500.0f, "500 Hz" },
        // "Off" from 19.5 kHz up, and not below; kilohertz divided as floats.
        { np::highCutToText, "highCut", 19500.0f, "Off" },
        { np::highCutToText, "highCut", 20000.0f, "Off" },
        { np::highCutToText, "highCut", 19499.0f, "19.5 kHz" },
        { np::highCutToText, "highCut", 19490.0f, "19.5 kHz" },
        { np::highCutToText, "highCut", 19440.0f, "19.4 kHz" },
        { np::highCutToText, "highCut", 2000.0f, "2.0 kHz" },
        { np::highCutToText, "highCut", 2150.0f, "2.2 kHz" },
        { np::highCutToText, "highCut", 2350.0f, "2.3 kHz" },
        { np::secondsToText, "seconds", 2.8f, "2.8 s" },
        { np::secondsToText, "seconds", 0.5f, "0.5 s" },
        { np::secondsToText, "seconds", 6.0f, "6.0 s" },
        { np::secondsToText, "seconds", 1.45f, "1.5 s" },
        { np::decibelsToText, "decibels", -3.5f, "-3.5 dB" },
        { np::decibelsToText, "decibels", 12.0f, "12.0 dB" },
        { np::decibelsToText, "decibels", 0.0f, "0.0 dB" },
        { np::decibelsToText, "decibels", 0.1f, "0.1 dB" },
        { np::decibelsToText, "decibels", -12.0f, "-12.0 dB" },
    };

    // Every row passes 0 as the host's maximum length.
    for (const auto& c : cases)
        EXPECT_EQ (c.f (c.value, 0), c.text) << c.what << " " << c.value;

    // The maximum length a host passes changes nothing.
    EXPECT_EQ (np::highCutToText (2000.0f, 2), "2.0 kHz");
}

TEST (NerrinParameters, TextToValueFunctions)
{
    using FromText = float (*) (const juce::String&);
    // No clamping happens at this level, so -20 % stays -0.2. Text with no number reads as 0, and
    // 1e2 is parsed as 100. For highCut, a k anywhere in the text, in either case, multiplies by
    // 1000, as 12 Hz, as k shows.
    const struct { FromText f; const char* what; const char* text; float value; } cases[] = {
        { np::textToPercent, "percent", "55", 0.55f },
        { np::textToPercent, "percent", "55 %", 0.55f },
        { np::textToPercent, "percent", "0.5", 0.005f },
        { np::textToPercent, "percent", "loud", 0.0f },
        { np::textToPercent, "percent", "-20 %", -0.2f },
        { np::textToPercent, "percent", "1e2", 1.0f },
        { np::textToNumber, "number", "350 ms", 350.0f },
        { np::textToNumber, "number", "-3.5 dB", -3.5f },
        { np::textToNumber, "number", "Off", 0.0f },
        { np::textToHighCut, "highCut", "2.5 kHz", 2500.0f },
        { np::textToHighCut, "highCut", "2.5K", 2500.0f },
        { np::textToHighCut, "highCut", "2500", 2500.0f },
        { np::textToHighCut, "highCut", "2.5", 2.5f },
        { np::textToHighCut, "highCut", "Off", 0.0f },
        { np::textToHighCut, "highCut", "2.5 KHZ", 2500.0f },
        { np::textToHighCut, "highCut", "12 Hz, as k", 12000.0f },
        { np::textToHighCut, "highCut", "12 Hz", 12.0f },
        // Finite in kilohertz, beyond a float in hertz.
        { np::textToHighCut, "highCut", "1e36k", std::numeric_limits<float>::max() },
        { np::textToHighCut, "highCut", "-1e36 kHz", -std::numeric_limits<float>::max() },
    };

    // The tolerance is absolute, so large results such as 12000 or the float maximum have to come
    // out exact.
    for (const auto& c : cases)
        EXPECT_NEAR (c.f (c.text), c.value, 1e-6f) << c.what << " " << c.text;
}

// Goes through each parameter's getText and getValueForText, so range clamping, interval snapping
// and choice names apply on top of the functions.
TEST (NerrinParameters, HostTextsGoThroughTheParametersRangesAndFunctions)
{
    NerrinProcessor processor;

    const struct { const char* id; float value; const char* text; } toText[] = {
        { "comp", 0.55f, "55 %" },    { "mix", 1.0f, "100 %" },       { "delayDiv", 1.0f, "1/8 dotted" },
        { "delayDiv", 4.0f, "1/2" },  { "delaySync", 1.0f, "On" },    { "unison", 0.0f, "Off" },
        { "delayMs", 350.0f, "350 ms" }, { "tempo", 100.0f, "100 BPM" }, { "lowCut", 20.0f, "Off" },
        { "lowCut", 22.0f, "22 Hz" }, { "highCut", 20000.0f, "Off" }, { "highCut", 2000.0f, "2.0 kHz" },
        { "decay", 2.8f, "2.8 s" },   { "output", 0.0f, "0.0 dB" },   { "output", -12.0f, "-12.0 dB" },
        { "output", 12.0f, "12.0 dB" },
    };
    for (const auto& c : toText)
    {
        auto& p = parameter (processor, c.id);
        // getText takes a normalised value, as a host would send it, so the plain value is
        // converted first.
        EXPECT_EQ (p.getText (p.convertTo0to1 (c.value), 100), c.text) << c.id << " " << c.value;
    }

    // Typed values are clamped to the range and snapped to the interval.
    const struct { const char* id; const char* text; float value; } fromText[] = {
        { "comp", "55", 0.55f },         { "comp", "250", 1.0f },        { "lowCut", "Off", 20.0f },
        { "highCut", "Off", 2000.0f },   { "highCut", "2.5", 2000.0f },  { "highCut", "2.5 kHz", 2500.0f },
        { "highCut", "12.34k", 12340.0f }, { "output", "-3.5 dB", -3.5f }, { "output", "-40", -12.0f },
        { "decay", "9 s", 6.0f },        { "delayMs", "350.4", 350.0f }, { "tempo", "128 BPM", 128.0f },
        { "highCut", "1e36k", 20000.0f }, { "highCut", "-1e36k", 2000.0f },
    };
    // For example, highCut "2.5" reads as 2.5 Hz and clamps up to 2000. "Off" reads as 0, which
    // lands lowCut on 20 and highCut on 2000. "350.4" ms snaps to its step of 1 at 350.
    for (const auto& c : fromText)
    {
        auto& p = parameter (processor, c.id);
        // The 1e-3 tolerance absorbs the trip through the normalised form and back.
        EXPECT_NEAR (p.convertFrom0to1 (p.getValueForText (c.text)), c.value, 1e-3f) << c.id << " " << c.text;
        // The host is handed the value on its step, as it would read it back.
        EXPECT_EQ (p.getValueForText (c.text), p.convertTo0to1 (c.value)) << c.id << " " << c.text;
    }
}

// Preset 2 must change exactly its ten sound fields and leave the eleven user fields, which make
// up the rest of the 21, as set.
TEST (NerrinParameters, PresetAppliesExactlyItsTenFields)
{
    NerrinProcessor processor;

    // The user's own settings of the fields a preset leaves alone.
    const std::map<std::string, float> userSettings = {
        { "delaySync", 0.0f }, { "delayMs", 800.0f }, { "tempo", 140.0f }, { "lowCut", 120.0f },
        { "highCut", 9000.0f }, { "mix", 0.4f }, { "unison", 1.0f }, { "toneOn", 0.0f },
        { "spaceOn", 0.0f }, { "echoOn", 0.0f }, { "verbOn", 0.0f },
    };
    // Set before the listener is attached, so these changes are not counted.
    for (const auto& [id, value] : userSettings)
        setParameter (processor, id.c_str(), value);

    // The host hears of the ten one by one, in the preset's field order, and of no gesture around them.
    struct Heard final : juce::AudioProcessorListener
    {
        std::vector<int> changed;
        int gestures = 0;
        // Indices are kept in arrival order, so both which notifications arrive and their order
        // are checked.
        void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override { changed.push_back (index); }
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
        // Begins and ends both add to gestures, which must stay at zero.
        void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int) override { ++gestures; }
        void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int) override { ++gestures; }
    } heard;
    // The listener is attached only around this one load, so the loads in the loop below go
    // unheard.
    processor.addListener (&heard);
    processor.loadPreset (2);
    processor.removeListener (&heard);
    std::vector<int> expectedOrder;
    // The ten preset fields, in the order the preset applies them.
    for (const auto* id : { "comp", "drive", "air", "width", "delay", "delayDiv", "reverb", "decay", "output", "shimmer" })
        expectedOrder.push_back (parameter (processor, id).getParameterIndex());
    EXPECT_EQ (heard.changed, expectedOrder);
    EXPECT_EQ (heard.gestures, 0);

    const auto stadium = fieldsOf (factoryPresets[2].values);
    EXPECT_STREQ (factoryPresets[2].name, "Stadium");
    // Checks every parameter: the user fields against userSettings, the rest against the Stadium
    // row, whose at() throws if a field is not there.
    for (const auto& [id, value] : rawValues (processor))
    {
        if (userSettings.count (id) != 0)
            EXPECT_NEAR (value, userSettings.at (id), 1e-4f) << id;
        else
            EXPECT_NEAR (value, stadium.at (id), 1e-4f) << id;
    }
    // The choice must also report the 1/4 name, not only hold a number.
    EXPECT_EQ (dynamic_cast<juce::AudioParameterChoice&> (parameter (processor, "delayDiv")).getCurrentChoiceName(), "1/4");

    // Loads each preset over the one before it, so each must set its ten fields whatever came
    // before.
    for (size_t k = 0; k < factoryPresets.size(); ++k)
    {
        processor.loadPreset (static_cast<int> (k));
        const auto row = fieldsOf (factoryPresets[k].values);
        for (const auto* id : { "comp", "drive", "air", "width", "delay", "delayDiv", "reverb", "decay", "output", "shimmer" })
            EXPECT_NEAR (rawValue (processor, id), row.at (id), 1e-4f) << factoryPresets[k].name << " " << id;
    }
}

TEST (NerrinParameters, PresetIndexOutsideTheTableChangesNothing)
{
    NerrinProcessor processor;
    setParameter (processor, "comp", 0.9f);
    const auto before = rawValues (processor);

    ChangeCounter counter;
    processor.addListener (&counter);
    // Covers an index below the table, one just past the end the test treats as outside it, and a
    // far index. None may set a value or notify.
    for (const int index : { -1, 4, 1000 })
        processor.loadPreset (index);
    processor.removeListener (&counter);

    // Zero counted parameter changes means the host heard nothing from any of the three loads.
    EXPECT_EQ (counter.parameterChanges, 0);
    EXPECT_EQ (rawValues (processor), before);
}

TEST (NerrinParameters, NonFiniteValuesFromTheHostKeepTheLastFiniteValue)
{
    NerrinProcessor processor;
    // The shared check works on the parameter state directly, not through the processor.
    test_support::expectNonFiniteValuesKeepTheLastFinite (processor.parameters);
}
