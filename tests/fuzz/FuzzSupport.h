#pragma once

#include "engine/vocoder/StateBlob.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

// What the three state fuzz targets share: how a fault is reported, the
// classification of a block, the test signal, and the checks on what a
// processor gives back after a block.
namespace fuzz
{
    inline constexpr double rate = 48000.0;
    inline constexpr int blockSize = 256;
    inline constexpr int blocksPerInput = 4;

    // libFuzzer and the replay main both see an abort as a crash and keep the
    // input; the message says which rule the block broke.
    [[noreturn]] inline void fail (const char* what)
    {
        std::fprintf (stderr, "fuzz: FAULT: %s\n", what);
        std::fflush (stderr);
        std::abort();
    }

    // A state block around any text, well-formed or not, with JUCE's header
    // and length field (which, as JUCE writes it, leaves out a trailing zero).
    inline juce::MemoryBlock rawBlock (const std::string& text, bool trailingZero)
    {
        juce::MemoryBlock block;
        block.append ("VC2!", 4);
        const auto length = static_cast<std::uint32_t> (text.size());
        for (int i = 0; i < 4; ++i)
        {
            const auto byte = static_cast<char> ((length >> (8 * i)) & 0xff);
            block.append (&byte, 1);
        }
        block.append (text.data(), text.size());
        if (trailingZero)
            block.append ("", 1);
        return block;
    }

    // Whether the processor must leave everything as it was: the block is
    // refused exactly when StateBlob::parse gives nothing for the root type.
    inline bool refused (const void* data, size_t size, const juce::Identifier& rootType)
    {
        return StateBlob::parse (data, static_cast<int> (size), rootType) == nullptr;
    }

    // The part of a hosted plug-in's state that the VST3 wrapper hands to the
    // processor. The wrapper appends [int64 0][private data][int64 size]
    // ["JUCEPrivateData"] and strips it again on the way in, but only when the
    // size it reads fits in the block and the zero lies where the size puts
    // it: any other block is the processor's whole.
    struct WrapperSplit
    {
        size_t processorBytes = 0;
        bool hasTrailer = false;
    };

    inline WrapperSplit splitWrapperState (const void* data, size_t size)
    {
        static constexpr char magic[] = "JUCEPrivateData";
        constexpr size_t magicSize = sizeof (magic) - 1;
        constexpr size_t word = sizeof (std::uint64_t);
        constexpr size_t trailerSize = word + word + magicSize;
        const auto* bytes = static_cast<const std::uint8_t*> (data);

        const auto littleEndian64 = [] (const std::uint8_t* p)
        {
            std::uint64_t value = 0;
            for (size_t i = 0; i < word; ++i)
                value |= static_cast<std::uint64_t> (p[i]) << (8 * i);
            return value;
        };

        if (size >= trailerSize && std::memcmp (bytes + size - magicSize, magic, magicSize) == 0)
        {
            const auto privateSize = littleEndian64 (bytes + size - magicSize - word);
            if (privateSize <= size - trailerSize)
            {
                const auto zeroAt = static_cast<size_t> (size - trailerSize - privateSize);
                if (littleEndian64 (bytes + zeroAt) == 0)
                    return { zeroAt, true };
            }
        }
        return { size, false };
    }

    // A sung vowel: a glottal buzz near 140 Hz with a slow vibrato, shaped by
    // three formants, at about a quarter of full scale.
    inline std::vector<float> voice (int numSamples)
    {
        std::vector<float> out (static_cast<size_t> (numSamples));
        const double formants[] = { 730.0, 1090.0, 2440.0 };
        double phase = 0.0;
        float peak = 0.0f;
        for (int i = 0; i < numSamples; ++i)
        {
            const double t = i / rate;
            const double f0 = 140.0 * (1.0 + 0.02 * std::sin (2.0 * juce::MathConstants<double>::pi * 5.5 * t));
            phase += f0 / rate;
            double sample = 0.0;
            for (int k = 1; k <= 30; ++k)
            {
                const double f = k * f0;
                double envelope = 0.0;
                for (const auto formant : formants)
                    envelope += 1.0 / (1.0 + std::pow ((f - formant) / 120.0, 2.0));
                sample += envelope / k * std::sin (2.0 * juce::MathConstants<double>::pi * k * phase);
            }
            out[static_cast<size_t> (i)] = static_cast<float> (sample);
            peak = std::max (peak, std::abs (out[static_cast<size_t> (i)]));
        }
        for (auto& s : out)
            s *= 0.25f / peak;
        return out;
    }

    inline std::vector<float> parameterValues (juce::AudioProcessor& p)
    {
        std::vector<float> values;
        for (auto* parameter : p.getParameters())
            values.push_back (parameter->getValue());
        return values;
    }

    inline void checkParameterRange (juce::AudioProcessor& p)
    {
        for (auto* parameter : p.getParameters())
        {
            const float v = parameter->getValue();
            if (! (v >= 0.0f && v <= 1.0f))
            {
                std::fprintf (stderr, "fuzz: parameter %d (%s) is %g\n", parameter->getParameterIndex(),
                              parameter->getName (64).toRawUTF8(), static_cast<double> (v));
                fail ("a parameter value lies outside [0, 1]");
            }
        }
    }

    inline void checkOutput (const juce::AudioBuffer<float>& buffer)
    {
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
            {
                const float s = buffer.getSample (ch, i);
                if (! std::isfinite (s) || std::abs (s) > 1.0f)
                {
                    std::fprintf (stderr, "fuzz: channel %d sample %d is %g\n", ch, i, static_cast<double> (s));
                    fail ("an output sample is not finite or exceeds full scale");
                }
            }
    }

    // Every parameter change the processor tells its host of. A host takes the
    // value it is told as it comes, so each one, the ignored parameter's too,
    // must be one a parameter can hold; the fault is raised here, under the
    // call that told it.
    struct NotificationCounter final : juce::AudioProcessorListener
    {
        int ignoredIndex = -1; // a parameter whose changes may come with any block
        int count = 0;
        int lastIndex = -1; // the parameter last counted, for the report

        void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float newValue) override
        {
            if (! (newValue >= 0.0f && newValue <= 1.0f))
            {
                std::fprintf (stderr, "fuzz: the host was told parameter %d is %g\n", index, static_cast<double> (newValue));
                fail ("a parameter change told to the host is not finite or lies outside [0, 1]");
            }
            if (index != ignoredIndex)
            {
                ++count;
                lastIndex = index;
            }
        }
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

        void expectNone (const char* what) const
        {
            if (count == 0)
                return;
            std::fprintf (stderr, "fuzz: %d parameter changes told, the last of parameter %d\n", count, lastIndex);
            fail (what);
        }
    };

    // What a state of ours holds, as a processor writes it: the root, some of
    // its named properties (whole numbers), and one "PARAM" child with an "id"
    // and a "value" in range for each parameter.
    struct StateShape
    {
        struct Parameter
        {
            juce::String id;
            double start = 0.0, end = 0.0;
            bool whole = false; // a switch, a choice or an int: it holds whole numbers only
        };

        juce::Identifier root;
        std::vector<juce::String> rootProperties;
        std::vector<Parameter> parameters;
    };

    inline StateShape shapeOf (juce::AudioProcessorValueTreeState& parameters, std::vector<juce::String> rootProperties)
    {
        StateShape shape { parameters.state.getType(), std::move (rootProperties), {} };
        for (auto* candidate : parameters.processor.getParameters())
            if (const auto* parameter = dynamic_cast<const juce::RangedAudioParameter*> (candidate))
            {
                const auto& range = parameter->getNormalisableRange();
                // Named here rather than asked of the reader, so that a reader
                // that mistook a kind would not also loosen this check.
                const bool whole = dynamic_cast<const juce::AudioParameterBool*> (parameter) != nullptr
                                   || dynamic_cast<const juce::AudioParameterChoice*> (parameter) != nullptr
                                   || dynamic_cast<const juce::AudioParameterInt*> (parameter) != nullptr;
                shape.parameters.push_back ({ parameter->paramID, range.start, range.end, whole });
            }
        return shape;
    }

    // Ours are under a kilobyte; every value at its longest spelling (seventeen
    // digits, a sign and an exponent) stays under two. Anything taken in beyond
    // what a state of ours holds would be saved again with every later save.
    inline constexpr size_t maxSavedState = 4096;

    // A number as a saved value must be: the whole text, finite.
    inline bool readsAsFiniteNumber (const juce::String& text, double& value)
    {
        const auto number = NumberText::readLeading (text);
        value = number.value;
        return number.found && number.length == text.getNumBytesAsUTF8() && std::isfinite (number.value);
    }

    [[noreturn]] inline void failOnSavedState (const juce::String& detail, const char* what)
    {
        std::fprintf (stderr, "fuzz: saved state: %s\n", detail.toRawUTF8());
        fail (what);
    }

    // The state a processor saves after a block it accepted must itself be
    // accepted, small, and hold nothing but a state of ours.
    inline void checkSavedState (const void* data, size_t size, const StateShape& shape)
    {
        if (size > maxSavedState)
            failOnSavedState (juce::String (size) + " bytes", "a saved state is larger than any state of ours");

        const auto root = StateBlob::parse (data, static_cast<int> (size), shape.root);
        if (root == nullptr)
            fail ("a saved state is refused when it is loaded again");

        for (int i = 0; i < root->getNumAttributes(); ++i)
        {
            const auto& name = root->getAttributeName (i);
            double value = 0.0;
            if (std::find (shape.rootProperties.begin(), shape.rootProperties.end(), name) == shape.rootProperties.end())
                failOnSavedState (name, "a saved state's root holds a property no state of ours has");
            if (! readsAsFiniteNumber (root->getAttributeValue (i), value) || value != std::trunc (value))
                failOnSavedState (name + "=" + root->getAttributeValue (i).quoted(), "a saved root property is not a whole number");
        }

        std::vector<bool> seen (shape.parameters.size(), false);
        for (const auto* child : root->getChildIterator())
        {
            const auto id = child->getStringAttribute ("id");
            if (! child->hasTagName ("PARAM") || child->getNumAttributes() != 2 || ! child->hasAttribute ("value"))
                failOnSavedState (child->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader()),
                                  "a saved state holds an element no state of ours has");

            const auto at = std::find_if (shape.parameters.begin(), shape.parameters.end(),
                                          [&] (const auto& parameter) { return parameter.id == id; });
            if (at == shape.parameters.end())
                failOnSavedState (id, "a saved state holds a parameter no state of ours has");
            const auto index = static_cast<size_t> (at - shape.parameters.begin());
            if (seen[index])
                failOnSavedState (id, "a saved state holds a parameter twice");
            seen[index] = true;

            double value = 0.0;
            if (! readsAsFiniteNumber (child->getStringAttribute ("value"), value) || value < at->start || value > at->end)
                failOnSavedState (id + "=" + child->getStringAttribute ("value").quoted(),
                                  "a saved parameter value is not a finite number in its range");
            // Such a value off its steps is not what the parameter holds: the
            // host would hear of a change each time the state is loaded.
            if (at->whole && value != std::trunc (value))
                failOnSavedState (id + "=" + child->getStringAttribute ("value").quoted(),
                                  "a saved switch, choice or int holds a value between its steps");
        }

        if (std::find (seen.begin(), seen.end(), false) != seen.end())
            fail ("a saved state leaves a parameter out");
    }

    // Where two saved states part, for the report: the text of each from a
    // little before the first byte that differs past the 8-byte header (whose
    // length field differs with any text of another length).
    inline void printWhereStatesDiffer (const void* expected, size_t expectedSize, const void* actual, size_t actualSize)
    {
        const auto* a = static_cast<const char*> (expected);
        const auto* b = static_cast<const char*> (actual);
        size_t at = std::min<size_t> ({ 8, expectedSize, actualSize });
        while (at < expectedSize && at < actualSize && a[at] == b[at])
            ++at;
        const auto from = std::max<size_t> (at > 40 ? at - 40 : 0, std::min<size_t> ({ 8, expectedSize, actualSize }));
        const auto excerpt = [from] (const char* text, size_t size)
        { return juce::String::fromUTF8 (text + std::min (from, size), static_cast<int> (std::min<size_t> (size - std::min (from, size), 100))); };
        std::fprintf (stderr, "fuzz: states differ from byte %zu:\nfuzz:   was  %s\nfuzz:   now  %s\n", at,
                      excerpt (a, expectedSize).toRawUTF8(), excerpt (b, actualSize).toRawUTF8());
    }

    // What a block does to a processor, as far as it is the processor's to
    // decide: two instances given the same block from the same start must
    // agree on all of it, to the bit. Their output need not agree: the
    // engines' modulators (the reverb's, the doubler's) run on through a
    // reset by design, so what an instance plays hangs on how much it has
    // played before; every block each one plays is checked on its own.
    struct Outcome
    {
        bool accepted = false;
        std::vector<char> state;
        std::vector<float> values;
        int notifications = 0;
    };

    inline void expectSameOutcome (const Outcome& expected, const Outcome& actual, const char* what)
    {
        const char* differs = expected.accepted != actual.accepted           ? "the verdict"
                              : expected.state != actual.state               ? "the saved state"
                              : expected.values != actual.values             ? "a parameter value"
                              : expected.notifications != actual.notifications ? "the parameter changes told to the host"
                                                                             : nullptr;
        if (differs != nullptr)
        {
            std::fprintf (stderr, "fuzz: %s differs\n", differs);
            if (expected.state != actual.state)
                printWhereStatesDiffer (expected.state.data(), expected.state.size(), actual.state.data(), actual.state.size());
            fail (what);
        }
    }
}
