#include "engine/vocoder/LumtaroProcessor.h"

// Both vocoder modules compile this file; the build configuration decides which
// variant of the one processor class the host gets.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new LumtaroProcessor (JucePlugin_IsSynth ? LumtaroProcessor::Variant::instrument
                                                    : LumtaroProcessor::Variant::effect);
}
