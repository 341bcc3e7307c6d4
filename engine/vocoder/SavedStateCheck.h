#pragma once

// A saved state block is vetted here before any of it reaches JUCE's XML
// reading, which trusts its input: a cut-off UTF-8 sequence or character
// reference makes it read past the end of the text, a processing instruction
// inside an element loops it forever, deep nesting overflows the stack, and a
// long exponent overflows its number reading; and some of its work grows with
// the square of what a block holds (each distinct name is filed in a sorted
// pool, each character reference regrows the text it belongs to). A block
// passes only when it holds what a state of ours holds: JUCE's binary XML
// header, strict UTF-8, an optional XML declaration and one root element with
// attributes and child elements, nothing else, and no more of them than a
// state could ever need. Where JUCE's reading accepts several spellings of a
// character reference or a number, the check reads them all as JUCE does.
// Nothing here depends on JUCE.
namespace StateBlob
{
    enum class Fault
    {
        none,
        badHeader,      // 8 bytes or fewer, another magic, a length field of 0 or below
        tooLarge,       // more than maxBlockSize bytes
        notUtf8,        // not strict UTF-8 (RFC 3629): overlong, surrogate, cut off...
        notOurMarkup,   // text, comment, CDATA, DOCTYPE, a second processing
                        // instruction, an unclosed or mismatched tag...
        badReference,   // an unknown, cut-off or out-of-range character reference
        tooDeep,        // elements nested deeper than maxDepth
        badNumber,      // a run of digits or an exponent of no sane length
        tooMany,        // more elements, attributes or character references than a state could hold
    };

    // Ours are a few kilobytes; this leaves room for any later version.
    constexpr int maxBlockSize = 1 << 20;

    // Ours nest two deep (root and parameters); this leaves room for a later
    // version's sub-trees and is far from what the parser's recursion survives.
    constexpr int maxDepth = 8;

    // Plain numbers we write have at most twenty digits and three exponent
    // digits; an exponent's leading zeros do not count, as JUCE skips them.
    constexpr int maxDigitRun = 40;
    constexpr int maxExponentDigits = 4;

    // Ours hold 22 elements (Nerrin's) and 45 attributes (the vocoder's) and
    // no character reference at all; these leave room for any later version
    // and keep JUCE's reading of the largest block within a few times what it
    // spends on an ordinary state per byte.
    constexpr int maxElements = 256;
    constexpr int maxAttributes = 1024;
    constexpr int maxReferences = 64;

    // What is wrong with the block, or Fault::none. The text is the part of
    // the block JUCE reads: after the 8-byte header, as many bytes as the length
    // field gives or the block holds, up to the first 0 byte.
    Fault findFault (const void* data, int sizeInBytes) noexcept;
}
