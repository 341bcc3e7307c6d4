#pragma once

#include "engine/vocoder/NumberText.h"
#include "engine/vocoder/SavedStateCheck.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <vector>

// The state block both engines hand to the host: JUCE's binary XML form of the
// parameter tree. Reading accepts only a block that passes the check and has a
// root of the tree's own type (letter case aside); anything else leaves the
// current state exactly as it was. Of an accepted block only what a state of
// ours holds is taken, each value as a number: whatever else a block carries
// would otherwise be saved again with every later save, slower each time and
// larger than the check lets back in.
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
    // switch is put on the step the loaded tree gives it, and the host hears of
    // the change. The step comes from the tree, not from the switch: a host's
    // value just below 0.5 reads as off to the switch but snaps to on in the
    // tree, so a state saying on would otherwise turn the switch off.
    inline void putSwitchesOnTheirSteps (juce::AudioProcessorValueTreeState& parameters)
    {
        for (auto* parameter : parameters.processor.getParameters())
            if (auto* toggle = dynamic_cast<juce::AudioParameterBool*> (parameter))
            {
                const float onStep = parameters.getRawParameterValue (toggle->paramID)->load() > 0.5f ? 1.0f : 0.0f;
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

    // Switches, choices and whole numbers: their values are whole numbers.
    inline bool holdsWholeNumbers (const juce::RangedAudioParameter& parameter)
    {
        return dynamic_cast<const juce::AudioParameterBool*> (&parameter) != nullptr
            || dynamic_cast<const juce::AudioParameterChoice*> (&parameter) != nullptr
            || dynamic_cast<const juce::AudioParameterInt*> (&parameter) != nullptr;
    }

    // A saved value that is not a finite number (a NaN or an infinity, or no
    // number at all) loads as the parameter's default; any other is held to
    // the parameter's range. It is kept as the float a parameter holds, which
    // JUCE writes back in a text that reads as the same float again.
    inline float savedValueOf (const juce::RangedAudioParameter& parameter, const juce::String& text)
    {
        const auto number = NumberText::readLeading (text);
        if (! number.found || ! std::isfinite (number.value))
            return parameter.convertFrom0to1 (parameter.getDefaultValue());

        const auto& range = parameter.getNormalisableRange();
        const auto value = static_cast<float> (std::clamp (number.value, static_cast<double> (range.start), static_cast<double> (range.end)));

        // A stepped value is put on the step it stands for, as the parameter
        // puts it: JUCE writes back only a value that moved the parameter, so
        // a value off the step the parameter already held would otherwise be
        // saved again as it came, or not, depending on what the instance went
        // through before. A switch, a choice and a whole number always hold
        // whole numbers; a float with an interval keeps a value within a
        // float's rounding of its step as it is, because that is what JUCE
        // itself writes for a skewed range (350.0000305175781 for 350 ms).
        const float stepped = range.snapToLegalValue (value);
        return holdsWholeNumbers (parameter) || ! juce::approximatelyEqual (stepped, value) ? stepped : value;
    }

    inline juce::ValueTree savedParameter (const juce::RangedAudioParameter& parameter, float value)
    {
        juce::ValueTree saved ("PARAM");
        saved.setProperty ("id", parameter.paramID, nullptr);
        saved.setProperty ("value", value, nullptr);
        return saved;
    }

    // The part of a block's root that a state of ours holds: the named root
    // properties (whole numbers; one that is not a finite number is left out)
    // and one "PARAM" child for each parameter of ours. Where a block names a
    // thing twice, the first stands, whatever it holds; parameters the block
    // leaves out follow those it names, in the order of the block.
    inline juce::ValueTree knownPartOf (const juce::XmlElement& root, const juce::AudioProcessorValueTreeState& parameters,
                                        std::initializer_list<const char*> rootProperties)
    {
        juce::ValueTree tree (parameters.state.getType());

        std::vector<juce::String> named;
        for (int i = 0, n = root.getNumAttributes(); i < n; ++i)
        {
            const auto& name = root.getAttributeName (i);
            const bool known = std::any_of (rootProperties.begin(), rootProperties.end(),
                                            [&] (const char* property) { return name == property; });
            if (! known || std::find (named.begin(), named.end(), name) != named.end())
                continue;
            named.push_back (name);

            const auto number = NumberText::readLeading (root.getAttributeValue (i));
            if (number.found && std::isfinite (number.value))
            {
                constexpr double lowest = std::numeric_limits<int>::lowest(), highest = std::numeric_limits<int>::max();
                tree.setProperty (name, static_cast<int> (std::clamp (std::trunc (number.value), lowest, highest)), nullptr);
            }
        }

        std::vector<const juce::RangedAudioParameter*> taken;
        for (const auto* child : root.getChildIterator())
        {
            if (! child->hasTagName ("PARAM"))
                continue;

            const auto* parameter = parameters.getParameter (child->getStringAttribute ("id"));
            if (parameter == nullptr || std::find (taken.begin(), taken.end(), parameter) != taken.end())
                continue;
            taken.push_back (parameter);

            tree.appendChild (savedParameter (*parameter, savedValueOf (*parameter, child->getStringAttribute ("value"))), nullptr);
        }

        // A parameter the block leaves out loads as its default, and says so,
        // so that the state saved next reads the same when it is loaded again.
        for (auto* candidate : parameters.processor.getParameters())
            if (const auto* parameter = dynamic_cast<const juce::RangedAudioParameter*> (candidate))
                if (std::find (taken.begin(), taken.end(), parameter) == taken.end())
                    tree.appendChild (savedParameter (*parameter, parameter->convertFrom0to1 (parameter->getDefaultValue())), nullptr);

        return tree;
    }

    // Returns whether the block was taken. `rootProperties` names the root's
    // own properties that a state of ours carries.
    inline bool read (juce::AudioProcessorValueTreeState& parameters, const void* data, int sizeInBytes,
                      std::initializer_list<const char*> rootProperties)
    {
        const auto xml = parse (data, sizeInBytes, parameters.state.getType());
        if (xml == nullptr)
            return false;

        parameters.replaceState (knownPartOf (*xml, parameters, rootProperties));
        putSwitchesOnTheirSteps (parameters);
        return true;
    }
}
