/*
 * Builds Nerrin's host parameter layout and the functions that turn values into display text and
 * typed text back into values. createLayout takes every default from a default-constructed
 * ChainParameters, so the layout and the struct cannot disagree. Percent parameters run linearly
 * over 0..1 and read as 0..100 %; other numbers keep their own unit on a skewed range. Each float
 * parameter is a TextEntry that receives the same text-to-value function it also registers as its
 * value-from-string function, and switches parse typed text through TypedText::flag.
 */
#include "engine/vocalchain/NerrinParameters.h"

#include "engine/vocalchain/ChainParameters.h"
#include "engine/vocoder/TypedText.h"

namespace NerrinParameters
{
    const juce::StringArray& delayDivChoices()
    {
        // The order is the index stored by the "delayDiv" choice parameter and
        // ChainParameters::delayDiv, so 0 is "1/8" and 4 is "1/2"; reordering would change the
        // time of every saved project.
        static const juce::StringArray choices { "1/8", "1/8 dotted", "1/4", "1/4 dotted", "1/2" };
        return choices;
    }

    juce::String percentToText (float value, int)
    {
        // Rounds to a whole percent: 0.553 becomes 55.3, shown as "55 %".
        return juce::String (juce::roundToInt (value * 100.0f)) + " %";
    }

    juce::String msToText (float value, int)
    {
        return juce::String (juce::roundToInt (value)) + " ms";
    }

    juce::String bpmToText (float value, int)
    {
        return juce::String (juce::roundToInt (value)) + " BPM";
    }

    juce::String lowCutToText (float value, int)
    {
        // Uses the same threshold as the engine's bypass, so 21 Hz and below reads "Off" while
        // 21.4 reads "21 Hz".
        if (! ChainParameters::lowCutIsOn (value))
            return "Off";
        return juce::String (juce::roundToInt (value)) + " Hz";
    }

    juce::String highCutToText (float value, int)
    {
        // One decimal in kilohertz: 19499 reads "19.5 kHz", while 19500 and above read "Off".
        if (! ChainParameters::highCutIsOn (value))
            return "Off";
        return juce::String (value / 1000.0f, 1) + " kHz";
    }

    juce::String secondsToText (float value, int)
    {
        return juce::String (value, 1) + " s";
    }

    juce::String decibelsToText (float value, int)
    {
        return juce::String (value, 1) + " dB";
    }

    // Typed text is always a percentage, so "0.5" means half a percent.
    float textToPercent (const juce::String& text)
    {
        // "55" becomes 0.55 on the parameter's 0..1 range.
        return TypedText::number (text) / 100.0f;
    }

    float textToNumber (const juce::String& text)
    {
        // No unit conversion; the value is already in the parameter's own unit.
        return TypedText::number (text);
    }

    // In double, so that a finite number typed in kilohertz stays finite.
    float textToHighCut (const juce::String& text)
    {
        // Any "k" multiplies by 1000, so "12.5k" gives 12500 and "12500" gives the same.
        return NumberText::toFloat (static_cast<double> (TypedText::number (text))
                                    * (text.containsIgnoreCase ("k") ? 1000.0 : 1.0));
    }

    std::unique_ptr<juce::AudioParameterFloat> makePercentParameter (const char* id, const juce::String& name,
                                                                     float defaultValue)
    {
        // Range 0..1 with interval 0 (continuous) and skew 1 (linear).
        return std::make_unique<TextEntry<juce::AudioParameterFloat>> (
            textToPercent, juce::ParameterID { id, 1 }, name, juce::NormalisableRange<float> (0.0f, 1.0f, 0.0f, 1.0f), defaultValue,
            juce::AudioParameterFloatAttributes().withStringFromValueFunction (percentToText)
                                                 .withValueFromStringFunction (textToPercent));
    }

    juce::AudioProcessorValueTreeState::ParameterLayout createLayout()
    {
        using namespace juce;
        const ChainParameters d;

        // Each NormalisableRange below is start, end, interval, skew; a skew below 1 gives the low
        // end more travel.
        const auto number = [] (const char* id, const char* name, NormalisableRange<float> range, float defaultValue,
                                String (*toText) (float, int), float (*fromText) (const String&))
        {
            return std::make_unique<TextEntry<AudioParameterFloat>> (
                fromText, ParameterID { id, 1 }, name, range, defaultValue,
                AudioParameterFloatAttributes().withStringFromValueFunction (toText).withValueFromStringFunction (fromText));
        };
        const auto toggle = [] (const char* id, const char* name, bool defaultValue)
        {
            return std::make_unique<TextEntry<AudioParameterBool>> (TypedText::flag, ParameterID { id, 1 }, name, defaultValue);
        };

        AudioProcessorValueTreeState::ParameterLayout layout;
        layout.add (makePercentParameter (comp, "Comp", d.comp));
        layout.add (makePercentParameter (drive, "Drive", d.drive));
        layout.add (makePercentParameter (air, "Air", d.air));
        layout.add (makePercentParameter (width, "Width", d.width));
        layout.add (makePercentParameter (delay, "Delay", d.delay));
        // The choice's default is an index into delayDivChoices: 1 is "1/8 dotted".
        layout.add (std::make_unique<AudioParameterChoice> (ParameterID { delayDiv, 1 }, "Delay Time",
                                                            delayDivChoices(), d.delayDiv));
        layout.add (toggle (delaySync, "Delay Sync", d.delaySync));
        layout.add (number (delayMs, "Delay Free Time", { 20.0f, 1500.0f, 1.0f, 0.5f }, d.delayMs, msToText, textToNumber));
        layout.add (number (tempo, "Tempo (no host)", { 40.0f, 240.0f, 1.0f, 1.0f }, d.tempo, bpmToText, textToNumber));
        layout.add (makePercentParameter (reverb, "Reverb", d.reverb));
        layout.add (makePercentParameter (shimmer, "Shimmer", d.shimmer));
        // The default of 20 Hz lies below the on-threshold, so the low cut starts off.
        layout.add (number (lowCut, "Low Cut", { 20.0f, 500.0f, 1.0f, 0.4f }, d.lowCut, lowCutToText, textToNumber));
        // The default of 20000 Hz lies above 19500, so the high cut also starts off; steps are 10
        // Hz.
        layout.add (number (highCut, "High Cut", { 2000.0f, 20000.0f, 10.0f, 0.4f }, d.highCut, highCutToText, textToHighCut));
        layout.add (makePercentParameter (mix, "Mix", d.mix));
        layout.add (toggle (unison, "Unison", d.unison));
        layout.add (toggle (toneOn, "Tone On", d.toneOn));
        layout.add (toggle (spaceOn, "Space On", d.spaceOn));
        layout.add (toggle (echoOn, "Echo On", d.echoOn));
        layout.add (toggle (verbOn, "Verb On", d.verbOn));
        layout.add (number (decay, "Decay", { 0.5f, 6.0f, 0.01f, 0.6f }, d.decay, secondsToText, textToNumber));
        layout.add (number (output, "Output", { -12.0f, 12.0f, 0.1f, 1.0f }, d.output, decibelsToText, textToNumber));
        return layout;
    }
}
