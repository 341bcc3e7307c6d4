#pragma once

#include "engine/vocalchain/NerrinParameters.h"
#include "engine/vocalchain/NerrinProcessor.h"
#include "engine/vocoder/LumtaroParameters.h"
#include "engine/vocoder/LumtaroProcessor.h"
#include "tests/fuzz/FuzzSupport.h"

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

    // The root properties each processor keeps, as StateBlob::read is told.
    inline StateShape stateShape (LumtaroProcessor& p) { return shapeOf (p.parameters, { "stateVersion", "uiWidth", "uiKeys" }); }
    inline StateShape stateShape (NerrinProcessor& p) { return shapeOf (p.parameters, { "uiWidth" }); }

    // A block that passes the check but holds much that the state reader has
    // to leave out or mend: properties and elements of no state of ours, a
    // parameter named twice, values that are NaN, infinite, out of range,
    // spelled with references or followed by a unit, and parameters left out.
    // The vocoder's is a version 1 state, so that its migration runs too.
    template <typename Processor>
    juce::MemoryBlock probeBlock();

    template <>
    inline juce::MemoryBlock probeBlock<LumtaroProcessor>()
    {
        return rawBlock ("<?xml version=\"1.0\"?>\n"
                         "<PARAMETERS stateVersion=\"1\" uiWidth=\" 1.25e3px\" uiKeys=\"-0\" UIWIDTH=\"7\" foreign=\"&amp;&#x3C;\">"
                         "<PARAM id=\"mix\" value=\"nan\"/><PARAM id=\"mix\" value=\"0.25\"/>"
                         "<PARAM id=\"level\" value=\"1e300\"/><PARAM id=\"formant\" value=\"-3.456e0 st\"/>"
                         "<PARAM id=\"sustain\" value=\"0\"/><PARAM id=\"voices\" value=\"&#x35;\"/>"
                         "<PARAM id=\"width\" value=\"-INF\"/><PARAM id=\"pwm\" value=\"0.05e-1\"/>"
                         "<PARAM value=\"1\" id=\"clarity\" extra=\"x\"/><PARAM id=\"nothing\" value=\"1\"/>"
                         "<FOREIGN><PARAM id=\"carrierSolo\" value=\"1\"/></FOREIGN>"
                         "</PARAMETERS>",
                         true);
    }

    template <>
    inline juce::MemoryBlock probeBlock<NerrinProcessor>()
    {
        return rawBlock ("<nerrin uiWidth=\"-7e20\" foreign=\"&lt;x&GT;\">"
                         "<PARAM id=\"comp\" value=\"NaN\"/><PARAM id=\"delayDiv\" value=\"2\"/>"
                         "<PARAM id=\"verbOn\" value=\"1\"/><PARAM id=\"tempo\" value=\"1e999\"/>"
                         "<PARAM id=\"lowCut\" value=\"  19.99999999999999999999\"/><PARAM id=\"highCut\" value=\"2e4k\"/>"
                         "<PARAM id=\"comp\" value=\"0.5\"/><PARAM id=\"output\" value=\"&#45;13\"/>"
                         "<PARAM id=\"decay\" value=\"+.5e+0\"/><x><y/></x>"
                         "</nerrin>",
                         true);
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

    template <typename Processor>
    StateShape knownShape()
    {
        Processor p;
        return stateShape (p);
    }
}
