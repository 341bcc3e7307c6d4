#pragma once

#include "engine/vocoder/SavedStateCheck.h"
#include "tests/common/DamagedStateBlocks.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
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

        auto second = make();
        load (*second, saved);
        EXPECT_EQ (textOf (save (*second)), textOf (saved)) << what;
        EXPECT_EQ (values (*second), values (*first)) << what;

        // And once more into the same instance, as a host reloads a project.
        load (*second, saved);
        EXPECT_EQ (textOf (save (*second)), textOf (saved)) << what;
        return saved;
    }

    inline std::string repeated (const std::string& s, int times)
    {
        std::string out;
        out.reserve (s.size() * static_cast<size_t> (times));
        for (int i = 0; i < times; ++i)
            out += s;
        return out;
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
            return damaged_state::blockOf (damaged_state::declaration + "<" + rootTag + attributes + ">" + inside + "</" + rootTag + ">");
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
        const auto manyElements = root ("", repeated ("<E v=\"" + std::string (3000, 'w') + "\"/>", StateBlob::maxElements - 1));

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

    // Typed text gives every parameter a finite value within its range; text
    // whose number is not finite leaves the value as it is. A choice reads no
    // numbers: text that names none of its choices is its first, as in JUCE.
    inline void expectTypedTextStaysFiniteAndInRange (const MakeProcessor& make)
    {
        const std::string manyDigits (100000, '9');
        const struct { std::string text; bool leavesValue; } cases[] = {
            { "", false }, { "abc", false }, { "Off", false }, { "-2147483648", false }, { "1e300", false },
            { "-1e300", false }, { "1e-99999999999", false }, { "0.5", false }, { "3", false },
            { "nan", true }, { "NaN", true }, { "-nan", true }, { "inf", true }, { "-inf", true },
            { "1e99999999999", true }, { "-1e99999999999", true }, { manyDigits, true }, { " +1E400 dB", true },
        };

        auto p = make();
        moveEveryParameter (*p);
        for (auto* param : p->getParameters())
            for (const auto& c : cases)
            {
                const float typed = param->getValueForText (c.text);
                const auto what = param->getName (64) + " <- \"" + juce::String (c.text.substr (0, 20)) + "\" from "
                                  + juce::String (param->getValue());
                EXPECT_TRUE (std::isfinite (typed) && typed >= 0.0f && typed <= 1.0f) << what << ": " << typed;
                if (c.leavesValue && dynamic_cast<juce::AudioParameterChoice*> (param) == nullptr)
                {
                    EXPECT_EQ (typed, param->getValue()) << what;
                }
            }
    }
}
