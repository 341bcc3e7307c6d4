#include "engine/vocoder/LumtaroProcessor.h"
#include "ui/kit/BuildDate.h"

// Both vocoder modules compile this file; the build configuration decides which
// variant of the one processor class the host gets.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    BuildDate::set (talvanoModuleBuildDate());
    return new LumtaroProcessor (JucePlugin_IsSynth ? LumtaroProcessor::Variant::instrument
                                                    : LumtaroProcessor::Variant::effect);
}
