/*
 * Gives the kit tests a TestProcessor whose ParameterHost, named "KitTest", holds three float
 * parameters. Two of them have custom value text, and the third is a skewed low cut.
 */
#include "KitTestSupport.h"

namespace testutil
{
namespace
{
    juce::AudioProcessorValueTreeState::ParameterLayout makeLayout()
    {
        juce::AudioProcessorValueTreeState::ParameterLayout layout;

        // Shows the 0–1 value as a whole percentage, so 0.5 reads "50%" and 0.004 reads "0%".
        layout.add (std::make_unique<juce::AudioParameterFloat> (
            juce::ParameterID { "clarity", 1 }, "Clarity", juce::NormalisableRange<float> (0.0f, 1.0f), 0.5f,
            juce::AudioParameterFloatAttributes().withStringFromValueFunction (
                [] (float v, int) { return juce::String (juce::roundToInt (v * 100.0f)) + "%"; })));

        // Positive values get an explicit plus sign and one decimal, so 3 reads "+3.0 st"; zero
        // gets no sign, and negative values keep their own minus.
        layout.add (std::make_unique<juce::AudioParameterFloat> (
            juce::ParameterID { "formant", 1 }, "Formant", juce::NormalisableRange<float> (-12.0f, 12.0f), 0.0f,
            juce::AudioParameterFloatAttributes().withStringFromValueFunction (
                [] (float v, int) { return (v > 0.0f ? "+" : "") + juce::String (v, 1) + " st"; })));

        // A bipolar control over a range without a zero in it.
        layout.add (std::make_unique<juce::AudioParameterFloat> (
            juce::ParameterID { "lowCut", 1 }, "Low cut", juce::NormalisableRange<float> (20.0f, 500.0f, 0.0f, 0.5f), 20.0f));

        return layout;
    }
}

// makeLayout runs in the initialiser list, so the parameters exist before the empty body runs.
TestProcessor::TestProcessor()
    : ParameterHost (makeLayout(), "KitTest")
{
}
}
