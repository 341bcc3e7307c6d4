/*
 * Tests StateBlob::findFault, which judges a saved-state block before it is loaded, by checking
 * the Fault it reports for each block. The blocks come from a shared table of damaged blocks, from
 * hand-built texts that a state may or may not hold, and from spellings compared directly with
 * what juce::AudioProcessor::getXmlFromBinary parses. The helpers below build blocks through
 * stateText, blockOf, withLengthField and repeated from the shared test header, so each case
 * differs from a plain state only in the part it names. Several cases sit just inside and just
 * outside the same limit, so changing one limit changes both cases.
 */
#include "engine/vocoder/SavedStateCheck.h"
#include "tests/common/DamagedStateBlocks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace damaged_state;
using StateBlob::Fault;

namespace
{
    // Narrows the block size to int because findFault takes its size as int, as JUCE's binary
    // reader does.
    Fault faultOf (const juce::MemoryBlock& block)
    {
        return StateBlob::findFault (block.getData(), static_cast<int> (block.getSize()));
    }

    // Builds depth opening tags followed by depth closing tags, so nested(2) gives
    // "<a><a></a></a>". Placed under the root, nested(7) makes eight levels and nested(8) makes
    // nine, which is the edge the pass and refuse cases test.
    std::string nested (int depth)
    {
        std::string s;
        for (int i = 0; i < depth; ++i)
            s += "<a>";
        for (int i = 0; i < depth; ++i)
            s += "</a>";
        return s;
    }

    // An element among the root's children whose attribute holds `value`.
    juce::MemoryBlock withValue (const std::string& value)
    {
        // The value goes in unescaped, so a case can hand the check raw bytes, references or even
        // a '<' exactly as written.
        return blockOf (stateText ("PARAMETERS", "<a b=\"" + value + "\"/>"));
    }

    // A state padded with spaces to exactly `size` bytes of block.
    juce::MemoryBlock paddedTo (int size)
    {
        const auto text = stateText ("PARAMETERS");
        // Takes 9 bytes and the text's length off the wanted size so that the spaces plus the text
        // fill a block of exactly size bytes. Size must be at least 9 plus the text's length, or
        // the size_t subtraction wraps.
        return blockOf (std::string (static_cast<size_t> (size) - 9 - text.size(), ' ') + text);
    }
}

// Checks every row of the shared damaged-block table under both root names, so a fault must be
// found whatever the root is called.
TEST (SavedStateCheck, EachDamagedBlockIsFoundForWhatIsWrongWithIt)
{
    for (const auto* root : { "PARAMETERS", "NERRIN" })
        for (const auto& row : rows (root))
            EXPECT_EQ (faultOf (row.block), row.fault) << root << ": " << row.what;
}

TEST (SavedStateCheck, WhatAStateOfOursMayHoldPasses)
{
    // Each case is something a state may hold and must come back as Fault::none. The 40-digit run
    // and the four-digit exponent sit one step below the refused 41 digits and five-digit
    // exponent. The length-field cases show that a field pointing past the block, or past a 0 byte
    // followed by damaged bytes, still passes. The case at exactly maxBlockSize pairs with the
    // refused case one byte over it.
    const struct { const char* what; juce::MemoryBlock block; } cases[] = {
        { "a state as JUCE writes it", blockOf (stateText ("PARAMETERS")) },
        { "root in other letter case", blockOf (stateText ("parameters")) },
        { "no declaration", blockOf (stateText ("NERRIN").substr (declaration.size())) },
        { "line breaks, tabs and single quotes", blockOf ("<?xml version='1.0'?>\r\n<R\ta = '1'\n  b=\"2\" >\n\t<P c='3' />\n</R >\n") },
        { "the five entities and character references",
          withValue ("&amp;&lt;&gt;&quot;&apos;&#10;&#13;&#x9;&#x20AC;&#1114111;&#x10FFFF;") },
        { "two-, three- and four-byte UTF-8 up to U+10FFFF", withValue ("\xC3\xA9\xE2\x82\xAC\xED\x9F\xBF\xEE\x80\x80\xF0\x9D\x84\x9E\xF4\x8F\xBF\xBF") },
        // The first and last code point of each length and lead byte.
        { "U+0080 and U+07FF", withValue ("\xC2\x80\xDF\xBF") },
        { "U+0800, U+1000 and U+FFFF", withValue ("\xE0\xA0\x80\xE1\x80\x80\xEF\xBF\xBF") },
        { "U+E000, after the surrogates", withValue ("\xEE\x80\x80") },
        { "U+10000, U+40000, U+FFFFF and U+100000", withValue ("\xF0\x90\x80\x80\xF1\x80\x80\x80\xF3\xBF\xBF\xBF\xF4\x80\x80\x80") },
        { "the highest continuation bytes after each lead", withValue ("\xE0\xBF\xBF\xEC\xBF\xBF\xED\x80\x80\xF0\xBF\xBF\xBF\xF4\x8F\x80\x80") },
        { "nested eight deep with the root", blockOf (stateText ("PARAMETERS", nested (7))) },
        { "numbers as JUCE writes them", withValue ("1.401298464324817e-45 -1e-308 1e+300 0.41999998688697815 -24") },
        { "a run of 40 digits and a four-digit exponent", withValue (std::string (40, '7') + " 1E-0308") },
        { "length field past the end of the block", withLengthField (blockOf (stateText ("PARAMETERS")), 1u << 20) },
        { "a 0 byte ends the text", withLengthField (blockOf (stateText ("PARAMETERS") + std::string (1, '\0') + "<<&#x\xFF"),
                                                     static_cast<std::uint32_t> (stateText ("PARAMETERS").size() + 8)) },
        { "exactly the size limit", paddedTo (StateBlob::maxBlockSize) },
    };

    // The case's description is streamed into the failure message, so a failing line names which
    // block broke.
    for (const auto& c : cases)
        EXPECT_EQ (faultOf (c.block), Fault::none) << c.what;
}

TEST (SavedStateCheck, WhatNoStateOfOursHoldsIsRefused)
{
    // Each case names the one Fault expected. This means the order in which findFault looks for
    // faults matters whenever a block could trip two of them. The UTF-8 rows are grouped in pairs
    // with the passing cases above, one on each side of an edge, as their descriptions say.
    const struct { const char* what; juce::MemoryBlock block; Fault fault; } cases[] = {
        { "one byte over the size limit", paddedTo (StateBlob::maxBlockSize + 1), Fault::tooLarge },
        { "surrogate", withValue ("\xED\xA0\x80"), Fault::notUtf8 },
        { "above U+10FFFF", withValue ("\xF4\x90\x80\x80"), Fault::notUtf8 },
        { "overlong three-byte form", withValue ("\xE0\x80\xAF"), Fault::notUtf8 },
        { "overlong four-byte form", withValue ("\xF0\x80\x80\xAF"), Fault::notUtf8 },
        { "lone continuation byte", withValue ("\x80"), Fault::notUtf8 },
        { "byte never used in UTF-8", withValue ("\xFF"), Fault::notUtf8 },
        { "sequence cut short before a quote", withValue ("\xF0\x9D\x84"), Fault::notUtf8 },
        // Each rule of strict UTF-8 on each side of its edge.
        { "overlong two-byte form, lead C0", withValue ("\xC0\xAF"), Fault::notUtf8 },
        { "overlong two-byte form, lead C1", withValue ("\xC1\xBF"), Fault::notUtf8 },
        { "overlong three-byte form of U+07FF", withValue ("\xE0\x9F\xBF"), Fault::notUtf8 },
        { "overlong four-byte form of U+FFFF", withValue ("\xF0\x8F\xBF\xBF"), Fault::notUtf8 },
        { "last surrogate", withValue ("\xED\xBF\xBF"), Fault::notUtf8 },
        { "U+110000, just past the last code point", withValue ("\xF4\x90\x80\x80"), Fault::notUtf8 },
        { "lead byte F5", withValue ("\xF5\x80\x80\x80"), Fault::notUtf8 },
        { "lead byte F7", withValue ("\xF7\xBF\xBF\xBF"), Fault::notUtf8 },
        { "five-byte lead F8", withValue ("\xF8\x88\x80\x80\x80"), Fault::notUtf8 },
        { "six-byte lead FC", withValue ("\xFC\x84\x80\x80\x80\x80"), Fault::notUtf8 },
        { "byte FE", withValue ("\xFE"), Fault::notUtf8 },
        { "lone continuation byte BF", withValue ("\xBF"), Fault::notUtf8 },
        { "two-byte lead before a letter", withValue ("\xC3" "A"), Fault::notUtf8 },
        { "two-byte lead before a lead", withValue ("\xC3\xC3\xA9"), Fault::notUtf8 },
        { "three-byte lead before C0", withValue ("\xE1\xC0\x80"), Fault::notUtf8 },
        { "third byte not a continuation", withValue ("\xE2\x82" "A"), Fault::notUtf8 },
        { "third byte a lead byte", withValue ("\xE2\x82\xC0"), Fault::notUtf8 },
        { "four-byte lead before C0", withValue ("\xF1\xC0\x80\x80"), Fault::notUtf8 },
        { "reference to U+0000", withValue ("&#0;"), Fault::badReference },
        { "reference to a surrogate", withValue ("&#xD800;"), Fault::badReference },
        { "reference without digits", withValue ("&#x;"), Fault::badReference },
        { "reference past U+10FFFF in decimal", withValue ("&#1114112;"), Fault::badReference },
        { "reference without its semicolon", withValue ("&#65 "), Fault::badReference },
        { "nested nine deep with the root", blockOf (stateText ("PARAMETERS", nested (8))), Fault::tooDeep },
        { "a run of 41 digits", withValue (std::string (41, '7')), Fault::badNumber },
        { "a five-digit exponent", withValue ("1e-10308"), Fault::badNumber },
        { "a long exponent spelled with references", withValue ("1&#101;&#57;&#57;&#57;&#57;&#57;&#57;&#57;&#57;&#57;&#57;"),
          Fault::badNumber },
        { "attributes without a space between", blockOf ("<R a=\"1\"b=\"2\"/>"), Fault::notOurMarkup },
        { "unquoted value", blockOf ("<R a=1/>"), Fault::notOurMarkup },
        { "tag name starting with a digit", blockOf ("<1R/>"), Fault::notOurMarkup },
        { "'<' inside a value", withValue ("<"), Fault::notOurMarkup },
        { "declaration never closed", blockOf ("<?xml version=\"1.0\" <R/>"), Fault::notOurMarkup },
        { "byte-order mark", blockOf ("\xEF\xBB\xBF<R/>"), Fault::notOurMarkup },
        { "empty text", blockOf (std::string (1, '\0') + "<R/>"), Fault::notOurMarkup },
    };

    // Each case's description is streamed into the failure message, as in the passing cases.
    for (const auto& c : cases)
        EXPECT_EQ (faultOf (c.block), c.fault) << c.what;

    // A null pointer with a nonzero size is refused as a bad header rather than read.
    EXPECT_EQ (StateBlob::findFault (nullptr, 100), Fault::badHeader);
    // A negative size is refused as a bad header whatever bytes the pointer shows.
    EXPECT_EQ (StateBlob::findFault ("VC2!\x01\0\0\0", -1), Fault::badHeader);
}

// Every spelling of a character reference that JUCE reads as a character
// passes, and JUCE reads it as the character the check took it for; the
// spellings JUCE garbles or reads past are refused.
TEST (SavedStateCheck, ReferencesAreReadAsJuceReadsThem)
{
    // Each accepted spelling is paired with the text JUCE produces for it. The list shows that
    // entity names are matched in any letter case and that hex references may use x or X. It also
    // shows up to 8 hex digits or 12 decimal digits, counting leading zeros.
    const struct { const char* spelling; const char* juceReads; } accepted[] = {
        { "&AMP;", "&" }, { "&Lt;", "<" }, { "&GT;", ">" }, { "&QUOT;", "\"" }, { "&aPoS;", "'" },
        { "&#X41;", "A" }, { "&#x00000041;", "A" }, { "&#000000000065;", "A" }, { "&#x10FFFF;", "\xF4\x8F\xBF\xBF" },
        { "&#X20ac;", "\xE2\x82\xAC" }, { "1&#x65;99", "1e99" },
    };
    for (const auto& c : accepted)
    {
        // The same block is first passed by the check and then parsed by JUCE, so both readers see
        // identical bytes.
        const auto block = withValue (c.spelling);
        EXPECT_EQ (faultOf (block), Fault::none) << c.spelling;
        // ASSERT rather than EXPECT, because the element lookup below would dereference a null
        // result.
        const auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), static_cast<int> (block.getSize()));
        ASSERT_NE (xml, nullptr) << c.spelling;
        const auto* element = xml->getChildByName ("a");
        ASSERT_NE (element, nullptr) << c.spelling;
        // Compares the attribute JUCE parsed with the expected text decoded from UTF-8. A check
        // that passes a reference JUCE reads differently fails here.
        EXPECT_EQ (element->getStringAttribute ("b"), juce::String::fromUTF8 (c.juceReads)) << c.spelling;
    }

    // The refused spellings sit one past each accepted edge: 9 hex digits, 13 decimal digits,
    // beyond U+10FFFF, a surrogate, zero, no digits, a stray letter, no semicolon, and an entity
    // name outside the five.
    for (const auto* refused : { "&#x000000041;", "&#0000000000065;", "&#X110000;", "&#xDFFF;", "&#0;", "&#;", "&#1a;",
                                 "&amp", "&ampx;", "&#x41", "&nbsp;" })
        EXPECT_EQ (faultOf (withValue (refused)), Fault::badReference) << refused;
}

// A number is measured as JUCE reads it: the exponent's leading zeros do not
// count, and references and signs are read through.
TEST (SavedStateCheck, NumbersAreMeasuredAsJuceReadsThem)
{
    // The exponent's limit is four significant digits: 9999 passes and 10000 fails, even after 30
    // leading zeros. A digit run is limited to 40 on each side of the point. A run of 41 zeros
    // after "e" is still refused, because it trips the run limit even though the zeros do not
    // count toward the exponent. An "e" with no mantissa before it starts no exponent.
    const struct { std::string value; Fault fault; } cases[] = {
        { "1e-00308", Fault::none },
        { "1e" + std::string (30, '0') + "9999", Fault::none },
        { "+1E+9999", Fault::none },
        { "-.5e-9999 nan inf -Infinity", Fault::none },
        { "1e10000", Fault::badNumber },
        { "-.5e-10000", Fault::badNumber },
        { "1.e99999", Fault::badNumber },
        { "x 7e&#x2B;12345", Fault::badNumber },
        { "e99999 is no exponent", Fault::none },
        { std::string (40, '0') + "." + std::string (40, '1'), Fault::none },
        { "1." + std::string (41, '1'), Fault::badNumber },
        { "1e" + std::string (41, '0'), Fault::badNumber },
    };
    // The value strings are streamed into the failure messages.
    for (const auto& c : cases)
        EXPECT_EQ (faultOf (withValue (c.value)), c.fault) << c.value;
}

// Each limit counts over the whole block: elements at every depth, the
// attributes of every element, the references of every value.
TEST (SavedStateCheck, NoMoreElementsAttributesOrReferencesThanAStateCouldHold)
{
    // The root and count - 1 elements, `nested` to a child of the root: each
    // group nested that deep inside it.
    const auto elements = [] (int count, int nested)
    {
        // Spends count - 1 elements in groups nested `nested` deep, with a shorter last group. For
        // example, elements(5, 2) gives "<R><E><E></E></E><E><E></E></E></R>". Seven deep plus the
        // root is eight levels, which stays within the depth limit, so only the element count can
        // trip the check.
        std::string inside;
        for (int left = count - 1; left > 0; left -= nested)
        {
            const int here = std::min (left, nested);
            inside += repeated ("<E>", here) + repeated ("</E>", here);
        }
        return blockOf ("<R>" + inside + "</R>");
    };
    // The root with the first attribute list, a child of it for each further one.
    const auto onElements = [] (const std::vector<std::string>& lists)
    {
        std::string text = "<R" + lists.front() + ">";
        for (size_t i = 1; i < lists.size(); ++i)
            text += "<E" + lists[i] + "/>";
        return blockOf (text + "</R>");
    };
    const auto attributes = [&] (int count, int perElement)
    {
        // Makes ceil(count / perElement) attribute lists. Names restart at a0 on each element so
        // no element repeats a name. For example, count 5 with perElement 2 gives lists of a0 a1,
        // a0 a1 and a0. The root takes the first list.
        std::vector<std::string> lists (static_cast<size_t> ((count + perElement - 1) / perElement));
        for (int i = 0; i < count; ++i)
            lists[static_cast<size_t> (i / perElement)] += " a" + std::to_string (i % perElement) + "=\"1\"";
        return onElements (lists);
    };
    // References, `perValue` to a value, two values to an element.
    const auto references = [&] (int count, int perValue)
    {
        // Each value holds min(left, perValue) "&gt;" references, and values alternate between
        // names v0 and v1. A new element starts every second value, so one element never holds the
        // same attribute name twice.
        std::vector<std::string> lists;
        for (int left = count, i = 0; left > 0; left -= perValue, ++i)
        {
            if (i % 2 == 0)
                lists.emplace_back();
            lists.back() += " v" + std::to_string (i % 2) + "=\"" + repeated ("&gt;", std::min (left, perValue)) + "\"";
        }
        return onElements (lists);
    };

    using StateBlob::maxAttributes, StateBlob::maxElements, StateBlob::maxReferences;
    // Each limit is tried exactly at its value and one past it, both on one element and spread
    // over several. A total over the limit must be refused even when every single element or value
    // stays under it.
    const struct { const char* what; juce::MemoryBlock block; Fault fault; } cases[] = {
        { "elements, all children of the root", elements (maxElements, 1), Fault::none },
        { "one element more", elements (maxElements + 1, 1), Fault::tooMany },
        { "elements nested in pairs", elements (maxElements, 2), Fault::none },
        { "one element more, nested in pairs", elements (maxElements + 1, 2), Fault::tooMany },
        { "one element more, nested seven deep", elements (maxElements + 1, 7), Fault::tooMany },
        { "attributes, all on the root", attributes (maxAttributes, maxAttributes), Fault::none },
        { "one attribute more", attributes (maxAttributes + 1, maxAttributes + 1), Fault::tooMany },
        { "attributes on the root and three children", attributes (maxAttributes, maxAttributes / 4), Fault::none },
        { "one attribute more, on the root and four children", attributes (maxAttributes + 1, maxAttributes / 4), Fault::tooMany },
        { "one attribute more, on the root and its child", attributes (maxAttributes + 1, maxAttributes / 2 + 1), Fault::tooMany },
        { "references, all in one value", references (maxReferences, maxReferences), Fault::none },
        { "one reference more", references (maxReferences + 1, maxReferences + 1), Fault::tooMany },
        { "references over eight values of four elements", references (maxReferences, maxReferences / 8), Fault::none },
        { "one reference more, over nine values", references (maxReferences + 1, maxReferences / 8), Fault::tooMany },
        { "one reference more, over two values of the root", references (maxReferences + 1, maxReferences / 2 + 1), Fault::tooMany },
    };
    // The case's description is streamed into the failure message, as in the other tables.
    for (const auto& c : cases)
        EXPECT_EQ (faultOf (c.block), c.fault) << c.what;
}

// The length field can end the text before the block does: the check reads
// exactly what JUCE reads, so what lies past it neither spoils nor saves a block.
TEST (SavedStateCheck, OnlyTheTextJuceReadsIsChecked)
{
    // Each case below gets its own length field, so what the check reads is set by that field and
    // not by the block's size.
    const auto text = stateText ("PARAMETERS");
    const auto length = static_cast<std::uint32_t> (text.size());
    const auto withReference = stateText ("PARAMETERS", "<a b=\"&amp;\"/>");
    // Adding 3 to the start of "&amp;" ends the text after "&am", in the middle of the reference.
    const auto endsInReference = static_cast<std::uint32_t> (withReference.find ("&amp;") + 3);
    // Cutting one byte off the plain state's length drops the last character of the root's closing
    // tag, so JUCE gets no root. Damage placed after the field's end must not count against the
    // block.
    const struct { const char* what; juce::MemoryBlock block; bool juceReadsARoot; } cases[] = {
        { "damage after the length field's end", withLengthField (blockOf (text + "<<&#x\xFF"), length), true },
        { "the length field ends the root early", withLengthField (blockOf (text), length - 1), false },
        { "the length field ends a reference", withLengthField (blockOf (withReference), endsInReference), false },
    };
    for (const auto& c : cases)
    {
        // The check's verdict must match whether JUCE reads a root from this block, in both
        // directions.
        const bool passes = faultOf (c.block) == Fault::none;
        const bool juceReads = juce::AudioProcessor::getXmlFromBinary (c.block.getData(), static_cast<int> (c.block.getSize())) != nullptr;
        EXPECT_EQ (passes, c.juceReadsARoot) << c.what;
        // Whenever the check passes a block, JUCE must actually parse it. A pass on a block JUCE
        // cannot read fails the test here.
        if (passes)
        {
            EXPECT_TRUE (juceReads) << c.what;
        }
    }
}
