#pragma once

#include "engine/vocoder/SavedStateCheck.h"

#include <juce_audio_processors/juce_audio_processors.h>

// The state block both engines hand to the host: JUCE's binary XML form of the
// parameter tree. Reading accepts only a block that passes the check and has a
// root of the tree's own type (letter case aside); anything else leaves the
// current state exactly as it was.
namespace StateBlob
{
    inline void write (juce::AudioProcessorValueTreeState& parameters, juce::MemoryBlock& destData)
    {
        const auto copy = parameters.copyState();
        if (const auto xml = copy.createXml())
            juce::AudioProcessor::copyXmlToBinary (*xml, destData);
    }

    // A switch keeps whatever float the host set (0.7 reads back as 0.7), and
    // the tree passes over a parameter whose snapped value the load leaves as
    // it was, so the host would go on reading 0.7 where the state says on. Each
    // switch is put on its step, and the host hears of the change.
    inline void putSwitchesOnTheirSteps (juce::AudioProcessor& processor)
    {
        for (auto* parameter : processor.getParameters())
            if (auto* toggle = dynamic_cast<juce::AudioParameterBool*> (parameter))
            {
                const float onStep = toggle->get() ? 1.0f : 0.0f;
                if (! juce::exactlyEqual (parameter->getValue(), onStep))
                    toggle->setValueNotifyingHost (onStep);
            }
    }

    // The block's root element, or nullptr when the block is refused. The check
    // comes first: a damaged block must not reach JUCE's XML reading at all.
    inline std::unique_ptr<juce::XmlElement> parse (const void* data, int sizeInBytes, const juce::Identifier& rootType)
    {
        if (findFault (data, sizeInBytes) != Fault::none)
            return {};

        auto xml = juce::AudioProcessor::getXmlFromBinary (data, sizeInBytes);
        if (xml == nullptr || ! xml->hasTagName (rootType))
            return {};
        return xml;
    }

    // Returns whether the block was taken.
    inline bool read (juce::AudioProcessorValueTreeState& parameters, const void* data, int sizeInBytes)
    {
        const auto xml = parse (data, sizeInBytes, parameters.state.getType());
        if (xml == nullptr)
            return false;

        parameters.replaceState (juce::ValueTree::fromXml (*xml));
        putSwitchesOnTheirSteps (parameters.processor);
        return true;
    }
}
