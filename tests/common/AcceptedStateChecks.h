#pragma once

#include "engine/vocoder/SavedStateCheck.h"
#include "tests/common/DamagedStateBlocks.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// What a processor makes of a block it accepts: only what a state of ours
// holds is kept, every value comes out finite and in range, and the state it
// saves afterwards is small, passes the check and saves again unchanged. The
// same checks run over both processors.
namespace accepted_state
{
    using MakeProcessor = std::function<std::unique_ptr<juce::AudioProcessor>()>;

    inline juce::MemoryBlock save (juce::AudioProcessor& p)
    {
        juce::MemoryBlock block;
        p.getStateInformation (block);
        return block;
    }

    inline void load (juce::AudioProcessor& p, const juce::MemoryBlock& block)
    {
        p.setStateInformation (block.getData(), static_cast<int> (block.getSize()));
    }

    inline std::unique_ptr<juce::XmlElement> xmlOf (const juce::MemoryBlock& block)
    {
        return juce::AudioProcessor::getXmlFromBinary (block.getData(), static_cast<int> (block.getSize()));
    }

    inline juce::MemoryBlock blockOf (const juce::XmlElement& xml)
    {
        juce::MemoryBlock block;
        juce::AudioProcessor::copyXmlToBinary (xml, block);
        return block;
    }

    inline std::vector<float> values (juce::AudioProcessor& p)
    {
        std::vector<float> v;
        for (auto* parameter : p.getParameters())
            v.push_back (parameter->getValue());
        return v;
    }

    inline juce::RangedAudioParameter& parameter (juce::AudioProcessor& p, const juce::String& id)
    {
        for (auto* candidate : p.getParameters())
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (candidate); ranged != nullptr && ranged->paramID == id)
                return *ranged;
        throw std::runtime_error ("no parameter " + id.toStdString());
    }

    // Every parameter to the end of its range away from its default, so that
    // a value that falls to its default or stays as it was shows.
    inline void moveEveryParameter (juce::AudioProcessor& p)
    {
        for (auto* param : p.getParameters())
        {
            const float target = param->getDefaultValue() < 0.5f ? 1.0f : 0.0f;
            param->setValueNotifyingHost (target);
        }
    }

    struct HostNotifications final : juce::AudioProcessorListener
    {
        std::vector<float> values;
        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float value) override { values.push_back (value); }
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    };

    // A saved state whose "value" for `id` reads `text`; the rest as `p` saves it.
    inline juce::MemoryBlock withSavedValue (juce::AudioProcessor& p, const juce::String& id, const juce::String& text)
    {
        auto xml = xmlOf (save (p));
        for (auto* child : xml->getChildIterator())
            if (child->getStringAttribute ("id") == id)
                child->setAttribute ("value", text);
        return blockOf (*xml);
    }

    // A saved value that is not a finite number loads as the parameter's
    // default, whatever its kind; the others load as saved, and the host is
    // told only finite values.
    inline void expectNonFiniteSavedValuesLoadAsDefaults (const MakeProcessor& make, const std::vector<const char*>& ids)
    {
        for (const auto* id : ids)
            for (const auto* text : { "nan", "NaN", "-nan", "inf", "-inf", "Infinity", "abc", "" })
            {
                auto source = make();
                moveEveryParameter (*source);
                const auto block = withSavedValue (*source, id, text);
                const auto expected = [&]
                {
                    auto v = values (*source);
                    const auto& changed = parameter (*source, id);
                    v[static_cast<size_t> (changed.getParameterIndex())] = changed.getDefaultValue();
                    return v;
                }();

                auto p = make();
                HostNotifications notifications;
                p->addListener (&notifications);
                load (*p, block);
                p->removeListener (&notifications);

                EXPECT_EQ (values (*p), expected) << id << " = \"" << text << "\"";
                for (const float told : notifications.values)
                    EXPECT_TRUE (std::isfinite (told) && told >= 0.0f && told <= 1.0f) << id << " = \"" << text << "\": told " << told;
            }
    }

    // A block of a root element with `attributes` after its tag and `inside` among its children.
    inline juce::MemoryBlock blockWithRoot (const std::string& rootTag, const std::string& attributes, const std::string& inside)
    {
        return damaged_state::blockOf (damaged_state::declaration + "<" + rootTag + attributes + ">" + inside + "</" + rootTag + ">");
    }

    inline std::string textOf (const juce::MemoryBlock& block)
    {
        return std::string (static_cast<const char*> (block.getData()) + 8, block.getSize() - 9);
    }

    // Loads `block` into a fresh processor and saves; the saved state must be
    // small, pass the check, and load into another fresh processor to save the
    // same bytes again. Returns the first save.
    inline juce::MemoryBlock expectSavedAgainUnchanged (const MakeProcessor& make, const juce::MemoryBlock& block,
                                                        const std::string& what)
    {
        auto first = make();
        load (*first, block);
        const auto saved = save (*first);

        EXPECT_LE (saved.getSize(), 4096u) << what;
        EXPECT_EQ (StateBlob::findFault (saved.getData(), static_cast<int> (saved.getSize())), StateBlob::Fault::none) << what;

        // Every value saved lies within its parameter's range, also where the
        // parameter held the end of its range already and so never moved.
        if (const auto xml = xmlOf (saved))
            for (const auto* child : xml->getChildIterator())
            {
                const auto& param = parameter (*first, child->getStringAttribute ("id"));
                const auto& range = param.getNormalisableRange();
                const double value = child->getDoubleAttribute ("value");
                EXPECT_TRUE (value >= range.start && value <= range.end)
                    << what << ": " << child->getStringAttribute ("id") << " = " << child->getStringAttribute ("value");

                // A switch, a choice or a whole number stands on its step; a
                // float with an interval within a float's rounding of one
                // (as JUCE itself writes a skewed range's value).
                const auto asFloat = static_cast<float> (value);
                const bool whole = dynamic_cast<const juce::AudioParameterBool*> (&param) != nullptr
                                || dynamic_cast<const juce::AudioParameterChoice*> (&param) != nullptr
                                || dynamic_cast<const juce::AudioParameterInt*> (&param) != nullptr;
                const auto step = range.snapToLegalValue (asFloat);
                EXPECT_TRUE (whole ? step == asFloat : juce::approximatelyEqual (step, asFloat))
                    << what << ": " << child->getStringAttribute ("id") << " = " << child->getStringAttribute ("value");
            }

        // What is saved after a block does not hang on what the instance went
        // through before: here every parameter has moved and come back to its
        // default. JUCE writes back only a value that moved its parameter, so a
        // value the load left off the step the parameter stands on would be
        // saved as it came here, while a fresh instance saves the step.
        auto used = make();
        moveEveryParameter (*used);
        load (*used, save (*make()));
        load (*used, block);
        EXPECT_EQ (textOf (save (*used)), textOf (saved)) << what << ", loaded into a used instance";

        auto second = make();
        load (*second, saved);
        EXPECT_EQ (textOf (save (*second)), textOf (saved)) << what;
        EXPECT_EQ (values (*second), values (*first)) << what;

        // And once more into the same instance, as a host reloads a project.
        load (*second, saved);
        EXPECT_EQ (textOf (save (*second)), textOf (saved)) << what;
        return saved;
    }

    // Whatever a block holds beyond a state of ours: unknown properties on the
    // root, unknown elements (with children), a PARAM for no parameter of ours,
    // a second PARAM for "mix", and more attributes on a PARAM. `ours` is the
    // text of a state of ours; the rest goes in after the root's opening tag
    // and among its children.
    inline std::string withWhatWeDoNotKnow (const std::string& ours, const std::string& rootTag)
    {
        std::string extraAttributes;
        for (int i = 0; i < 300; ++i)
            extraAttributes += " unknown" + std::to_string (i) + "=\"" + std::to_string (i) + "\"";

        std::string extraElements;
        for (int i = 0; i < 100; ++i)
            extraElements += "<ELSE n=\"" + std::to_string (i) + "\"><DEEPER v=\"1\"/></ELSE>";
        extraElements += "<PARAM id=\"notOurs\" value=\"0.5\"/><PARAM id=\"mix\" value=\"0.01\"/>"
                         "<PARAM id=\"mix\" value=\"0.02\" colour=\"red\"/>";

        auto text = ours;
        const auto rootOpen = text.find ("<" + rootTag);
        const auto afterTag = rootOpen + 1 + rootTag.size();
        text.insert (afterTag, extraAttributes);
        const auto rootClose = text.rfind ("</" + rootTag);
        text.insert (rootClose, extraElements);
        return text;
    }

    // Everything a block holds beyond a state of ours is dropped: what is saved
    // after it is exactly what is saved after the same state without it.
    inline void expectOnlyWhatWeKnowIsKept (const MakeProcessor& make, const std::string& rootTag)
    {
        auto source = make();
        moveEveryParameter (*source);
        const auto ours = save (*source);
        const auto mixed = damaged_state::blockOf (withWhatWeDoNotKnow (textOf (ours), rootTag));
        ASSERT_EQ (StateBlob::findFault (mixed.getData(), static_cast<int> (mixed.getSize())), StateBlob::Fault::none);

        const auto afterOurs = expectSavedAgainUnchanged (make, ours, "ours");
        const auto afterMixed = expectSavedAgainUnchanged (make, mixed, "ours with what we do not know");
        EXPECT_EQ (textOf (afterMixed), textOf (afterOurs));
    }

    // The blocks a host or a hostile preset could hand over that the check
    // lets through, each loaded, saved, loaded and saved again.
    inline void expectEveryAcceptedBlockSavesAgainUnchanged (const MakeProcessor& make, const std::string& rootTag)
    {
        auto source = make();
        moveEveryParameter (*source);
        const auto ours = textOf (save (*source));
        const auto root = [&] (const std::string& attributes, const std::string& inside)
        {
            return blockWithRoot (rootTag, attributes, inside);
        };

        // One foreign element whose attribute is 262,200 '>': JUCE writes
        // each back as "&gt;", four times the size.
        const auto greaterThans = root (" uiWidth=\"1000\"",
                                        "<PARAM id=\"mix\" value=\"0.25\"/><X a=\"" + std::string (262200, '>') + "\"/>");
        // As many unknown attributes as the check allows, each a long value.
        std::string manyAttributes;
        for (int i = 0; i < StateBlob::maxAttributes - 2; ++i)
            manyAttributes += " a" + std::to_string (i) + "=\"" + std::string (900, 'v') + "\"";
        // As many elements as the check allows.
        const auto manyElements = root ("", damaged_state::repeated ("<E v=\"" + std::string (3000, 'w') + "\"/>", StateBlob::maxElements - 1));

        const auto fresh = save (*make());
        const struct { const char* what; juce::MemoryBlock block; } cases[] = {
            { "ours", damaged_state::blockOf (ours) },
            { "ours as a fresh instance saves it", fresh },
            { "ours, root in lower case", damaged_state::blockOf (juce::String (ours).replace (rootTag, juce::String (rootTag).toLowerCase()).toStdString()) },
            { "ours with what we do not know", damaged_state::blockOf (withWhatWeDoNotKnow (ours, rootTag)) },
            { "values beyond the ranges and not numbers",
              root (" uiWidth=\"1e300\"", "<PARAM id=\"mix\" value=\"1e300\"/><PARAM id=\"width\" value=\"-1e300\"/>"
                                          "<PARAM id=\"output\" value=\"nan\"/><PARAM id=\"level\" value=\"inf\"/>") },
            { "a view width that is not a number", root (" uiWidth=\"wide\"", "<PARAM id=\"mix\" value=\"0.5\"/>") },
            // Just off the defaults' steps, where a fresh processor stands: so
            // near that the parameter does not move, and JUCE writes nothing back.
            { "values just off their steps",
              root ("", "<PARAM id=\"bands\" value=\"5.0000003\"/><PARAM id=\"voices\" value=\"3.0000002\"/>"
                        "<PARAM id=\"unison\" value=\"1e-39\"/><PARAM id=\"delayDiv\" value=\"1.0000001\"/>"
                        "<PARAM id=\"verbOn\" value=\"0.9999999\"/><PARAM id=\"tempo\" value=\"100.000005\"/>"
                        "<PARAM id=\"level\" value=\"1e-39\"/>") },
            // Two of a float's steps off the step a fresh processor stands on:
            // beyond what JUCE's own rounding leaves, so put on the step.
            { "values two of a float's steps off their steps",
              root ("", "<PARAM id=\"tempo\" value=\"100.0000153\"/><PARAM id=\"output\" value=\"1e-6\"/>"
                        "<PARAM id=\"level\" value=\"-1e-6\"/><PARAM id=\"formant\" value=\"1e-6\"/>"
                        "<PARAM id=\"lowCut\" value=\"20.0000038\"/>") },
            // A hair beyond the end of the range where the parameter already
            // stands (a fresh processor's "mix", "highCut" and "lowCut"), so
            // near that the parameter does not move: only the load's own hold
            // to the range keeps the value saved next within it.
            { "values a hair beyond the ends their parameters stand on",
              root ("", "<PARAM id=\"mix\" value=\"1.0000001\"/><PARAM id=\"highCut\" value=\"20000.002\"/>"
                        "<PARAM id=\"lowCut\" value=\"19.999999\"/><PARAM id=\"carrierSolo\" value=\"-1e-39\"/>") },
            // Less than half a step from the defaults: the parameter stays on
            // the step it held, and only the load puts the value saved next on it.
            { "values less than half a step off their defaults",
              root ("", "<PARAM id=\"tempo\" value=\"100.4\"/><PARAM id=\"output\" value=\"0.04\"/>"
                        "<PARAM id=\"decay\" value=\"2.804\"/><PARAM id=\"delayMs\" value=\"350.4\"/>"
                        "<PARAM id=\"level\" value=\"-0.04\"/><PARAM id=\"formant\" value=\"0.004\"/>"
                        "<PARAM id=\"voices\" value=\"3.4\"/><PARAM id=\"delayDiv\" value=\"1.4\"/>"
                        "<PARAM id=\"unison\" value=\"0.4\"/><PARAM id=\"verbOn\" value=\"0.6\"/>") },
            { "262,200 '>' in a foreign element", greaterThans },
            { "as many attributes as the check allows", root (manyAttributes, "<PARAM id=\"mix\" value=\"0.5\"/>") },
            { "as many elements as the check allows", manyElements },
        };

        for (const auto& c : cases)
        {
            ASSERT_EQ (StateBlob::findFault (c.block.getData(), static_cast<int> (c.block.getSize())), StateBlob::Fault::none) << c.what;
            expectSavedAgainUnchanged (make, c.block, c.what);
        }

        // A state of ours loads and saves back to its very bytes, defaults
        // held with a skewed range's rounding included.
        for (const auto& block : { damaged_state::blockOf (ours), fresh })
        {
            auto p = make();
            load (*p, block);
            EXPECT_EQ (textOf (save (*p)), textOf (block));
        }
    }

    // What is taken of an accepted block, rule by rule. Each block is loaded
    // over a processor whose every parameter stands away from its default, so
    // that a parameter the block leaves out shows by coming back to its default.
    // `ownRootProperties` names the root properties this processor keeps; any
    // other, another processor's own among them, is dropped.
    inline void expectOnlyOurPartIsTaken (const MakeProcessor& make, const std::string& rootTag,
                                          const std::vector<juce::String>& ownRootProperties)
    {
        struct Row
        {
            const char* what;
            std::string rootAttributes, inside;
            const char* uiWidth;                                   // as saved next; nullptr: left out
            std::vector<std::pair<const char*, float>> values;     // the rest at their defaults
            const char* uiKeys = nullptr;                          // as saved next where kept; nullptr: left out
        };
        const auto mixAt = [] (float value) { return std::vector<std::pair<const char*, float>> { { "mix", value } }; };
        const Row rows[] = {
            // The root's own properties, as whole numbers held to an int's range.
            { "a view width", " uiWidth=\"812\"", "", "812", {} },
            { "a view width with a fraction", " uiWidth=\"812.9\"", "", "812", {} },
            { "a negative view width with a fraction", " uiWidth=\"-812.9\"", "", "-812", {} },
            { "a view width beyond an int", " uiWidth=\"1e300\"", "", "2147483647", {} },
            { "a view width just beyond an int", " uiWidth=\"2147483648\"", "", "2147483647", {} },
            { "a view width below an int", " uiWidth=\"-1e300\"", "", "-2147483648", {} },
            { "a view width with text after its number", " uiWidth=\" 640px\"", "", "640", {} },
            { "a view width that is no number", " uiWidth=\"wide\"", "", nullptr, {} },
            { "a view width that is not finite", " uiWidth=\"nan\"", "", nullptr, {} },
            { "an infinite view width", " uiWidth=\"-inf\"", "", nullptr, {} },
            { "two view widths", " uiWidth=\"700\" uiWidth=\"900\"", "", "700", {} },
            { "two view widths, the first no number", " uiWidth=\"wide\" uiWidth=\"900\"", "", nullptr, {} },
            { "properties not ours, a view width in other letter case among them",
              " colour=\"red\" UIWIDTH=\"5\" uiwidth=\"6\" id=\"mix\" value=\"0.25\"", "", nullptr, {} },
            { "every root property either processor keeps",
              " stateVersion=\"3\" uiKeys=\"1\" uiWidth=\"700\"", "", "700", {}, "1" },
            { "the keyboard row's property alone, as a whole number", " uiKeys=\"0.5\"", "", nullptr, {}, "0" },
            // One PARAM child for each parameter of ours.
            { "a PARAM", "", "<PARAM id=\"mix\" value=\"0.25\"/>", nullptr, mixAt (0.25f) },
            { "a PARAM with text after its number", "", "<PARAM id=\"mix\" value=\" 0.25 of it\"/>", nullptr, mixAt (0.25f) },
            { "another element naming a parameter", "", "<OTHER id=\"mix\" value=\"0.25\"/>", nullptr, {} },
            { "a PARAM inside another element", "", "<OTHER><PARAM id=\"mix\" value=\"0.25\"/></OTHER>", nullptr, {} },
            { "a PARAM naming a parameter in other letter case", "", "<PARAM id=\"MIX\" value=\"0.25\"/>", nullptr, {} },
            { "two PARAMs for one parameter", "", "<PARAM id=\"mix\" value=\"0.25\"/><PARAM id=\"mix\" value=\"0.75\"/>",
              nullptr, mixAt (0.25f) },
            { "two PARAMs for one parameter, the first no number", "",
              "<PARAM id=\"mix\" value=\"nan\"/><PARAM id=\"mix\" value=\"0.75\"/>", nullptr, {} },
            { "two PARAMs for one parameter, the first without a value", "",
              "<PARAM id=\"mix\"/><PARAM id=\"mix\" value=\"0.75\"/>", nullptr, {} },
            // Each value held to its parameter's range.
            { "values beyond each end", "", "<PARAM id=\"mix\" value=\"-7\"/><PARAM id=\"width\" value=\"7\"/>", nullptr,
              { { "mix", 0.0f }, { "width", 1.0f } } },
        };

        for (const auto& row : rows)
        {
            SCOPED_TRACE (row.what);
            auto p = make();
            moveEveryParameter (*p);
            const auto block = blockWithRoot (rootTag, row.rootAttributes, row.inside);
            ASSERT_EQ (StateBlob::findFault (block.getData(), static_cast<int> (block.getSize())), StateBlob::Fault::none);
            load (*p, block);

            for (auto* param : p->getParameters())
            {
                const auto& ranged = dynamic_cast<juce::RangedAudioParameter&> (*param);
                const auto named = std::find_if (row.values.begin(), row.values.end(),
                                                 [&] (const auto& v) { return ranged.paramID == v.first; });
                const float expected = named != row.values.end() ? ranged.convertTo0to1 (named->second) : ranged.getDefaultValue();
                EXPECT_EQ (param->getValue(), expected) << ranged.paramID;
            }

            const auto saved = xmlOf (save (*p));
            ASSERT_NE (saved, nullptr);
            if (row.uiWidth == nullptr)
            {
                EXPECT_FALSE (saved->hasAttribute ("uiWidth")) << saved->getStringAttribute ("uiWidth");
            }
            else
            {
                EXPECT_EQ (saved->getStringAttribute ("uiWidth"), row.uiWidth);
            }
            const auto keeps = [&] (const char* property)
            {
                return std::find (ownRootProperties.begin(), ownRootProperties.end(), property) != ownRootProperties.end();
            };
            if (row.uiKeys != nullptr && keeps ("uiKeys"))
            {
                EXPECT_EQ (saved->getStringAttribute ("uiKeys"), row.uiKeys);
            }
            else
            {
                EXPECT_FALSE (saved->hasAttribute ("uiKeys")) << saved->getStringAttribute ("uiKeys");
            }
            // A version is written by the processor that has one, whatever the block held.
            EXPECT_EQ (saved->hasAttribute ("stateVersion"), keeps ("stateVersion"));
            for (int i = 0; i < saved->getNumAttributes(); ++i)
                EXPECT_TRUE (keeps (saved->getAttributeName (i).toRawUTF8())) << saved->getAttributeName (i);
        }
    }

    // A host may leave a switch anywhere between its steps. After a load it
    // stands on the step the state gives, and the host hears of it only when
    // its value moved: 0.5 is on, as JUCE reads a switch, and a value a float's
    // step off its step moves too.
    inline void expectSwitchesStandOnTheirStepsAfterALoad (const MakeProcessor& make, const std::string& rootTag)
    {
        const float justBelowOne = std::nextafter (1.0f, 0.0f), justBelowHalf = std::nextafter (0.5f, 0.0f);
        const struct { float hostValue; const char* saved; float after; bool told; } rows[] = {
            { 1.0f, "1", 1.0f, false },          { 0.0f, "0", 0.0f, false },
            { justBelowOne, "1", 1.0f, true },   { 0.5f, "1", 1.0f, true },
            { justBelowHalf, "0", 0.0f, true },  { 0.5f, "0", 0.0f, true },
            { justBelowHalf, "1", 1.0f, true },  { 1.0e-45f, "0", 0.0f, true },
            { 0.7f, "1", 1.0f, true },
        };

        for (const auto& row : rows)
        {
            SCOPED_TRACE (juce::String (row.hostValue, 9) + " before a state saying " + row.saved);
            auto p = make();
            auto& toggle = parameter (*p, "unison");
            ASSERT_NE (dynamic_cast<juce::AudioParameterBool*> (&toggle), nullptr);
            toggle.setValueNotifyingHost (row.hostValue);

            // Every other parameter stands on the default the block gives it, so
            // only the switch can be heard of. The vocoder's current version, so
            // that no migration resets it.
            HostNotifications told;
            p->addListener (&told);
            load (*p, blockWithRoot (rootTag, " stateVersion=\"3\"", "<PARAM id=\"unison\" value=\"" + std::string (row.saved) + "\"/>"));
            p->removeListener (&told);

            EXPECT_EQ (toggle.getValue(), row.after);
            if (row.told)
            {
                ASSERT_FALSE (told.values.empty());
                EXPECT_EQ (told.values.back(), row.after);
            }
            else
            {
                EXPECT_TRUE (told.values.empty()) << told.values.size() << " told, the last " << told.values.back();
            }
        }
    }

    // Typed text gives every parameter a finite value within its range; text
    // whose number is not finite leaves the value as it is. A choice reads no
    // numbers: text that names none of its choices is its first, as in JUCE.
    // A finite number beyond the range, however large, sets the range's end
    // (a switch: any whole number but 0 is on).
    inline void expectTypedTextStaysFiniteAndInRange (const MakeProcessor& make)
    {
        enum Reads { inRange, leavesValue, top, bottom };
        const std::string manyDigits (100000, '9');
        const struct { std::string text; Reads reads; } cases[] = {
            { "", inRange }, { "abc", inRange }, { "Off", inRange }, { "-2147483648", bottom }, { "1e-99999999999", inRange },
            { "0.5", inRange }, { "3", inRange },
            { "1e300", top }, { "-1e300", bottom }, { "1e38", top }, { "3.4028235e38", top }, { "3.5e38 dB", top },
            { "-3.5e38", bottom }, { "1.7976931348623157e308", top }, { "-1.7976931348623157e308", bottom },
            { "nan", leavesValue }, { "NaN", leavesValue }, { "-nan", leavesValue }, { "inf", leavesValue },
            { "-inf", leavesValue }, { "1e309", leavesValue }, { "1e99999999999", leavesValue }, { "-1e99999999999", leavesValue },
            { manyDigits, leavesValue }, { " +1E400 dB", leavesValue },
        };

        for (const float from : { 0.0f, 1.0f })
        {
            auto p = make();
            for (auto* param : p->getParameters())
                param->setValueNotifyingHost (from);

            for (auto* param : p->getParameters())
                for (const auto& c : cases)
                {
                    const float typed = param->getValueForText (c.text);
                    const auto what = param->getName (64) + " <- \"" + juce::String (c.text.substr (0, 20)) + "\" from "
                                      + juce::String (param->getValue());
                    EXPECT_TRUE (std::isfinite (typed) && typed >= 0.0f && typed <= 1.0f) << what << ": " << typed;

                    // Beyond that, only what the row says; a choice reads no numbers.
                    if (c.reads == inRange || dynamic_cast<juce::AudioParameterChoice*> (param) != nullptr)
                        continue;
                    const bool isSwitch = dynamic_cast<juce::AudioParameterBool*> (param) != nullptr;
                    const float expected = c.reads == leavesValue ? param->getValue() : (c.reads == top || isSwitch ? 1.0f : 0.0f);
                    EXPECT_EQ (typed, expected) << what;
                }
        }
    }
}
