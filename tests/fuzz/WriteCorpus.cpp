// Writes the seed corpus of the three state fuzz targets: valid states of
// every kind the processors and the bundles meet, and one small block for
// each kind of fault found in JUCE's reading of a state.
//   fuzz_corpus_writer DIRECTORY   (writes DIRECTORY/<target>/*.bin)

#include "engine/vocalchain/FactoryPresets.h"
#include "tests/fuzz/ByteStream.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tests/fuzz/KnownStates.h"

#include <cstdio>
#include <initializer_list>
#include <string>

namespace
{
    using Bytes = juce::MemoryBlock;

    Bytes binaryXml (const juce::String& text)
    {
        const auto xml = juce::parseXML (text);
        if (xml == nullptr)
            fuzz::fail ("a corpus state does not parse");
        Bytes block;
        juce::AudioProcessor::copyXmlToBinary (*xml, block);
        return block;
    }

    template <typename Processor, typename SetUp>
    Bytes stateOf (SetUp&& setUp)
    {
        Processor p;
        setUp (p);
        Bytes block;
        p.getStateInformation (block);
        return block;
    }

    // A vocoder state as an older build wrote it: a version attribute (none
    // before version 2) and values for the parameters that migrate.
    juce::String vocoderState (const juce::String& tag, const juce::String& versionAttribute)
    {
        return "<" + tag + " " + versionAttribute + " uiWidth=\"1100\" uiKeys=\"1\">"
               "<PARAM id=\"carrier\" value=\"2\"/><PARAM id=\"bands\" value=\"1\"/>"
               "<PARAM id=\"unison\" value=\"1\"/><PARAM id=\"carrierSolo\" value=\"1\"/>"
               "<PARAM id=\"mix\" value=\"0.3\"/><PARAM id=\"formant\" value=\"-5\"/>"
               "<PARAM id=\"level\" value=\"-9.5\"/><PARAM id=\"voices\" value=\"5\"/>"
               "</" + tag + ">";
    }

    // The blocks that JUCE's XML reading does not survive, each as small as
    // it comes, around the given root tag.
    std::vector<std::pair<std::string, Bytes>> faultBlocks (const std::string& root, const std::string& parameterId)
    {
        std::string nested;
        for (int i = 0; i < 20000; ++i)
            nested += "<a>";

        return {
            // After a start tag, a processing instruction sends the parser
            // back to where it was, for ever.
            { "fault-pi-inside-element.bin", fuzz::rawBlock ("<a><?\?>c", false) },
            // A UTF-8 lead byte as the text's last byte: stepping over the
            // sequence it opens steps over the text's terminating zero too.
            { "fault-utf8-lead-at-end.bin", fuzz::rawBlock ("<a>\xc3", true) },
            // A character reference cut off by the end of the text: the
            // reader steps over the terminating zero after it.
            { "fault-charref-cut-off.bin", fuzz::rawBlock ("<a>&#x", true) },
            // Elements nested deeper than the stack lets JUCE's recursive
            // reader go (twice as deep as the sanitizer tree needs).
            { "fault-deep-nesting.bin", fuzz::rawBlock (nested, false) },
            // An exponent that overflows JUCE's reading of the number.
            { "fault-long-exponent.bin",
              fuzz::rawBlock ("<" + root + "><PARAM id=\"" + parameterId + "\" value=\"1e99999999999\"/></" + root + ">", true) },
        };
    }

    // One parameter of each kind a state holds, by its ID.
    struct ParameterKinds
    {
        const char* choice;
        const char* stepped; // an int, or a float on whole steps
        const char* plain;
        const char* toggle;
    };

    // For each parameter named, a value between its steps that rounds to the
    // value it holds in the known state: taken as it is read, it would be
    // saved again, and every load of that saved state would tell the host of
    // a change.
    template <typename Processor>
    std::string betweenStepsOf (std::initializer_list<const char*> ids, const std::string& rootAttributes)
    {
        Processor p;
        fuzz::putInKnownState (p);
        const auto root = p.parameters.state.getType().toString().toStdString();
        std::string text = "<" + root + rootAttributes + ">";
        for (const auto* id : ids)
        {
            const auto* parameter = p.parameters.getParameter (id);
            const auto& range = parameter->getNormalisableRange();
            const float held = parameter->convertFrom0to1 (parameter->getValue());
            const float offset = 0.3f * range.interval;
            const float between = held + offset <= range.end ? held + offset : held - offset;
            text += "<PARAM id=\"" + std::string (id) + "\" value=\"" + juce::String (between).toStdString() + "\"/>";
        }
        return text + "</" + root + ">";
    }

    // A switch, a choice, an int and a stepped float of the processor. The
    // vocoder's state is one of the current version, so that no migration
    // puts anything back on its default.
    Bytes betweenSteps (const std::string& root, const ParameterKinds& kinds)
    {
        return binaryXml (root == "PARAMETERS"
                              ? betweenStepsOf<LumtaroProcessor> ({ kinds.choice, kinds.stepped, kinds.toggle, "level" }, " stateVersion=\"3\"")
                              : betweenStepsOf<NerrinProcessor> ({ kinds.choice, kinds.stepped, kinds.toggle, "highCut" }, ""));
    }

    // JUCE's parameter tree takes a parameter's first change in the life of
    // an instance apart from any later one: a value between the steps of one
    // changed before stays in the tree as it was read, while one changed for
    // the first time is put back on its step. Nerrin's tempo, which the known
    // state leaves alone, is moved by the first block and set between its
    // steps by the second: replayed in name order, the second is saved
    // otherwise than on an instance made afresh (alone, it passes).
    std::vector<std::pair<std::string, Bytes>> firstChangeBlocks()
    {
        return {
            { "fault-first-change-1-tempo-moved.bin", binaryXml ("<NERRIN><PARAM id=\"tempo\" value=\"120\"/></NERRIN>") },
            { "fault-first-change-2-tempo-between-steps.bin", binaryXml (betweenStepsOf<NerrinProcessor> ({ "tempo" }, "")) },
        };
    }

    // Blocks of what the state reader has to leave out or mend, each about
    // as small as shows it.
    std::vector<std::pair<std::string, Bytes>> stateReaderBlocks (const std::string& root, const ParameterKinds& kinds)
    {
        // A saved "nan", taken as it is read, would reach the parameter, and
        // the host, as a NaN.
        std::string nan = "<" + root + ">";
        for (const auto* id : { kinds.choice, kinds.stepped, kinds.plain, kinds.toggle })
            nan += "<PARAM id=\"" + std::string (id) + "\" value=\"nan\"/>";
        nan += "</" + root + ">";

        // Attributes a state of ours does not have, kept, would be saved
        // again with every later save: these alone make a state several
        // times larger than any of ours (and stay within the check's bound).
        std::string unknownAttributes = "<" + root;
        for (int i = 0; i < 960; ++i)
            unknownAttributes += " a" + std::to_string (i) + "=\"" + std::to_string (i) + "\"";
        unknownAttributes += "><PARAM id=\"" + std::string (kinds.plain) + "\" value=\"0.5\"/></" + root + ">";

        // A '>' needs no reference inside a value, and JUCE's own writer
        // never leaves one there: a long run of them in an element of no
        // state of ours.
        const auto greaterThan = "<" + root + "><foreign value=\"" + std::string (8192, '>') + "\"/><PARAM id=\""
                                 + std::string (kinds.plain) + "\" value=\"0.5\"/></" + root + ">";

        return {
            { "fault-nan-saved-values.bin", binaryXml (nan) },
            { "fault-values-between-steps.bin", betweenSteps (root, kinds) },
            { "fault-many-unknown-attributes.bin", binaryXml (unknownAttributes) },
            { "fault-foreign-element-long-gt-attribute.bin", fuzz::rawBlock (greaterThan, true) },
        };
    }

    void write (const juce::File& directory, const std::string& name, const Bytes& block)
    {
        directory.createDirectory();
        if (! directory.getChildFile (name).replaceWithData (block.getData(), block.getSize()))
            fuzz::fail ("cannot write a corpus file");
        std::printf ("%s/%s (%zu bytes)\n", directory.getFileName().toRawUTF8(), name.c_str(), block.getSize());
    }

    // The bytes IComponent::getState gives for a bundle after the given state.
    Bytes bundleState (const char* fileName, const Bytes& processorState, int flipBit = -1)
    {
        juce::VST3PluginFormat format;
        juce::OwnedArray<juce::PluginDescription> found;
        format.findAllTypesForFile (found, juce::File (TALVANO_VST3_DIR).getChildFile (fileName).getFullPathName());
        if (found.size() != 1)
            fuzz::fail ("the bundle does not hold exactly one plug-in");
        juce::String error;
        auto instance = format.createInstanceFromDescription (*found[0], fuzz::rate, fuzz::blockSize, error);
        if (instance == nullptr)
            fuzz::fail ("cannot instantiate a bundle");
        auto* component = fuzz::componentOf (*instance);

        fuzz::ByteStream in (processorState.getData(), processorState.getSize());
        component->setState (&in);
        fuzz::ByteStream out;
        component->getState (&out);
        Bytes state (out.contents().data(), out.contents().size());

        // The trailer's size field sits just before the 15-byte magic.
        if (flipBit >= 0)
        {
            auto* sizeField = static_cast<std::uint8_t*> (state.getData()) + state.getSize() - 15 - 8;
            sizeField[flipBit / 8] ^= static_cast<std::uint8_t> (1u << (flipBit % 8));
        }
        return state;
    }

    // A processor's block followed by the trailer the wrapper wrote after
    // its own state in `saved`.
    Bytes withTrailerOf (const Bytes& saved, const Bytes& processorState)
    {
        const auto split = fuzz::splitWrapperState (saved.getData(), saved.getSize());
        if (! split.hasTrailer)
            fuzz::fail ("the bundle wrote no trailer");
        auto block = processorState;
        block.append (static_cast<const char*> (saved.getData()) + split.processorBytes, saved.getSize() - split.processorBytes);
        return block;
    }
}

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf (stderr, "usage: %s DIRECTORY\n", argv[0]);
        return 2;
    }
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    const juce::File root (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));

    const std::vector<std::pair<std::string, Bytes>> vocoder {
        { "valid-vocoder-v3-default.bin", stateOf<LumtaroProcessor> ([] (auto&) {}) },
        { "valid-vocoder-v3-changed.bin", stateOf<LumtaroProcessor> ([] (auto& p) { fuzz::putInKnownState (p); }) },
        { "valid-vocoder-v1.bin", binaryXml (vocoderState ("PARAMETERS", "")) },
        { "valid-vocoder-v2.bin", binaryXml (vocoderState ("PARAMETERS", "stateVersion=\"2\"")) },
        { "valid-vocoder-v7.bin", binaryXml (vocoderState ("PARAMETERS", "stateVersion=\"7\"")) },
        { "valid-vocoder-v1-lowercase-root.bin", binaryXml (vocoderState ("parameters", "")) },
        { "valid-vocoder-v3-mixed-case-root.bin", binaryXml (vocoderState ("Parameters", "stateVersion=\"3\"")) },
    };

    std::vector<std::pair<std::string, Bytes>> nerrin {
        { "valid-nerrin-default.bin", stateOf<NerrinProcessor> ([] (auto&) {}) },
        { "valid-nerrin-changed.bin", stateOf<NerrinProcessor> ([] (auto& p) { fuzz::putInKnownState (p); }) },
        { "valid-nerrin-lowercase-root.bin",
          binaryXml ("<nerrin uiWidth=\"777\"><PARAM id=\"comp\" value=\"0.1\"/><PARAM id=\"delayDiv\" value=\"4\"/>"
                     "<PARAM id=\"verbOn\" value=\"0\"/><PARAM id=\"output\" value=\"-6\"/></nerrin>") },
    };
    for (int i = 0; i < static_cast<int> (factoryPresets.size()); ++i)
    {
        const auto name = juce::String (factoryPresets[static_cast<size_t> (i)].name).toLowerCase().replace (" ", "-");
        nerrin.push_back ({ ("valid-nerrin-preset-" + name + ".bin").toStdString(),
                            stateOf<NerrinProcessor> ([i] (auto& p) { p.loadPreset (i); }) });
    }

    const auto vocoderDir = root.getChildFile ("lumtaro_state_fuzz");
    const auto nerrinDir = root.getChildFile ("nerrin_state_fuzz");
    const auto bundleDir = root.getChildFile ("bundle_state_fuzz");

    for (const auto& [name, block] : vocoder)
        write (vocoderDir, name, block);
    for (const auto& [name, block] : nerrin)
        write (nerrinDir, name, block);
    for (const auto& [name, block] : faultBlocks ("PARAMETERS", "mix"))
        write (vocoderDir, name, block);
    for (const auto& [name, block] : faultBlocks ("NERRIN", "comp"))
        write (nerrinDir, name, block);
    const auto vocoderReaderBlocks = stateReaderBlocks ("PARAMETERS", { "carrier", "voices", "mix", "sustain" });
    const auto nerrinReaderBlocks = stateReaderBlocks ("NERRIN", { "delayDiv", "tempo", "comp", "verbOn" });
    for (const auto& [name, block] : vocoderReaderBlocks)
        write (vocoderDir, name, block);
    for (const auto& [name, block] : nerrinReaderBlocks)
        write (nerrinDir, name, block);
    for (const auto& [name, block] : firstChangeBlocks())
        write (nerrinDir, name, block);

    // The bundles' corpus: each state as the wrapper writes it, with its
    // trailer, and the wrapper's own fault, a saved state whose trailer size
    // has one bit flipped.
    const auto lumtaroSaved = bundleState ("Lumtaro.vst3", vocoder[1].second);
    const auto nerrinSaved = bundleState ("Nerrin.vst3", nerrin[1].second);
    for (const auto& [name, block] : vocoder)
        write (bundleDir, name, withTrailerOf (lumtaroSaved, block));
    for (const auto& [name, block] : nerrin)
        write (bundleDir, name, withTrailerOf (nerrinSaved, block));
    write (bundleDir, "fault-trailer-size-bit-flip.bin", bundleState ("Lumtaro.vst3", vocoder[1].second, 40));
    for (const auto& [name, block] : faultBlocks ("PARAMETERS", "mix"))
        if (name != "fault-deep-nesting.bin")
            write (bundleDir, name, block);
    const auto suffixed = [] (const std::string& name, const char* suffix)
    { return name.substr (0, name.size() - 4) + suffix + ".bin"; };
    for (const auto& [name, block] : vocoderReaderBlocks)
        write (bundleDir, suffixed (name, "-vocoder"), withTrailerOf (lumtaroSaved, block));
    for (const auto& [name, block] : nerrinReaderBlocks)
        write (bundleDir, suffixed (name, "-nerrin"), withTrailerOf (nerrinSaved, block));
    return 0;
}
