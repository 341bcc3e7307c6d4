#include "engine/vocoder/NumberText.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>

namespace
{
    NumberText::Number read (const std::string& text)
    {
        return NumberText::readLeading (text.data(), text.data() + text.size());
    }

    constexpr double inf = std::numeric_limits<double>::infinity();
}

// Every spelling JUCE's reading takes reads to the same value here, and ends
// where JUCE's ends.
TEST (NumberText, ReadsWhatJuceReadsAsJuceReadsIt)
{
    for (const std::string text : { "0", "-0", "+5", "  \t\n42", "1.5", ".5", "5.", "-.25e1", "1e3", "1E+3", "1e-3",
                                    "2.5e", "2.5e+", "2.5e-x", "0.41999998688697815", "-24", "1.401298464324817e-45",
                                    "1.7976931348623157e308", "12abc", "1.2.3", "00012.50",
                                    "1e00012", "1e-00308", "-+5", "+-5", "7 dB", "3.46 st", "nan", "NAN", "-nan", "inf",
                                    "-Inf", "Infinity", "123456789012345678",
                                    // Each white space JUCE skips, and the characters either side of them.
                                    " 7", "\t7", "\n7", "\v7", "\f7", "\r7", "\r\f\v\n\t -7", "\b7", "\x0E" "7", "\xC2\xA0" "7",
                                    // Signs, letter case, points and exponents.
                                    "+.5", "-5.", "+nan", "nAn", "-NaN", "+inf", "iNF", "-INFINITY", "0.5.5", "..5",
                                    "2.5E-3", "-2.5E+002", "1e+0003", "1E-0003", "3e+", "3E", "3ee3", "3e3e3" })
    {
        const auto ours = read (text);
        const juce::String juceText (text);
        auto juceEnd = juceText.getCharPointer();
        const double juces = juce::CharacterFunctions::readDoubleValue (juceEnd);
        const auto juceLength = static_cast<size_t> (juceEnd.getAddress() - juceText.toRawUTF8());

        if (std::isnan (juces))
        {
            EXPECT_TRUE (std::isnan (ours.value)) << text;
        }
        else
        {
            EXPECT_EQ (ours.value, juces) << text;
        }

        // Where JUCE finds no number it reads 0 and stops after the white space.
        if (ours.found)
        {
            EXPECT_EQ (ours.length, juceLength) << text;
        }
        else
        {
            EXPECT_EQ (juces, 0.0) << text;
        }
    }
}

TEST (NumberText, WhatJuceCannotReadSafelyReadsToItsTrueValue)
{
    const std::string millionZeros (1 << 20, '0');
    const struct { std::string text; double value; size_t length; } cases[] = {
        { "1e99999999999", inf, 13 },
        { "-1e99999999999", -inf, 14 },
        { "1e-99999999999", 0.0, 14 },
        { std::string (100000, '9'), inf, 100000 },
        { "0." + millionZeros + "5e1048577", 5.0, millionZeros.size() + 11 },
        { "4.9406564584124654e-324", 4.9406564584124654e-324, 23 }, // JUCE reads 0 below 1e-308
        { "1e308", 1e308, 5 },
        { "1e309", inf, 5 },
        { "1e-400", 0.0, 6 },
        { "123456789012345678901234567890", 123456789012345678901234567890.0, 30 },
        // Beyond a double's range by the true size of the number, wherever its
        // digits stand: zeros before the first significant digit do not count,
        // significant digits before the point do, and so does the exponent,
        // however long.
        { "0." + std::string (500, '0') + "1e100", 0.0, 507 },
        { "0.1" + std::string (500, '1') + "e400", inf, 507 },
        { "0." + std::string (500, '0') + "1e900", inf, 507 },
        { std::string (500, '0') + "1e-350", 0.0, 506 },
        { "1" + std::string (400, '0') + "e-50", inf, 405 },
        { "-1" + std::string (400, '0') + "e-50", -inf, 406 },
        { "1" + std::string (400, '0') + "e-400", 1.0, 406 },
        { "1e" + std::string (19, '9'), inf, 21 },
        { "1e" + std::string (25, '9'), inf, 27 },
        { "-1e" + std::string (25, '9'), -inf, 28 },
        { "1e-" + std::string (25, '9'), 0.0, 28 },
        { "1.7976931348623159e308", inf, 22 },
    };

    for (const auto& c : cases)
    {
        const auto n = read (c.text);
        EXPECT_TRUE (n.found) << c.text.substr (0, 30);
        EXPECT_EQ (n.value, c.value) << c.text.substr (0, 30);
        EXPECT_EQ (n.length, c.length) << c.text.substr (0, 30);
    }
}

TEST (NumberText, TextWithoutANumberReadsAsNone)
{
    for (const std::string text : { "", " ", "abc", "-", "+", ".", "-.", "e5", ".e5", "na", "in", "Off", "--5" })
    {
        const auto n = read (text);
        EXPECT_FALSE (n.found) << text;
        EXPECT_EQ (n.value, 0.0) << text;
        EXPECT_EQ (n.length, 0u) << text;
    }

    EXPECT_FALSE (NumberText::readLeading (nullptr, nullptr).found);

    // A 0 byte ends the text.
    const std::string cut ("12\0" "34", 5);
    EXPECT_EQ (read (cut).value, 12.0);
    EXPECT_EQ (read (cut).length, 2u);
}

TEST (NumberText, CountsDigitRunsAndTheExponentsSignificantDigits)
{
    const struct { const char* text; size_t run, exponentDigits; } cases[] = {
        { "123.45", 3, 0 }, { "1.23456", 5, 0 }, { "1e12345", 5, 5 }, { "1e00012", 5, 2 },
        { "1e-0000", 4, 0 }, { "0000000001", 10, 0 }, { "1e+9999", 4, 4 }, { "1E-0012", 4, 2 },
        { "12.3456e78", 4, 2 }, { "123e-4567", 4, 4 }, { "5e+x", 1, 0 }, { "  -007.5", 3, 0 },
    };
    for (const auto& c : cases)
    {
        const auto n = read (c.text);
        EXPECT_EQ (n.longestDigitRun, c.run) << c.text;
        EXPECT_EQ (n.exponentDigits, c.exponentDigits) << c.text;
    }
}

// A state saves each value as JUCE writes a float widened to a double (with 15
// significant digits far from 1); reading that text back must give the very
// same float, or a load and a save would not be stable.
TEST (NumberText, ReadsEveryFloatJuceWritesBackExactly)
{
    std::mt19937 random (25);
    std::uniform_int_distribution<std::uint32_t> anyBits;

    for (int i = 0; i < 50000; ++i)
    {
        const auto bits = anyBits (random);
        float value;
        std::memcpy (&value, &bits, sizeof value);
        if (! std::isfinite (value))
            continue;

        const auto text = juce::var (static_cast<double> (value)).toString().toStdString();
        EXPECT_EQ (static_cast<float> (read (text).value), value) << text;
    }
}

TEST (NumberText, NarrowsToAFloatWithoutOverflowing)
{
    EXPECT_EQ (NumberText::toFloat (1e300), std::numeric_limits<float>::max());
    EXPECT_EQ (NumberText::toFloat (-1e300), -std::numeric_limits<float>::max());
    EXPECT_EQ (NumberText::toFloat (0.5), 0.5f);
    EXPECT_EQ (NumberText::toFloat (inf), std::numeric_limits<float>::infinity());
    EXPECT_EQ (NumberText::toFloat (-inf), -std::numeric_limits<float>::infinity());
    EXPECT_TRUE (std::isnan (NumberText::toFloat (std::nan (""))));
}
