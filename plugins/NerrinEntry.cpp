#include "engine/vocalchain/NerrinProcessor.h"

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new NerrinProcessor();
}
