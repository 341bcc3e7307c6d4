#include "engine/vocoder/LumtaroParameters.h"

#include <cmath>
#include <memory>

const juce::StringArray carrierChoices { "Saw", "Super Saw", "Square" };
const juce::StringArray bandChoices { "4", "8", "12", "16", "20", "32" };

juce::String formatPercent (float value, int)
{
    return juce::String (juce::roundToInt (value * 100.0f)) + "%";
}

juce::String formatSignedWithUnit (const juce::String& unit, float value, int)
{
    // Values that would print as "+0.0" or "-0.0" read as a plain zero.
    if (std::abs (value) < 0.05f)
        return "0.0 " + unit;

    return (value > 0.0f ? "+" : "") + juce::String (value, 1) + " " + unit;
}

juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout()
{
    using namespace juce;
    namespace id = LumtaroParameters;

    const auto percent = AudioParameterFloatAttributes().withStringFromValueFunction (formatPercent);
    const auto withUnit = [] (const char* unit)
    {
        return AudioParameterFloatAttributes().withStringFromValueFunction (
            [u = String (unit)] (float v, int length) { return formatSignedWithUnit (u, v, length); });
    };

    AudioProcessorValueTreeState::ParameterLayout layout;
    layout.add (std::make_unique<AudioParameterChoice> (ParameterID { id::carrier, 1 }, "Carrier", carrierChoices, 0));
    layout.add (std::make_unique<AudioParameterBool> (ParameterID { id::unison, 1 }, "Unison", false));
    layout.add (std::make_unique<AudioParameterInt> (ParameterID { id::voices, 1 }, "Unison Voices", 2, 7, 3));
    layout.add (std::make_unique<AudioParameterFloat> (ParameterID { id::pwm, 1 }, "PWM",
                                                       NormalisableRange<float> (0.05f, 0.95f, 0.0f, 1.0f), 0.5f, percent));
    layout.add (std::make_unique<AudioParameterChoice> (ParameterID { id::bands, 1 }, "Bands", bandChoices, 5));
    layout.add (std::make_unique<AudioParameterFloat> (ParameterID { id::clarity, 1 }, "Clarity",
                                                       NormalisableRange<float> (0.0f, 1.0f, 0.0f, 1.0f), 0.6f, percent));
    layout.add (std::make_unique<AudioParameterFloat> (ParameterID { id::formant, 1 }, "Formant",
                                                       NormalisableRange<float> (-12.0f, 12.0f, 0.01f, 1.0f), 0.0f, withUnit ("st")));
    layout.add (std::make_unique<AudioParameterFloat> (ParameterID { id::mix, 1 }, "Mix",
                                                       NormalisableRange<float> (0.0f, 1.0f, 0.0f, 1.0f), 1.0f, percent));
    layout.add (std::make_unique<AudioParameterFloat> (ParameterID { id::width, 1 }, "Width",
                                                       NormalisableRange<float> (0.0f, 1.0f, 0.0f, 1.0f), 0.7f, percent));
    layout.add (std::make_unique<AudioParameterFloat> (ParameterID { id::level, 1 }, "Level",
                                                       NormalisableRange<float> (-24.0f, 12.0f, 0.1f, 1.0f), 0.0f, withUnit ("dB")));
    layout.add (std::make_unique<AudioParameterBool> (ParameterID { id::sustain, 1 }, "Sustain", false));
    layout.add (std::make_unique<AudioParameterBool> (ParameterID { id::carrierSolo, 1 }, "Carrier Solo", false));
    return layout;
}
