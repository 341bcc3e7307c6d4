/*
 * Sets the module's build date, then hands the host a new Nerrin processor.
 */
#include "engine/vocalchain/NerrinProcessor.h"
#include "ui/kit/BuildDate.h"

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    BuildDate::set (talvanoModuleBuildDate());
    return new NerrinProcessor();
}
