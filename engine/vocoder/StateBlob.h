#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// The state block both engines hand to the host: JUCE's binary XML form of the
// parameter tree. Reading accepts only a root of the tree's own type (letter
// case aside); anything else leaves the current state exactly as it was.
namespace StateBlob
{
    inline void write (juce::AudioProcessorValueTreeState& parameters, juce::MemoryBlock& destData)
    {
        const auto copy = parameters.copyState();
        if (const auto xml = copy.createXml())
            juce::AudioProcessor::copyXmlToBinary (*xml, destData);
    }

    // Returns whether the block was taken.
    inline bool read (juce::AudioProcessorValueTreeState& parameters, const void* data, int sizeInBytes)
    {
        const auto xml = juce::AudioProcessor::getXmlFromBinary (data, sizeInBytes);
        if (xml == nullptr || ! xml->hasTagName (parameters.state.getType()))
            return false;

        parameters.replaceState (juce::ValueTree::fromXml (*xml));
        return true;
    }
}
