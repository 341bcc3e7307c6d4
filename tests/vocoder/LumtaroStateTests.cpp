/*
 * Tests how the processor saves and loads its state: the layout of the saved block, exact round
 * trips, refusal of unusable or foreign blocks, and the upgrade of older state versions. The
 * helpers turn a processor or XML text into a block and back. allValues takes a snapshot of the
 * normalised parameters so a test can compare before and after a refused load. ChangeCounter
 * listens on the processor to record which parameter changes reach the host, and in what order.
 * Each test builds its own processors, so no state passes between tests.
 */
#include "LumtaroTestSupport.h"
#include "tests/common/DamagedStateBlocks.h"

#include <gtest/gtest.h>

#include <map>
#include <random>

using namespace lumtaro_test;

namespace
{
    // Wraps getStateInformation so tests can compare whole blocks byte for byte.
    juce::MemoryBlock save (LumtaroProcessor& p)
    {
        juce::MemoryBlock block;
        p.getStateInformation (block);
        return block;
    }

    void load (LumtaroProcessor& p, const juce::MemoryBlock& block)
    {
        // setStateInformation takes an int size, hence the cast.
        p.setStateInformation (block.getData(), static_cast<int> (block.getSize()));
    }

    juce::MemoryBlock blockFromXml (const juce::String& xmlText)
    {
        juce::MemoryBlock block;
        // The result of parseXML is dereferenced, so the text given must be well-formed XML;
        // copyXmlToBinary adds JUCE's binary header around it.
        juce::AudioProcessor::copyXmlToBinary (*juce::parseXML (xmlText), block);
        return block;
    }

    // A state as an older build wrote it: the given root tag and version
    // property (none when empty) and a few parameter values.
    juce::String oldState (const juce::String& tag, const juce::String& versionAttribute)
    {
        // With an empty versionAttribute the tag is followed by two spaces, which XML allows. The
        // first four parameters are the ones a version-1 load resets; mix and formant must survive
        // every branch.
        return "<" + tag + " " + versionAttribute + " uiWidth=\"1100\">"
               "<PARAM id=\"carrier\" value=\"2\"/><PARAM id=\"bands\" value=\"1\"/>"
               "<PARAM id=\"unison\" value=\"1\"/><PARAM id=\"carrierSolo\" value=\"1\"/>"
               "<PARAM id=\"mix\" value=\"0.3\"/><PARAM id=\"formant\" value=\"-5\"/>"
               "</" + tag + ">";
    }

    std::vector<float> allValues (LumtaroProcessor& p)
    {
        std::vector<float> v;
        // Values are normalised to 0..1 and come in parameter order, so two snapshots compare
        // index by index.
        for (auto* param : p.getParameters())
            v.push_back (param->getValue());
        return v;
    }

    // The parameters the host heard of, in order, and the last value of each.
    struct ChangeCounter final : juce::AudioProcessorListener
    {
        // Keeps duplicates and order, so a test can look at the last few notifications.
        std::vector<int> changed;
        // Only the final value per index is kept.
        std::map<int, float> last;
        void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override
        {
            changed.push_back (index);
            last[index] = value;
        }
        // Only parameter notifications matter here; other changes are ignored.
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    };
}

TEST (LumtaroState, BlockIsMagicLengthSingleLineXmlAndATrailingZero)
{
    LumtaroProcessor p;
    const auto block = save (p);
    const auto* bytes = static_cast<const uint8_t*> (block.getData());
    const auto size = block.getSize();

    // A usable block needs 4 magic bytes, 4 length bytes, at least one text byte and the trailing
    // zero.
    ASSERT_GT (size, 9u);
    EXPECT_EQ (std::string (reinterpret_cast<const char*> (bytes), 4), "VC2!");
    // The length is a little-endian 32-bit count of the text alone, so a 200-byte block must carry
    // 191 (200 - 8 header - 1 zero).
    const uint32_t length = juce::ByteOrder::littleEndianInt (bytes + 4);
    EXPECT_EQ (length, size - 9);
    EXPECT_EQ (bytes[size - 1], 0);

    // The text read here excludes the trailing zero.
    const std::string text (reinterpret_cast<const char*> (bytes + 8), length);
    // JUCE's writer puts one space between the declaration and the root.
    const std::string declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
    EXPECT_EQ (text.rfind (declaration, 0), 0u) << text;
    // Skips whatever spaces follow the declaration to reach the root tag.
    const auto root = text.find_first_not_of (' ', declaration.size());
    const std::string rootStart = "<PARAMETERS stateVersion=\"3\"";
    EXPECT_EQ (text.substr (root, rootStart.size()), rootStart) << text;
    EXPECT_EQ (text.find ('\n'), std::string::npos);
    EXPECT_EQ (text.find ('\r'), std::string::npos);
}

TEST (LumtaroState, RoundTripRestoresEveryParameterAndTheViewProperties)
{
    LumtaroProcessor source;
    const struct { const char* id; float value; } values[] = {
        { "carrier", 2 }, { "unison", 1 }, { "voices", 6 }, { "pwm", 0.2f }, { "bands", 1 }, { "clarity", 0.15f },
        { "formant", -7.25f }, { "mix", 0.35f }, { "width", 0.05f }, { "level", -13.7f }, { "sustain", 1 },
        { "carrierSolo", 1 },
    };
    for (const auto& v : values)
        setParameter (source, v.id, v.value);
    source.parameters.state.setProperty ("uiWidth", 1380, nullptr);
    source.parameters.state.setProperty ("uiKeys", true, nullptr);

    const auto block = save (source);
    // Saving must be deterministic, or hosts would see a changed state on every save.
    EXPECT_EQ (block, save (source)) << "saving twice without changes must give identical blocks";
    // A block that already holds 14 bytes: getStateInformation must replace them, not append to
    // them.
    juce::MemoryBlock used ("an older state", 14);
    source.getStateInformation (used);
    EXPECT_EQ (used, block) << "what the memory block held before is replaced";

    LumtaroProcessor restored;
    load (restored, block);
    for (const auto& v : values)
        EXPECT_NEAR (parameterValue (restored, v.id), v.value, 1e-5f) << v.id;
    EXPECT_EQ (static_cast<int> (restored.parameters.state["uiWidth"]), 1380);
    EXPECT_TRUE (static_cast<bool> (restored.parameters.state["uiKeys"]));
    EXPECT_EQ (static_cast<int> (restored.parameters.state["stateVersion"]), 3);
    // A byte-identical re-save shows that the view properties and the version came through as well
    // as the parameters.
    EXPECT_EQ (save (restored), block);
}

TEST (LumtaroState, UnusableBlocksChangeNothing)
{
    LumtaroProcessor p;
    setParameter (p, "mix", 0.42f);
    setParameter (p, "carrier", 1.0f);
    const auto good = save (p);
    const auto before = allValues (p);

    // Writes the length as a little-endian 32-bit value; -20 becomes 0xFFFFFFEC, a huge unsigned
    // count.
    auto withLength = [&] (int32_t length)
    {
        auto b = good;
        auto* bytes = static_cast<uint8_t*> (b.getData());
        for (int i = 0; i < 4; ++i)
            bytes[4 + i] = static_cast<uint8_t> ((static_cast<uint32_t> (length) >> (8 * i)) & 0xFF);
        return b;
    };
    auto withMagic = [&] (const char* magic)
    {
        auto b = good;
        std::memcpy (b.getData(), magic, 4);
        return b;
    };

    // The last case declares a length of 0x10 = 16, matching the 16 characters of its text, so
    // only the XML parse can refuse it. "foreign root" is a well-formed JUCE block whose root is
    // not PARAMETERS.
    const struct { juce::MemoryBlock block; const char* what; } cases[] = {
        { juce::MemoryBlock(), "empty" },
        { juce::MemoryBlock (good.getData(), 8), "header only" },
        { withMagic ("VC1!"), "wrong magic" },
        { withLength (0), "zero length" },
        { withLength (-20), "negative length" },
        { blockFromXml ("<NERRIN uiWidth=\"900\"><PARAM id=\"mix\" value=\"0.9\"/></NERRIN>"), "foreign root" },
        { [] { juce::MemoryBlock b; b.append ("VC2!", 4); const char t[] = "\x10\0\0\0this is not xml!"; b.append (t, sizeof (t)); return b; }(),
          "text that is not XML" },
    };

    for (const auto& c : cases)
    {
        // One processor takes every case in turn, and each is compared against the same snapshot.
        p.setStateInformation (c.block.getData(), static_cast<int> (c.block.getSize()));
        EXPECT_EQ (allValues (p), before) << c.what;
    }

    // A length field larger than the block: only the bytes present are read.
    const auto overlong = withLength (1 << 20);
    // A fresh processor starts with mix at 1.0 (as the root-tag test expects), so reading 0.42
    // shows that the overlong block was taken.
    LumtaroProcessor q;
    load (q, overlong);
    EXPECT_NEAR (parameterValue (q, "mix"), 0.42f, 1e-6f);
}

TEST (LumtaroState, RootTagIsComparedWithoutRegardToCaseAndNothingElse)
{
    // Only an exact match ignoring case is taken; a prefix, a suffix or a shorter name is refused.
    const struct { const char* tag; bool taken; } cases[] = {
        { "PARAMETERS", true }, { "parameters", true }, { "Parameters", true },
        { "x:PARAMETERS", false }, { "PARAMETERS2", false }, { "PARAMETER", false }, { "PARAM", false }, { "NERRIN", false },
    };
    for (const auto& c : cases)
    {
        LumtaroProcessor p;
        const juce::String tag (c.tag);
        load (p, blockFromXml ("<" + tag + " stateVersion=\"3\"><PARAM id=\"mix\" value=\"0.25\"/></" + tag + ">"));
        // A refused load leaves the default mix of 1.0 and no stateVersion property on a fresh
        // processor.
        EXPECT_NEAR (parameterValue (p, "mix"), c.taken ? 0.25f : 1.0f, 1e-6f) << c.tag;
        EXPECT_EQ (p.parameters.state.hasProperty ("stateVersion"), c.taken) << c.tag;
    }
}

TEST (LumtaroState, VersionOneResetsFourParametersThroughTheHost)
{
    LumtaroProcessor p;
    ChangeCounter counter;
    p.addListener (&counter);
    // An empty attribute means no stateVersion, which is read as version 1.
    load (p, blockFromXml (oldState ("PARAMETERS", "")));
    p.removeListener (&counter);

    // The block held carrier 2, bands 1, unison 1 and carrierSolo 1; these are the defaults they
    // are reset to.
    EXPECT_EQ (parameterValue (p, "carrier"), 0.0f);
    EXPECT_EQ (parameterValue (p, "bands"), 5.0f);
    EXPECT_EQ (parameterValue (p, "unison"), 0.0f);
    EXPECT_EQ (parameterValue (p, "carrierSolo"), 0.0f);
    EXPECT_NEAR (parameterValue (p, "mix"), 0.3f, 1e-6f);
    EXPECT_NEAR (parameterValue (p, "formant"), -5.0f, 1e-6f);
    EXPECT_EQ (static_cast<int> (p.parameters.state["stateVersion"]), 3);
    EXPECT_EQ (static_cast<int> (p.parameters.state["uiWidth"]), 1100);

    // After the exchange of the tree, carrier, unison, bands and carrierSolo
    // are reset in that order, each told to the host.
    ASSERT_GE (counter.changed.size(), 4u);
    const std::vector<int> lastFour (counter.changed.end() - 4, counter.changed.end());
    // Indices 0, 1, 4 and 11 are carrier, unison, bands and carrierSolo, as the next test's table
    // shows. Earlier notifications come from the exchange of the tree.
    EXPECT_EQ (lastFour, (std::vector<int> { 0, 1, 4, 11 }));
}

// Each version branch of a load: what the parameters hold, what the host
// last heard of each, the version the tree then carries and the one saved next.
TEST (LumtaroState, EachVersionLoadsAsItsBranchSaysAndSavesTheCurrentVersion)
{
    // reset is true for every version below 2, including a missing, zero, negative or non-numeric
    // one; "1.9" is cut to 1. after is the stateVersion in the tree once loaded: values below 3
    // become 3, while 4 and 7 are kept.
    const struct { const char* attribute; bool reset; int after; } cases[] = {
        { "", true, 3 },                              // absent: version 1
        { "stateVersion=\"0\"", true, 3 },
        { "stateVersion=\"-4\"", true, 3 },
        { "stateVersion=\"1\"", true, 3 },
        { "stateVersion=\"1.9\"", true, 3 },          // a whole number: 1
        { "stateVersion=\"old\"", true, 3 },          // no number: as absent
        { "stateVersion=\"2\"", false, 3 },
        { "stateVersion=\"3\"", false, 3 },
        { "stateVersion=\"4\"", false, 4 },
        { "stateVersion=\"7\"", false, 7 },
    };

    // Index, the value the block saves and the default a reset gives, normalised.
    const struct { const char* id; int index; float saved, reset; } reset[] = {
        { "carrier", 0, 1.0f, 0.0f }, { "unison", 1, 1.0f, 0.0f }, { "bands", 4, 0.2f, 1.0f }, { "carrierSolo", 11, 1.0f, 0.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.attribute);
        LumtaroProcessor p;
        ChangeCounter told;
        p.addListener (&told);
        load (p, blockFromXml (oldState ("PARAMETERS", c.attribute)));
        p.removeListener (&told);

        for (const auto& r : reset)
        {
            // These expectations are normalised: bands saved as 1 reads 0.2, and its default of 5
            // reads 1.0.
            const float expected = c.reset ? r.reset : r.saved;
            EXPECT_FLOAT_EQ (p.getParameters()[r.index]->getValue(), expected) << r.id;
            // In both branches the host must have heard of each of the four parameters, and last
            // of the value it now holds.
            ASSERT_EQ (told.last.count (r.index), 1u) << r.id;
            EXPECT_FLOAT_EQ (told.last[r.index], expected) << r.id << ": the host last heard another value";
        }
        // The other parameters come from the block in every branch.
        EXPECT_NEAR (parameterValue (p, "mix"), 0.3f, 1e-6f);
        EXPECT_NEAR (parameterValue (p, "formant"), -5.0f, 1e-6f);
        EXPECT_EQ (static_cast<int> (p.parameters.state["uiWidth"]), 1100);
        EXPECT_EQ (static_cast<int> (p.parameters.state["stateVersion"]), c.after);

        // A save always writes the current version, also over a newer one.
        const auto block = save (p);
        // The block is parsed back so the written attribute itself can be checked.
        const auto saved = juce::AudioProcessor::getXmlFromBinary (block.getData(), static_cast<int> (block.getSize()));
        ASSERT_NE (saved, nullptr);
        EXPECT_EQ (saved->getStringAttribute ("stateVersion"), "3");
        // Saving also rewrites the tree's property, so a loaded 7 becomes 3.
        EXPECT_EQ (static_cast<int> (p.parameters.state["stateVersion"]), 3);
    }
}

TEST (LumtaroState, RandomAndMutatedBlobsNeverCrashAndRejectedOnesChangeNothing)
{
    LumtaroProcessor p;
    setParameter (p, "formant", 4.0f);
    setParameter (p, "level", -3.0f);
    const auto good = save (p);

    // A fixed seed lets a failing round number be replayed.
    std::mt19937 rng (99);
    std::uniform_int_distribution<int> byte (0, 255);

    for (int round = 0; round < 4000; ++round)
    {
        juce::MemoryBlock blob;
        if (round % 2 == 0)
        {
            // Mutations of a valid block: flipped bytes, cut tails, grown tails.
            blob = good;
            auto* bytes = static_cast<uint8_t*> (blob.getData());
            // Between 1 and 7 bytes are changed, depending on the round.
            const int flips = 1 + round % 7;
            for (int f = 0; f < flips; ++f)
                bytes[static_cast<size_t> (rng()) % blob.getSize()] = static_cast<uint8_t> (byte (rng));
            // Truncates to a random size below the original, possibly zero.
            if (round % 6 == 0)
                blob.setSize (static_cast<size_t> (rng()) % blob.getSize());
        }
        else
        {
            // Odd rounds build 0 to 63 random bytes; those with round % 3 == 0 (3, 9, 15, ...)
            // also get the right magic, so they reach further checks.
            const auto size = static_cast<size_t> (rng() % 64);
            blob.setSize (size);
            auto* bytes = static_cast<uint8_t*> (blob.getData());
            for (size_t i = 0; i < size; ++i)
                bytes[i] = static_cast<uint8_t> (byte (rng));
            if (size >= 4 && round % 3 == 0)
                std::memcpy (bytes, "VC2!", 4);
        }

        const auto before = allValues (p);
        const auto xml = juce::AudioProcessor::getXmlFromBinary (blob.getData(), static_cast<int> (blob.getSize()));
        // Only blobs that do not decode to a PARAMETERS root are held to changing nothing; the
        // rest are checked only for range.
        const bool acceptable = xml != nullptr && xml->hasTagName ("PARAMETERS");

        p.setStateInformation (blob.getData(), static_cast<int> (blob.getSize()));

        if (! acceptable)
        {
            ASSERT_EQ (allValues (p), before) << "round " << round;
        }

        for (auto* param : p.getParameters())
        {
            const float v = param->getValue();
            // Whatever was accepted, every normalised value must stay within 0..1.
            ASSERT_TRUE (v >= 0.0f && v <= 1.0f) << "round " << round;
        }

        if (acceptable)
            load (p, good); // back to a known state for the next round
    }
}

TEST (LumtaroState, DamagedBlocksChangeNothingAndTellTheHostNothing)
{
    LumtaroProcessor p;
    setParameter (p, "mix", 0.42f);
    setParameter (p, "carrier", 1.0f);
    p.parameters.state.setProperty ("uiWidth", 1000, nullptr);
    // The values set here differ from the undamaged state's mix of 0.77 and uiWidth of 1234, so
    // any row that got through would show.
    damaged_state::expectEveryRowChangesNothing (p, "PARAMETERS");

    // The same state undamaged is taken: each row was refused for its damage alone.
    load (p, damaged_state::blockOf (damaged_state::stateText ("PARAMETERS")));
    // Reaching 0.77 and 1234 shows that the undamaged text itself loads.
    EXPECT_NEAR (parameterValue (p, "mix"), 0.77f, 1e-6f);
    EXPECT_EQ (static_cast<int> (p.parameters.state["uiWidth"]), 1234);
}
