#include "engine/vocoder/NumberText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace NumberText
{
namespace
{
    bool isDigit (char c) noexcept { return c >= '0' && c <= '9'; }

    bool startsWithIgnoringCase (const char* p, const char* end, const char* word) noexcept
    {
        for (; *word != 0; ++p, ++word)
            if (p == end || (*p | 0x20) != *word)
                return false;
        return true;
    }
}

Number readLeading (const char* text, const char* end) noexcept
{
    Number number;
    if (text == nullptr)
        return number;

    // A 0 byte ends the text, as it ends a C string: nothing below reads on
    // past one, so the text is never searched for it (which would make the
    // check's pass over a value quadratic).
    const char* p = text;
    while (p < end && isSpace (*p))
        ++p;

    bool negative = false;
    if (p < end && (*p == '-' || *p == '+'))
        negative = (*p++ == '-');

    const auto finish = [&] (double value, const char* after)
    {
        number.found = true;
        number.value = negative ? -value : value;
        number.length = static_cast<std::size_t> (after - text);
        return number;
    };

    if (startsWithIgnoringCase (p, end, "nan"))
        return finish (std::numeric_limits<double>::quiet_NaN(), p + 3);
    if (startsWithIgnoringCase (p, end, "inf"))
        return finish (std::numeric_limits<double>::infinity(), p + 3);

    // The mantissa: digits with at most one decimal point, at least one digit.
    const char* const mantissa = p;
    std::size_t run = 0, digits = 0;
    long long integerDigits = 0;  // significant digits before the point
    long long leadingFractionZeros = 0;
    bool pointSeen = false, nonZeroSeen = false;

    for (; p < end; ++p)
    {
        if (isDigit (*p))
        {
            ++digits;
            number.longestDigitRun = std::max (number.longestDigitRun, ++run);
            nonZeroSeen = nonZeroSeen || *p != '0';
            if (! pointSeen && nonZeroSeen)
                ++integerDigits;
            else if (pointSeen && ! nonZeroSeen)
                ++leadingFractionZeros;
        }
        else if (*p == '.' && ! pointSeen)
        {
            pointSeen = true;
            run = 0;
        }
        else
        {
            break;
        }
    }

    if (digits == 0)
    {
        number.longestDigitRun = 0;
        return number;
    }

    // The exponent counts only when at least one digit follows its sign.
    long long exponent = 0;
    const char* after = p;
    if (p < end && (*p == 'e' || *p == 'E'))
    {
        const char* q = p + 1;
        bool negativeExponent = false;
        if (q < end && (*q == '-' || *q == '+'))
            negativeExponent = (*q++ == '-');

        if (q < end && isDigit (*q))
        {
            std::size_t exponentRun = 0;
            for (; q < end && isDigit (*q); ++q)
            {
                number.longestDigitRun = std::max (number.longestDigitRun, ++exponentRun);
                if (number.exponentDigits > 0 || *q != '0')
                    ++number.exponentDigits;
                // Far beyond any magnitude a double or a megabyte of digits
                // can reach, and far from overflowing.
                exponent = std::min (exponent * 10 + (*q - '0'), 1'000'000'000'000LL);
            }
            if (negativeExponent)
                exponent = -exponent;
            after = q;
        }
    }

    if (! nonZeroSeen)
        return finish (0.0, after);

    double value = 0.0;
    const auto result = std::from_chars (mantissa, after, value);

    if (result.ec == std::errc::result_out_of_range)
    {
        // Out of range one way or the other: the decimal magnitude says which.
        const long long magnitude = (integerDigits > 0 ? integerDigits : -leadingFractionZeros) + exponent;
        value = magnitude > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    }
    else if (result.ec != std::errc() || result.ptr != after)
    {
        // The span above is exactly what from_chars reads; this cannot happen.
        return Number {};
    }

    return finish (value, after);
}

float toFloat (double value) noexcept
{
    constexpr double largest = std::numeric_limits<float>::max();
    if (std::isnan (value))
        return std::numeric_limits<float>::quiet_NaN();
    if (std::isinf (value))
        return value > 0 ? std::numeric_limits<float>::infinity() : -std::numeric_limits<float>::infinity();
    return static_cast<float> (std::clamp (value, -largest, largest));
}
}
