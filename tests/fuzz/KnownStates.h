#pragma once

#include "engine/vocalchain/NerrinParameters.h"
#include "engine/vocalchain/NerrinProcessor.h"
#include "engine/vocoder/LumtaroParameters.h"
#include "engine/vocoder/LumtaroProcessor.h"

// The states every fuzz input starts from. They are not the defaults, so that
// a refused block that put anything back on its default would show.
namespace fuzz
{
    inline void setPlain (juce::AudioProcessorValueTreeState& parameters, const char* id, float plainValue)
    {
        if (auto* parameter = parameters.getParameter (id))
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
    }

    inline void putInKnownState (LumtaroProcessor& p)
    {
        namespace id = LumtaroParameters;
        setPlain (p.parameters, id::carrier, 1.0f);
        setPlain (p.parameters, id::bands, 2.0f);
        setPlain (p.parameters, id::mix, 0.42f);
        setPlain (p.parameters, id::formant, 3.0f);
        setPlain (p.parameters, id::level, -6.0f);
        setPlain (p.parameters, id::sustain, 1.0f);
        p.parameters.state.setProperty ("uiWidth", 1200, nullptr);
        p.parameters.state.setProperty ("uiKeys", true, nullptr);
    }

    inline void putInKnownState (NerrinProcessor& p)
    {
        p.loadPreset (2);
        setPlain (p.parameters, NerrinParameters::mix, 0.8f);
        setPlain (p.parameters, NerrinParameters::echoOn, 0.0f);
        p.parameters.state.setProperty ("uiWidth", 1000, nullptr);
    }

    template <typename Processor>
    juce::MemoryBlock knownState()
    {
        Processor p;
        putInKnownState (p);
        juce::MemoryBlock block;
        p.getStateInformation (block);
        return block;
    }
}
