#include "engine/vocalchain/NerrinProcessor.h"
#include "engine/vocoder/LumtaroProcessor.h"
#include "engine/vocoder/SavedStateCheck.h"
#include "tests/common/BinaryXmlBlock.h"

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <string>

// What a host's load of a state block and its next save cost, for a state of
// the processor's own and for the most costly blocks of about a megabyte: both
// those the check refuses and the largest of each kind it lets through. Bytes
// processed are the block's, so that the cost per byte of a large block can be
// set against an ordinary state's (whose figure also carries the fixed cost of
// a load and a save, which a large block spreads over far more bytes).
namespace
{
    using StateBlob::Fault;

    // The text of a block as large as the check lets in: the 8-byte header and
    // the 0 byte that ends the text take the rest.
    constexpr size_t fullText = static_cast<size_t> (StateBlob::maxBlockSize) - 9;

    const std::string declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";

    using binary_xml::blockOf;

    // Plain text: no number, no reference, nothing for either reader to stop at.
    std::string plain (size_t length) { return std::string (length, 'v'); }

    // `make (n)` gives the text with each of its `values` values n characters
    // long; this picks the largest n that still fits a block.
    template <typename Make>
    std::string filled (Make make, size_t values)
    {
        return make ((fullText - make (0).size()) / values);
    }

    // As many items as fit between head and tail in a full block; `item (i)`
    // gives the i-th.
    template <typename Item>
    std::string asManyAsFit (const std::string& head, Item item, const std::string& tail)
    {
        auto text = head;
        for (int i = 0;; ++i)
        {
            const auto next = item (i);
            if (text.size() + next.size() + tail.size() > fullText)
                return text + tail;
            text += next;
        }
    }

    std::string fourDigits (int i)
    {
        auto digits = std::to_string (i);
        return std::string (4 - digits.size(), '0') + digits;
    }

    // Each maker takes the root tag of the processor's state, so that an
    // accepted block goes all the way through the reading of a state.
    std::string manyAttributes (const std::string& root)
    {
        return asManyAsFit (declaration + "<" + root, [] (int i) { return " a" + std::to_string (i) + "=\"\""; }, "/>");
    }

    std::string mostAttributesAccepted (const std::string& root)
    {
        constexpr int count = StateBlob::maxAttributes;
        return filled ([&] (size_t length)
                       {
                           auto text = declaration + "<" + root;
                           for (int i = 0; i < count; ++i)
                               text += " a" + fourDigits (i) + "=\"" + plain (length) + "\"";
                           return text + "/>";
                       },
                       count);
    }

    // Each name is filed in JUCE's sorted pool of names, found by comparing it
    // with others: names that differ only at their end make every comparison
    // read them whole.
    std::string longestNamesAccepted (const std::string& root)
    {
        constexpr int count = StateBlob::maxAttributes;
        return filled ([&] (size_t length)
                       {
                           auto text = declaration + "<" + root;
                           for (int i = 0; i < count; ++i)
                               text += " a" + plain (length) + fourDigits (i) + "=\"\"";
                           return text + "/>";
                       },
                       count);
    }

    std::string manyElements (const std::string& root)
    {
        return asManyAsFit (declaration + "<" + root + ">", [] (int) { return std::string ("<a/>"); }, "</" + root + ">");
    }

    // Every element carries its share of the attributes, each with a long value.
    std::string mostElementsAccepted (const std::string& root)
    {
        constexpr int elements = StateBlob::maxElements;
        constexpr int attributesEach = StateBlob::maxAttributes / elements;
        return filled ([&] (size_t length)
                       {
                           const auto attributes = [&]
                           {
                               std::string text;
                               for (int i = 0; i < attributesEach; ++i)
                                   text += " a" + std::to_string (i) + "=\"" + plain (length) + "\"";
                               return text;
                           };
                           auto text = declaration + "<" + root + attributes() + ">";
                           for (int i = 1; i < elements; ++i)
                               text += "<PARAM" + attributes() + "/>";
                           return text + "</" + root + ">";
                       },
                       StateBlob::maxAttributes);
    }

    std::string manyReferences (const std::string& root)
    {
        return asManyAsFit (declaration + "<" + root + " a=\"", [] (int) { return std::string ("&gt;"); }, "\"/>");
    }

    // JUCE appends each reference, and the text before it, to the value read
    // so far, finding its end each time and, as the buffer grows by no more
    // than it needs, copying it too: the references cost most at the end of
    // the longest value, each after a plain character.
    std::string mostReferencesAccepted (const std::string& root)
    {
        std::string references;
        for (int i = 0; i < StateBlob::maxReferences; ++i)
            references += "v&gt;";
        return filled ([&] (size_t length) { return declaration + "<" + root + " a=\"" + plain (length) + references + "\"/>"; }, 1);
    }

    std::string oneLongValue (const std::string& root)
    {
        return filled ([&] (size_t length) { return declaration + "<" + root + " a=\"" + plain (length) + "\"/>"; }, 1);
    }

    std::string longNumbers (const std::string& root)
    {
        const std::string number (StateBlob::maxDigitRun, '7');
        return asManyAsFit (declaration + "<" + root + " a=\"", [&] (int) { return number + " "; }, "\"/>");
    }

    // Numbers as long as the check lets in, each so close to halfway between
    // two doubles (here, zero and the smallest) that rounding it needs all its
    // digits.
    std::string numbersHardestToRound (const std::string& root)
    {
        const std::string number = "2470328229206232720882843964341106861825.2990130716238221279284125033775363510437e-363 ";
        return asManyAsFit (declaration + "<" + root + " a=\"", [&] (int) { return number; }, "\"/>");
    }

    struct Case
    {
        const char* name;
        std::string (*make) (const std::string& root); // nullptr: the state the processor saves itself
        Fault fault;                                     // what the check finds in the block
    };

    const Case cases[] = {
        { "ordinary",              nullptr,                Fault::none },
        { "attributes/refused",    manyAttributes,         Fault::tooMany },
        { "attributes/accepted",   mostAttributesAccepted, Fault::none },
        { "long names/accepted",   longestNamesAccepted,   Fault::none },
        { "elements/refused",      manyElements,           Fault::tooMany },
        { "elements/accepted",     mostElementsAccepted,   Fault::none },
        { "references/refused",    manyReferences,         Fault::tooMany },
        { "references/accepted",   mostReferencesAccepted, Fault::none },
        { "long value/accepted",   oneLongValue,           Fault::none },
        { "long numbers/accepted", longNumbers,            Fault::none },
        { "hard numbers/accepted", numbersHardestToRound,  Fault::none },
    };

    const char* nameOf (Fault fault)
    {
        switch (fault)
        {
            case Fault::none:         return "accepted";
            case Fault::badHeader:    return "refused: header";
            case Fault::tooLarge:     return "refused: too large";
            case Fault::notUtf8:      return "refused: not UTF-8";
            case Fault::notOurMarkup: return "refused: markup";
            case Fault::badReference: return "refused: reference";
            case Fault::tooDeep:      return "refused: too deep";
            case Fault::badNumber:    return "refused: number";
            case Fault::tooMany:      return "refused: too many";
        }
        return "?";
    }

    template <typename Processor>
    void loadAndSave (benchmark::State& state, const Case& c)
    {
        juce::ScopedJuceInitialiser_GUI juce;
        Processor processor;

        juce::MemoryBlock saved;
        processor.getStateInformation (saved);
        const auto root = processor.parameters.state.getType().toString().toStdString();
        const auto block = c.make == nullptr ? saved : blockOf (c.make (root));
        const auto size = static_cast<int> (block.getSize());

        // A block that is not what its case says would measure something else.
        const auto fault = StateBlob::findFault (block.getData(), size);
        const bool read = fault == Fault::none && juce::AudioProcessor::getXmlFromBinary (block.getData(), size) != nullptr;
        if (fault != c.fault || (c.fault == Fault::none && ! read))
        {
            state.SkipWithError ((std::string ("the block is ") + nameOf (fault) + ", not " + nameOf (c.fault)).c_str());
            return;
        }

        for (auto _ : state)
        {
            processor.setStateInformation (block.getData(), size);
            processor.getStateInformation (saved);
            benchmark::DoNotOptimize (saved.getData());
        }

        state.SetBytesProcessed (static_cast<std::int64_t> (state.iterations()) * size);
        state.counters["blockBytes"] = size;
        state.SetLabel (nameOf (fault));
    }
}

int main (int argc, char** argv)
{
    for (const auto& c : cases)
    {
        benchmark::RegisterBenchmark ((std::string ("Lumtaro/") + c.name).c_str(),
                                      [&c] (benchmark::State& state) { loadAndSave<LumtaroProcessor> (state, c); })
            ->Unit (benchmark::kMicrosecond);
        benchmark::RegisterBenchmark ((std::string ("Nerrin/") + c.name).c_str(),
                                      [&c] (benchmark::State& state) { loadAndSave<NerrinProcessor> (state, c); })
            ->Unit (benchmark::kMicrosecond);
    }

    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
