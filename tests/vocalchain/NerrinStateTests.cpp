/*
 * Tests that saving and restoring the processor's state through getStateInformation and
 * setStateInformation keeps every parameter and the stored view width. The helpers save into a
 * fresh block, load a block back, and build blocks from XML text with JUCE's binary XML layout.
 * stateWithRoot writes four PARAM children and a uiWidth of 777 under any root tag. The tests
 * cover the block's byte layout, a full round trip, root tags in any letter case, a stateVersion
 * attribute that is dropped on load and never written, and foreign or damaged blocks that must
 * leave parameters and uiWidth as they were.
 */
#include "NerrinTestSupport.h"
#include "tests/common/DamagedStateBlocks.h"

#include <gtest/gtest.h>

using namespace nerrin_test;

namespace
{
    // A fresh block on each call, so two saves can be compared byte for byte.
    juce::MemoryBlock save (NerrinProcessor& p)
    {
        juce::MemoryBlock block;
        p.getStateInformation (block);
        return block;
    }

    void load (NerrinProcessor& p, const juce::MemoryBlock& block)
    {
        // The block's size is handed over as it stands; the cast only matches
        // setStateInformation's int parameter.
        p.setStateInformation (block.getData(), static_cast<int> (block.getSize()));
    }

    juce::MemoryBlock blockFromXml (const juce::String& xmlText)
    {
        juce::MemoryBlock block;
        // The parsed element is dereferenced without a check, so xmlText must be well-formed XML;
        // copyXmlToBinary writes the same header and trailing zero that the first test reads from
        // a real save.
        juce::AudioProcessor::copyXmlToBinary (*juce::parseXML (xmlText), block);
        return block;
    }

    juce::String stateWithRoot (const juce::String& tag)
    {
        // The tag both opens and closes the element, so odd tags such as "x:NERRIN" still give
        // well-formed XML that only the root check can refuse.
        return "<" + tag + " uiWidth=\"777\">"
               "<PARAM id=\"comp\" value=\"0.1\"/><PARAM id=\"delayDiv\" value=\"4\"/>"
               "<PARAM id=\"verbOn\" value=\"0\"/><PARAM id=\"output\" value=\"-6\"/>"
               "</" + tag + ">";
    }
}

TEST (NerrinState, BlockIsBinaryXmlWithTheNerrinRootAndNoVersion)
{
    NerrinProcessor p;
    const auto block = save (p);
    const auto* bytes = static_cast<const uint8_t*> (block.getData());
    const auto size = block.getSize();

    // A 4-byte magic, a 4-byte length and a terminating zero byte mean a block holding any text is
    // longer than 9 bytes.
    ASSERT_GT (size, 9u);
    EXPECT_EQ (std::string (reinterpret_cast<const char*> (bytes), 4), "VC2!");
    // The stored length counts only the XML text: a 109-byte block holds 100, after the 8 header
    // bytes and before the final zero.
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes + 4), size - 9);
    EXPECT_EQ (bytes[size - 1], 0);

    const auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), static_cast<int> (size));
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "NERRIN");
    EXPECT_FALSE (xml->hasAttribute ("stateVersion"));
    // One PARAM child per parameter, matching the 21 IDs in the round-trip table below.
    EXPECT_EQ (xml->getNumChildElements(), 21);
    EXPECT_FALSE (p.parameters.state.hasProperty ("stateVersion"));

    EXPECT_EQ (save (p), block) << "saving twice without changes gives identical blocks";

    // What the memory block held before is replaced, not added to.
    juce::MemoryBlock used ("an older state", 14);
    // The 14 bytes already in the block must be overwritten; an appending save would make this
    // block longer than the first one.
    p.getStateInformation (used);
    EXPECT_EQ (used, block);
}

TEST (NerrinState, RoundTripRestoresEveryParameterAndTheViewWidth)
{
    NerrinProcessor a;
    // Plain values in each parameter's own units; setParameter converts each one to 0..1 before
    // notifying the host.
    const struct { const char* id; float value; } changes[] = {
        { "comp", 0.12f },   { "drive", 0.9f },     { "air", 0.05f },      { "width", 1.0f },
        { "delay", 0.66f },  { "delayDiv", 3.0f },  { "delaySync", 0.0f }, { "delayMs", 900.0f },
        { "tempo", 133.0f }, { "reverb", 0.0f },    { "shimmer", 0.8f },   { "lowCut", 150.0f },
        { "highCut", 7000.0f }, { "mix", 0.45f },   { "unison", 1.0f },    { "toneOn", 0.0f },
        { "spaceOn", 0.0f }, { "echoOn", 0.0f },    { "verbOn", 0.0f },    { "decay", 5.5f },
        { "output", -7.5f },
    };
    for (const auto& c : changes)
        setParameter (a, c.id, c.value);
    a.parameters.state.setProperty ("uiWidth", 1200, nullptr);
    // Taken after every change, including uiWidth, so the whole map must survive the trip. The
    // loop after the load reports which ID drifted.
    const auto expected = rawValues (a);

    NerrinProcessor b;
    load (b, save (a));
    EXPECT_EQ (rawValues (b), expected);
    for (const auto& c : changes)
        EXPECT_NEAR (rawValue (b, c.id), c.value, 1e-3f) << c.id;
    EXPECT_EQ (static_cast<int> (b.parameters.state.getProperty ("uiWidth")), 1200);
    EXPECT_FALSE (b.parameters.state.hasProperty ("stateVersion"));
}

TEST (NerrinState, RootTagIsMatchedWithoutRegardToCase)
{
    // The same state under three spellings of the root; each must load all four values and uiWidth
    // 777.
    for (const auto* tag : { "NERRIN", "nerrin", "Nerrin" })
    {
        NerrinProcessor p;
        load (p, blockFromXml (stateWithRoot (tag)));
        EXPECT_NEAR (rawValue (p, "comp"), 0.1f, 1e-6f) << tag;
        EXPECT_EQ (rawValue (p, "delayDiv"), 4.0f) << tag;
        EXPECT_EQ (rawValue (p, "verbOn"), 0.0f) << tag;
        EXPECT_NEAR (rawValue (p, "output"), -6.0f, 1e-6f) << tag;
        EXPECT_EQ (static_cast<int> (p.parameters.state.getProperty ("uiWidth")), 777) << tag;
    }
}

// A block that carries a version, as the vocoder's do, loads as it stands:
// Nerrin has no versions, migrates nothing and saves none.
TEST (NerrinState, AVersionInABlockIsNeitherMigratedNorKept)
{
    for (const auto* version : { "0", "1", "2", "3", "7" })
    {
        NerrinProcessor p;
        // The replace puts the attribute straight after the tag name; the trailing space in the
        // search text keeps uiWidth a separate attribute.
        load (p, blockFromXml (stateWithRoot ("NERRIN").replace ("<NERRIN ", "<NERRIN stateVersion=\"" + juce::String (version) + "\" ")));
        EXPECT_NEAR (rawValue (p, "comp"), 0.1f, 1e-6f) << version;
        EXPECT_EQ (rawValue (p, "delayDiv"), 4.0f) << version;
        EXPECT_EQ (rawValue (p, "verbOn"), 0.0f) << version;
        EXPECT_FALSE (p.parameters.state.hasProperty ("stateVersion")) << version;
        const auto block = save (p);
        // The state saved after loading a versioned block must also carry no version.
        EXPECT_FALSE (juce::AudioProcessor::getXmlFromBinary (block.getData(), static_cast<int> (block.getSize()))
                          ->hasAttribute ("stateVersion")) << version;
    }
}

TEST (NerrinState, ForeignOrDamagedBlocksChangeNothing)
{
    NerrinProcessor p;
    setParameter (p, "mix", 0.3f);
    p.parameters.state.setProperty ("uiWidth", 1000, nullptr);
    const auto before = rawValues (p);

    // Only the first magic byte is changed, so the XML text is intact and the block is refused for
    // its header alone.
    auto badMagic = blockFromXml (stateWithRoot ("NERRIN"));
    static_cast<char*> (badMagic.getData())[0] = 'X';
    // The whole magic and a length of 1, but only 8 bytes in all, below the 9-byte minimum.
    const char tiny[8] = { 'V', 'C', '2', '!', 1, 0, 0, 0 };

    // Near misses of the root tag (a prefix, an extension, a namespace) and other tags; none may
    // be taken.
    for (const auto* tag : { "PARAMETERS", "NERRINX", "NERRI", "x:NERRIN", "PARAM" })
        load (p, blockFromXml (stateWithRoot (tag)));
    load (p, badMagic);
    p.setStateInformation (tiny, sizeof (tiny));
    // A null pointer with zero size must also leave everything as it was.
    p.setStateInformation (nullptr, 0);

    EXPECT_EQ (rawValues (p), before);
    EXPECT_EQ (static_cast<int> (p.parameters.state.getProperty ("uiWidth")), 1000);
    // A refused block does not replace the state tree, so its type stays NERRIN.
    EXPECT_EQ (p.parameters.state.getType().toString(), "NERRIN");
}

TEST (NerrinState, DamagedBlocksChangeNothingAndTellTheHostNothing)
{
    NerrinProcessor p;
    setParameter (p, "mix", 0.3f);
    setParameter (p, "delayDiv", 3.0f);
    p.parameters.state.setProperty ("uiWidth", 1000, nullptr);
    // Mix 0.3 and uiWidth 1000 differ from the shared state text (mix 0.77, uiWidth 1234), so any
    // row that loads would show up.
    damaged_state::expectEveryRowChangesNothing (p, "NERRIN");

    // The same state undamaged is taken: each row was refused for its damage alone.
    load (p, damaged_state::blockOf (damaged_state::stateText ("NERRIN")));
    EXPECT_NEAR (rawValue (p, "mix"), 0.77f, 1e-6f);
    EXPECT_EQ (static_cast<int> (p.parameters.state.getProperty ("uiWidth")), 1234);
}
