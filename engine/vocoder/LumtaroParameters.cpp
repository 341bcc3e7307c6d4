/*
 * Builds the host parameter layout shared by both vocoder variants, along with the functions that
 * turn values into display text. Float, integer and toggle parameters are wrapped in TextEntry, so
 * typed text goes through TypedText; the two choice parameters stay plain AudioParameterChoice.
 * Percentages print rounded to whole percent, and signed values print with one decimal and a unit.
 */
#include "engine/vocoder/LumtaroParameters.h"

#include "engine/vocoder/TypedText.h"

#include <cmath>
#include <memory>

const juce::StringArray carrierChoices { "Saw", "Super Saw", "Square" };
// The order must match bandCounts in the header, because the processor reads bandCounts at the
// choice index; the default index 5 selects "32".
const juce::StringArray bandChoices { "4", "8", "12", "16", "20", "32" };

juce::String formatPercent (float value, int)
{
    // For example, 0.7 prints as "70%".
    return juce::String (juce::roundToInt (value * 100.0f)) + "%";
}

juce::String formatSignedWithUnit (const juce::String& unit, float value, int)
{
    // Values that would print as "+0.0" or "-0.0" read as a plain zero.
    if (std::abs (value) < 0.05f)
        return "0.0 " + unit;

    // Positive values get an explicit "+" and negative ones keep their own "-": 2.5 prints "+2.5
    // dB", -12 prints "-12.0 st", and 0.04 has already returned "0.0 dB".
    return (value > 0.0f ? "+" : "") + juce::String (value, 1) + " " + unit;
}

juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout()
{
    using namespace juce;
    namespace id = LumtaroParameters;

    const auto percent = AudioParameterFloatAttributes().withStringFromValueFunction (formatPercent);
    // Each call makes its own attributes, capturing the unit text by value for the formatter.
    const auto withUnit = [] (const char* unit)
    {
        return AudioParameterFloatAttributes().withStringFromValueFunction (
            [u = String (unit)] (float v, int length) { return formatSignedWithUnit (u, v, length); });
    };

    // Typed text reads as JUCE reads it, without the faults of its number reading.
    const auto number = [] (const char* parameterId, const char* name, NormalisableRange<float> range, float defaultValue,
                            const AudioParameterFloatAttributes& attributes)
    {
        return std::make_unique<TextEntry<AudioParameterFloat>> (TypedText::number, ParameterID { parameterId, 1 }, name,
                                                                 range, defaultValue, attributes);
    };
    const auto toggle = [] (const char* parameterId, const char* name)
    {
        return std::make_unique<TextEntry<AudioParameterBool>> (TypedText::flag, ParameterID { parameterId, 1 }, name, false);
    };

    AudioProcessorValueTreeState::ParameterLayout layout;
    layout.add (std::make_unique<AudioParameterChoice> (ParameterID { id::carrier, 1 }, "Carrier", carrierChoices, 0));
    layout.add (toggle (id::unison, "Unison"));
    // Two to seven unison pairs, default three; the processor applies this only while Unison is
    // on.
    layout.add (std::make_unique<TextEntry<AudioParameterInt>> (TypedText::integer, ParameterID { id::voices, 1 },
                                                                "Unison Voices", 2, 7, 3));
    // This range matches the clamp the processor puts on the carrier's pulse width.
    layout.add (number (id::pwm, "PWM", NormalisableRange<float> (0.05f, 0.95f, 0.0f, 1.0f), 0.5f, percent));
    layout.add (std::make_unique<AudioParameterChoice> (ParameterID { id::bands, 1 }, "Bands", bandChoices, 5));
    layout.add (number (id::clarity, "Clarity", NormalisableRange<float> (0.0f, 1.0f, 0.0f, 1.0f), 0.6f, percent));
    // Formant snaps to steps of 0.01 semitone.
    layout.add (number (id::formant, "Formant", NormalisableRange<float> (-12.0f, 12.0f, 0.01f, 1.0f), 0.0f, withUnit ("st")));
    layout.add (number (id::mix, "Mix", NormalisableRange<float> (0.0f, 1.0f, 0.0f, 1.0f), 1.0f, percent));
    layout.add (number (id::width, "Width", NormalisableRange<float> (0.0f, 1.0f, 0.0f, 1.0f), 0.7f, percent));
    // Level runs from -24 to +12 dB in 0.1 dB steps; the processor converts it to a gain before
    // the limiter.
    layout.add (number (id::level, "Level", NormalisableRange<float> (-24.0f, 12.0f, 0.1f, 1.0f), 0.0f, withUnit ("dB")));
    layout.add (toggle (id::sustain, "Sustain"));
    layout.add (toggle (id::carrierSolo, "Carrier Solo"));
    return layout;
}
