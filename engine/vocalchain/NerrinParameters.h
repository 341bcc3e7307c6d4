#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

// Nerrin's 21 host parameters: IDs, layout and value texts. The IDs are the
// contract with the editor and with every saved project.
namespace NerrinParameters
{
    inline constexpr const char* comp      = "comp";
    inline constexpr const char* drive     = "drive";
    inline constexpr const char* air       = "air";
    inline constexpr const char* width     = "width";
    inline constexpr const char* delay     = "delay";
    inline constexpr const char* delayDiv  = "delayDiv";
    inline constexpr const char* delaySync = "delaySync";
    inline constexpr const char* delayMs   = "delayMs";
    inline constexpr const char* tempo     = "tempo";
    inline constexpr const char* reverb    = "reverb";
    inline constexpr const char* shimmer   = "shimmer";
    inline constexpr const char* lowCut    = "lowCut";
    inline constexpr const char* highCut   = "highCut";
    inline constexpr const char* mix       = "mix";
    inline constexpr const char* unison    = "unison";
    inline constexpr const char* toneOn    = "toneOn";
    inline constexpr const char* spaceOn   = "spaceOn";
    inline constexpr const char* echoOn    = "echoOn";
    inline constexpr const char* verbOn    = "verbOn";
    inline constexpr const char* decay     = "decay";
    inline constexpr const char* output    = "output";

    inline constexpr int count = 21;

    // The "delayDiv" choices: 0.5, 0.75, 1, 1.5 and 2 beats.
    const juce::StringArray& delayDivChoices();

    // Value to text; the maximum length is ignored, as hosts pass arbitrary ones.
    juce::String percentToText (float value, int maximumLength);
    juce::String msToText (float value, int maximumLength);
    juce::String bpmToText (float value, int maximumLength);
    juce::String lowCutToText (float value, int maximumLength);
    juce::String highCutToText (float value, int maximumLength);
    juce::String secondsToText (float value, int maximumLength);
    juce::String decibelsToText (float value, int maximumLength);

    // Text to value, in the parameter's unit; JUCE clamps and snaps the result.
    float textToPercent (const juce::String& text);
    float textToNumber (const juce::String& text);
    float textToHighCut (const juce::String& text);

    std::unique_ptr<juce::AudioParameterFloat> makePercentParameter (const char* id, const juce::String& name,
                                                                     float defaultValue);

    juce::AudioProcessorValueTreeState::ParameterLayout createLayout();
}
