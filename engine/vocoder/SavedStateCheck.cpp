#include "engine/vocoder/SavedStateCheck.h"

#include "engine/vocoder/NumberText.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <string>

namespace StateBlob
{
namespace
{
    using Byte = unsigned char;

    constexpr std::uint32_t magic = 0x21324356; // "VC2!" read little-endian

    std::uint32_t littleEndian32 (const Byte* p) noexcept
    {
        return static_cast<std::uint32_t> (p[0]) | static_cast<std::uint32_t> (p[1]) << 8
             | static_cast<std::uint32_t> (p[2]) << 16 | static_cast<std::uint32_t> (p[3]) << 24;
    }

    bool isContinuation (Byte b) noexcept { return (b & 0xC0) == 0x80; }

    // RFC 3629: no overlong forms, no surrogates, nothing above U+10FFFF, and
    // every sequence complete within the text.
    bool isStrictUtf8 (const Byte* p, const Byte* end) noexcept
    {
        while (p < end)
        {
            const Byte b = *p;
            int continuations = 0;
            Byte low = 0x80, high = 0xBF; // range of the first continuation byte

            if (b < 0x80)               continuations = 0;
            else if (b >= 0xC2 && b <= 0xDF) continuations = 1;
            else if (b == 0xE0)         { continuations = 2; low = 0xA0; }
            else if (b == 0xED)         { continuations = 2; high = 0x9F; }
            else if (b >= 0xE1 && b <= 0xEF) continuations = 2;
            else if (b == 0xF0)         { continuations = 3; low = 0x90; }
            else if (b == 0xF4)         { continuations = 3; high = 0x8F; }
            else if (b >= 0xF1 && b <= 0xF3) continuations = 3;
            else                        return false;

            if (end - p <= continuations)
                return false;

            if (continuations > 0 && (p[1] < low || p[1] > high))
                return false;

            for (int i = 2; i <= continuations; ++i)
                if (! isContinuation (p[i]))
                    return false;

            p += 1 + continuations;
        }
        return true;
    }

    bool isSpace (Byte c) noexcept       { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
    bool isDigit (std::uint32_t c) noexcept { return c >= '0' && c <= '9'; }
    bool isLetter (Byte c) noexcept      { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
    bool isNameStart (Byte c) noexcept   { return isLetter (c) || c == '_' || c == ':'; }
    bool isNameChar (Byte c) noexcept    { return isNameStart (c) || isDigit (c) || c == '-' || c == '.'; }

    int hexValue (Byte c) noexcept
    {
        if (isDigit (c))           return c - '0';
        if (c >= 'a' && c <= 'f')  return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')  return c - 'A' + 10;
        return -1;
    }

    // The numbers in one attribute value, as JUCE would read them once its
    // references are expanded: JUCE's number reading overflows on a long
    // exponent, and no state of ours holds a run of digits of no sane length.
    bool holdsSaneNumbers (const std::string& value) noexcept
    {
        const char* p = value.data();
        const char* const end = p + value.size();
        while (p < end)
        {
            // White space is stepped over here, so that a long run of it is
            // not read again for every number that might follow.
            if (NumberText::isSpace (*p))
            {
                ++p;
                continue;
            }

            const auto number = NumberText::readLeading (p, end);
            if (! number.found)
            {
                ++p;
                continue;
            }

            if (number.longestDigitRun > static_cast<size_t> (maxDigitRun)
                || number.exponentDigits > static_cast<size_t> (maxExponentDigits))
                return false;
            p += number.length;
        }
        return true;
    }

    // A recursive descent over the text, bounded by maxDepth, so that the check
    // itself cannot be driven off the stack.
    class MarkupCheck
    {
    public:
        // The one buffer a value is expanded into holds the longest there can
        // be; nothing grows it later.
        MarkupCheck (const Byte* text, const Byte* textEnd) : p (text), end (textEnd)
        {
            value.reserve (static_cast<size_t> (end - p));
        }

        Fault document() noexcept
        {
            skipSpace();
            if (startsWith ("<?xml"))
            {
                const Byte* close = find ("?>", p + 5);
                if (close == nullptr)
                    return Fault::notOurMarkup;
                p = close + 2;
                skipSpace();
            }

            if (const auto fault = element (1); fault != Fault::none)
                return fault;

            skipSpace();
            return p == end ? Fault::none : Fault::notOurMarkup;
        }

    private:
        const Byte* p;
        const Byte* const end;
        std::string value;
        int elements = 0, attributes = 0, references = 0;

        bool startsWith (const char* s) const noexcept
        {
            const auto n = std::strlen (s);
            return static_cast<size_t> (end - p) >= n && std::memcmp (p, s, n) == 0;
        }

        const Byte* find (const char* s, const Byte* from) const noexcept
        {
            const auto n = std::strlen (s);
            for (auto* q = from; static_cast<size_t> (end - q) >= n; ++q)
                if (std::memcmp (q, s, n) == 0)
                    return q;
            return nullptr;
        }

        bool skipSpace() noexcept
        {
            const auto* start = p;
            while (p < end && isSpace (*p))
                ++p;
            return p != start;
        }

        bool consume (char c) noexcept
        {
            if (p < end && *p == static_cast<Byte> (c))
            {
                ++p;
                return true;
            }
            return false;
        }

        // Returns the name's length, 0 when there is none.
        size_t name() noexcept
        {
            if (p == end || ! isNameStart (*p))
                return 0;
            const auto* start = p;
            while (p < end && isNameChar (*p))
                ++p;
            return static_cast<size_t> (p - start);
        }

        Fault element (int depth) noexcept
        {
            if (depth > maxDepth)
                return Fault::tooDeep;
            if (++elements > maxElements)
                return Fault::tooMany;

            if (! consume ('<'))
                return Fault::notOurMarkup;

            const auto* tag = p;
            const auto tagLength = name();
            if (tagLength == 0)
                return Fault::notOurMarkup;

            for (;;)
            {
                const bool spaced = skipSpace();
                if (consume ('/'))
                    return consume ('>') ? Fault::none : Fault::notOurMarkup;
                if (consume ('>'))
                    break;
                if (! spaced)
                    return Fault::notOurMarkup;
                if (const auto fault = attribute(); fault != Fault::none)
                    return fault;
            }

            for (;;)
            {
                skipSpace();
                if (startsWith ("</"))
                {
                    p += 2;
                    const auto* closing = p;
                    if (name() != tagLength || std::memcmp (closing, tag, tagLength) != 0)
                        return Fault::notOurMarkup;
                    skipSpace();
                    return consume ('>') ? Fault::none : Fault::notOurMarkup;
                }

                // Only child elements: text, comments, CDATA, processing
                // instructions and declarations have no place in a state.
                if (end - p < 2 || *p != '<' || ! isNameStart (p[1]))
                    return Fault::notOurMarkup;

                if (const auto fault = element (depth + 1); fault != Fault::none)
                    return fault;
            }
        }

        Fault attribute() noexcept
        {
            if (name() == 0)
                return Fault::notOurMarkup;
            if (++attributes > maxAttributes)
                return Fault::tooMany;
            skipSpace();
            if (! consume ('='))
                return Fault::notOurMarkup;
            skipSpace();
            if (p == end || (*p != '"' && *p != '\''))
                return Fault::notOurMarkup;
            const Byte quote = *p++;

            // The value as JUCE will hold it; only its numbers matter here, so
            // a reference to a character beyond ASCII stands as a letter.
            value.clear();
            for (;;)
            {
                if (p == end || *p == '<')
                    return Fault::notOurMarkup;

                if (*p == quote)
                {
                    ++p;
                    return holdsSaneNumbers (value) ? Fault::none : Fault::badNumber;
                }

                if (*p == '&')
                {
                    if (++references > maxReferences)
                        return Fault::tooMany;
                    const auto c = reference();
                    if (c == 0)
                        return Fault::badReference;
                    value.push_back (c < 0x80 ? static_cast<char> (c) : 'x');
                }
                else
                {
                    value.push_back (static_cast<char> (*p++));
                }
            }
        }

        bool startsWithIgnoringCase (const char* s) const noexcept
        {
            const auto n = std::strlen (s);
            if (static_cast<size_t> (end - p) < n)
                return false;
            for (size_t i = 0; i < n; ++i)
                if ((p[i] | 0x20) != static_cast<Byte> (s[i]))
                    return false;
            return true;
        }

        // Reads one reference at p (on its '&'); returns the character it
        // stands for, or 0 when it is not one JUCE reads as a character.
        // JUCE takes the five entity names in any letter case, "x" or "X"
        // before hexadecimal digits, and up to 8 hexadecimal or 12 decimal
        // digits, leading zeros included; what they give must be a character.
        std::uint32_t reference() noexcept
        {
            ++p;
            for (const auto& [text, character] : { std::pair<const char*, std::uint32_t> { "amp;", '&' },
                                                   { "lt;", '<' }, { "gt;", '>' },
                                                   { "quot;", '"' }, { "apos;", '\'' } })
                if (startsWithIgnoringCase (text))
                {
                    p += std::strlen (text);
                    return character;
                }

            if (! consume ('#'))
                return 0;

            const bool hex = consume ('x') || consume ('X');
            const int maxDigits = hex ? 8 : 12;
            std::uint64_t code = 0;
            int digits = 0;

            for (; p < end && *p != ';'; ++p)
            {
                const int digit = hex ? hexValue (*p) : (isDigit (*p) ? *p - '0' : -1);
                if (digit < 0 || ++digits > maxDigits)
                    return 0;
                code = code * (hex ? 16u : 10u) + static_cast<std::uint64_t> (digit);
            }

            if (! consume (';') || digits == 0)
                return 0;

            const bool surrogate = code >= 0xD800 && code <= 0xDFFF;
            return (code > 0x10FFFF || surrogate) ? 0 : static_cast<std::uint32_t> (code);
        }
    };
}

Fault findFault (const void* data, int sizeInBytes) noexcept
{
    if (data == nullptr || sizeInBytes <= 8)
        return Fault::badHeader;
    if (sizeInBytes > maxBlockSize)
        return Fault::tooLarge;

    const auto* bytes = static_cast<const Byte*> (data);
    const auto length = static_cast<std::int32_t> (littleEndian32 (bytes + 4));
    if (littleEndian32 (bytes) != magic || length <= 0)
        return Fault::badHeader;

    const auto* text = bytes + 8;
    const auto* textEnd = text + std::min (length, sizeInBytes - 8);
    if (const auto* zero = static_cast<const Byte*> (std::memchr (text, 0, static_cast<size_t> (textEnd - text))))
        textEnd = zero;

    if (! isStrictUtf8 (text, textEnd))
        return Fault::notUtf8;

    try
    {
        return MarkupCheck (text, textEnd).document();
    }
    catch (const std::bad_alloc&)
    {
        return Fault::tooLarge;
    }
}
}
