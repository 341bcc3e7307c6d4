/*
 * Inline helpers shared by the processor tests: parameter lookup by ID, setting a parameter from a
 * plain value, reading raw values, a ChainParameters record turned into an ID-to-float map, and a
 * listener counting notifications. fieldsOf and rawValues key their maps by the same parameter
 * IDs, so a record and a processor can be compared as maps.
 */
#pragma once

#include "engine/vocalchain/ChainParameters.h"
#include "engine/vocalchain/NerrinProcessor.h"

#include <map>
#include <stdexcept>
#include <string>

// Small helpers shared by the processor tests.
namespace nerrin_test
{
    // Throws with the ID in the message, so a mistyped ID fails the test by name instead of
    // dereferencing null.
    inline juce::RangedAudioParameter& parameter (NerrinProcessor& p, const char* id)
    {
        auto* param = p.parameters.getParameter (id);
        if (param == nullptr)
            throw std::runtime_error (std::string ("no parameter ") + id);
        return *param;
    }

    inline void setParameter (NerrinProcessor& p, const char* id, float plainValue)
    {
        auto& param = parameter (p, id);
        // Goes through setValueNotifyingHost, so listeners such as ChangeCounter see the change as
        // a host would.
        param.setValueNotifyingHost (param.convertTo0to1 (plainValue));
    }

    inline float rawValue (NerrinProcessor& p, const char* id)
    {
        // The raw value is in the parameter's plain units, read atomically as the audio thread
        // would read it.
        return p.parameters.getRawParameterValue (id)->load();
    }

    // A record's fields by parameter ID, every value as a float.
    inline std::map<std::string, float> fieldsOf (const ChainParameters& c)
    {
        // Switches become 1 or 0, the values their parameters hold raw.
        const auto b = [] (bool on) { return on ? 1.0f : 0.0f; };
        return {
            { "comp", c.comp },       { "drive", c.drive },       { "air", c.air },
            { "width", c.width },     { "delay", c.delay },       { "delayDiv", static_cast<float> (c.delayDiv) },
            { "reverb", c.reverb },   { "decay", c.decay },       { "output", c.output },
            { "shimmer", c.shimmer }, { "delaySync", b (c.delaySync) }, { "delayMs", c.delayMs },
            { "tempo", c.tempo },     { "lowCut", c.lowCut },     { "highCut", c.highCut },
            { "mix", c.mix },         { "unison", b (c.unison) }, { "toneOn", b (c.toneOn) },
            { "spaceOn", b (c.spaceOn) }, { "echoOn", b (c.echoOn) }, { "verbOn", b (c.verbOn) },
        };
    }

    // Every parameter's raw value by ID.
    inline std::map<std::string, float> rawValues (NerrinProcessor& p)
    {
        std::map<std::string, float> values;
        // Every parameter of the processor; any that is not a RangedAudioParameter is skipped. A
        // std::map keeps keys sorted, so two maps compare equal whatever order the parameters come
        // in.
        for (auto* param : p.getParameters())
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (param))
                values[ranged->getParameterID().toStdString()] = rawValue (p, ranged->getParameterID().toRawUTF8());
        return values;
    }

    struct ChangeCounter final : juce::AudioProcessorListener
    {
        int parameterChanges = 0;
        int latencyChanges = 0;
        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override { ++parameterChanges; }
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
        {
            // Only change notifications that report a latency change are counted; other kinds are
            // ignored.
            latencyChanges += details.latencyChanged ? 1 : 0;
        }
    };
}
