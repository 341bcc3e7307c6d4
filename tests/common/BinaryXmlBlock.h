#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <string>

// A state block in JUCE's binary XML form, made by hand from its text, so that
// tests and benchmarks can hand a processor blocks JUCE's own writer never makes.
namespace binary_xml
{
    // The header ("VC2!" and the text's length), the text and, unless told
    // otherwise, the 0 byte JUCE ends its blocks with.
    inline juce::MemoryBlock blockOf (const std::string& text, bool terminated = true)
    {
        juce::MemoryBlock block;
        block.append ("VC2!", 4);
        const auto length = static_cast<std::uint32_t> (text.size());
        const std::uint8_t lengthBytes[4] = { static_cast<std::uint8_t> (length), static_cast<std::uint8_t> (length >> 8),
                                              static_cast<std::uint8_t> (length >> 16), static_cast<std::uint8_t> (length >> 24) };
        block.append (lengthBytes, 4);
        block.append (text.data(), text.size());
        if (terminated)
            block.append ("", 1);
        return block;
    }

    inline juce::MemoryBlock withLengthField (juce::MemoryBlock block, std::uint32_t length)
    {
        for (int i = 0; i < 4; ++i)
            block[4 + i] = static_cast<char> ((length >> (8 * i)) & 0xFF);
        return block;
    }
}
