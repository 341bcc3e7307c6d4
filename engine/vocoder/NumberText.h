#pragma once

#include <cstddef>

// Reads the number at the start of a text the way JUCE's String::getFloatValue
// does (leading white space, a sign, "nan" or "inf" in any letter case, digits
// with at most one decimal point, an exponent), but without its faults: JUCE's
// reading overflows a signed integer on a long exponent, and what it makes of
// a magnitude beyond a double's range depends on where the digits stand. Here
// any spelling, however long, reads in one pass to the correctly rounded
// double, or to an infinity when its magnitude is beyond a double's range.
// Typed text, saved values and the saved-state check all read numbers here.
// Nothing here depends on JUCE.
namespace NumberText
{
    struct Number
    {
        bool found = false;          // whether the text starts with a number at all
        double value = 0.0;          // 0 when none is found; NaN or an infinity as spelled or overflowed
        std::size_t length = 0;      // characters read, leading white space included; 0 when none is found
        std::size_t longestDigitRun = 0;
        std::size_t exponentDigits = 0; // significant digits of the exponent: leading zeros do not count
    };

    // The white space a number may stand after: what JUCE's reading skips
    // (iswspace in the "C" locale).
    constexpr bool isSpace (char c) noexcept { return c == ' ' || (c >= '\t' && c <= '\r'); }

    // Reads from text up to end (or up to a 0 byte, whichever comes first).
    Number readLeading (const char* text, const char* end) noexcept;

    // The same for a string that hands over its UTF-8 bytes (JUCE's String),
    // without this header depending on it.
    template <typename Utf8String>
    Number readLeading (const Utf8String& text) noexcept
    {
        const auto* utf8 = text.toRawUTF8();
        return readLeading (utf8, utf8 + text.getNumBytesAsUTF8());
    }

    // The value as a float: NaN and the infinities stay what they are, a finite
    // value beyond a float's range becomes the largest float of its sign (a
    // double too large for a float must not be narrowed as it is).
    float toFloat (double value) noexcept;
}
