#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>

// The twelve host parameters of both vocoder modules: IDs, names, ranges,
// defaults and value texts. The IDs are the contract with the editor and with
// every saved project.
namespace LumtaroParameters
{
    inline constexpr const char* carrier     = "carrier";
    inline constexpr const char* unison      = "unison";
    inline constexpr const char* voices      = "voices";
    inline constexpr const char* pwm         = "pwm";
    inline constexpr const char* bands       = "bands";
    inline constexpr const char* clarity     = "clarity";
    inline constexpr const char* formant     = "formant";
    inline constexpr const char* mix         = "mix";
    inline constexpr const char* width       = "width";
    inline constexpr const char* level       = "level";
    inline constexpr const char* sustain     = "sustain";
    inline constexpr const char* carrierSolo = "carrierSolo";
}

extern const juce::StringArray carrierChoices;
extern const juce::StringArray bandChoices;
inline constexpr std::array<int, 6> bandCounts { 4, 8, 12, 16, 20, 32 };

juce::String formatPercent (float value, int maximumLength);
juce::String formatSignedWithUnit (const juce::String& unit, float value, int maximumLength);

juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();
