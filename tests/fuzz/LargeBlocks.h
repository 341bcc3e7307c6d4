#pragma once

#include "engine/vocoder/SavedStateCheck.h"
#include "tests/fuzz/FuzzSupport.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <random>
#include <string>

// libFuzzer's own mutations change a few bytes at a time, and its inputs grow
// only by as much: left to them, a block never comes near what the check lets
// in (a megabyte, 1024 attributes, 256 elements, 64 references, numbers of 40
// digits). Now and then this mutator grows the input instead into a large
// block that is still a state: the input's own text when it passes the check
// (its root and children as they are), or else one of ours, with a few kinds
// of bulk added up to around each of those limits, on either side of it. The
// rest of the time libFuzzer's mutations work as they would, kept to 8 KiB
// for an input smaller than that, so that the search stays quick where every
// fault found so far lies.

// libFuzzer's own mutations, which the replay main does without.
extern "C" __attribute__ ((weak)) size_t LLVMFuzzerMutate (std::uint8_t* data, size_t size, size_t maxSize);

namespace fuzz
{
    class LargeBlock
    {
    public:
        LargeBlock (unsigned seed, const StateShape& stateShape) : random (seed), shape (stateShape) {}

        // Grows the state in [data, data + size) into a block of at most
        // maxSize bytes; returns its size, or 0 when maxSize leaves no room.
        size_t grow (std::uint8_t* data, size_t size, size_t maxSize)
        {
            // A bundle's state keeps the wrapper's trailer after the processor's.
            const auto split = splitWrapperState (data, size);
            const std::string trailer (reinterpret_cast<const char*> (data) + split.processorBytes, size - split.processorBytes);

            std::string text = textOf (data, split.processorBytes);
            size_t attributesAt = 0, contentAt = 0;
            if (! findInsertionPoints (text, attributesAt, contentAt))
            {
                text = ourState();
                findInsertionPoints (text, attributesAt, contentAt);
            }

            const size_t overhead = 9 + trailer.size() + text.size();
            if (maxSize < overhead + 64)
                return 0;
            budget = maxSize - overhead;
            blockSoFar = 9 + text.size();

            std::string attributes, content;
            const int kinds = 1 + static_cast<int> (below (3));
            for (int k = 0; k < kinds; ++k)
            {
                switch (below (6))
                {
                    case 0:  manyAttributes (attributes); break;
                    case 1:  manyElements (content); break;
                    case 2:  manyReferences (attributes); break;
                    case 3:  longNumbers (attributes, content); break;
                    case 4:  longValue (attributes); break;
                    default: wideSpace (content); break;
                }
            }

            text.insert (contentAt, content);
            text.insert (attributesAt, attributes);
            const auto block = rawBlock (text, true);
            const auto total = block.getSize() + trailer.size();
            if (total > maxSize)
                return 0;
            std::copy_n (static_cast<const std::uint8_t*> (block.getData()), block.getSize(), data);
            std::copy (trailer.begin(), trailer.end(), data + block.getSize());
            return total;
        }

    private:
        std::minstd_rand random;
        const StateShape& shape;
        size_t budget = 0;     // bytes that may still be added
        size_t blockSoFar = 0; // the processor's block as it stands, header included

        size_t below (size_t n) { return n == 0 ? 0 : static_cast<size_t> (random()) % n; }
        bool oneIn (size_t n) { return below (n) == 0; }

        // A count around a limit: mostly just under, at or just over it,
        // sometimes anywhere up to four times it.
        size_t around (int limit)
        {
            const auto l = static_cast<size_t> (limit);
            return oneIn (4) ? below (4 * l) : l - std::min (l, below (64)) + below (3);
        }

        // Appends the piece when the budget has room for it; returns whether
        // it did.
        bool add (std::string& to, const std::string& piece)
        {
            if (piece.size() > budget)
                return false;
            to += piece;
            budget -= piece.size();
            blockSoFar += piece.size();
            return true;
        }

        static std::string textOf (const std::uint8_t* data, size_t size)
        {
            if (StateBlob::findFault (data, static_cast<int> (std::min<size_t> (size, INT_MAX))) != StateBlob::Fault::none)
                return {};
            const auto* text = reinterpret_cast<const char*> (data) + 8;
            const auto length = std::min<size_t> (static_cast<std::uint32_t> (data[4] | data[5] << 8 | data[6] << 16 | data[7] << 24), size - 8);
            return { text, std::find (text, text + length, '\0') };
        }

        // In a text that passes the check: where the root's attributes may go
        // (right after its name) and where its children may (right before its
        // closing tag, the last "</": no value holds a '<'). A root closed by
        // "/>" gets a closing tag.
        static bool findInsertionPoints (std::string& text, size_t& attributesAt, size_t& contentAt)
        {
            auto root = text.find ('<');
            if (root != std::string::npos && text.compare (root, 2, "<?") == 0)
                root = text.find ('<', text.find ("?>", root));
            if (root == std::string::npos)
                return false;
            attributesAt = text.find_first_of (" \t\r\n/>", root);

            contentAt = text.rfind ("</");
            if (contentAt == std::string::npos || contentAt < attributesAt)
            {
                const auto close = text.rfind ("/>");
                if (close == std::string::npos || close < attributesAt)
                    return false;
                const auto name = text.substr (root + 1, attributesAt - root - 1);
                text.replace (close, 2, "></" + name + ">");
                contentAt = close + 1;
            }
            return true;
        }

        std::string ourState()
        {
            std::string text = "<" + std::string (shape.root.toString().toRawUTF8()) + ">";
            for (const auto& parameter : shape.parameters)
                text += "<PARAM id=\"" + parameter.id.toStdString() + "\" value=\"" + std::to_string (parameter.start) + "\"/>";
            return text + "</" + std::string (shape.root.toString().toRawUTF8()) + ">";
        }

        std::string someName()
        {
            if (oneIn (4) && ! shape.rootProperties.empty())
                return shape.rootProperties[below (shape.rootProperties.size())].toStdString();
            return "a" + std::to_string (below (100000));
        }

        std::string someParameterId()
        {
            return shape.parameters.empty() ? "x" : shape.parameters[below (shape.parameters.size())].id.toStdString();
        }

        void manyAttributes (std::string& attributes)
        {
            for (size_t i = 0, n = around (StateBlob::maxAttributes); i < n; ++i)
                if (! add (attributes, " " + someName() + "=\"" + std::to_string (below (2000)) + "\""))
                    return;
        }

        void manyElements (std::string& content)
        {
            for (size_t i = 0, n = around (StateBlob::maxElements); i < n; ++i)
            {
                std::string element;
                switch (below (3))
                {
                    case 0:  element = "<PARAM id=\"" + someParameterId() + "\" value=\"" + std::to_string (below (100)) + "\"/>"; break;
                    case 1:  element = "<foreign a=\"1\"><PARAM id=\"" + someParameterId() + "\" value=\"0\"/></foreign>"; break;
                    default:
                    {
                        // Nested around the deepest the check lets in.
                        const auto depth = 1 + below (StateBlob::maxDepth + 1);
                        for (size_t d = 0; d < depth; ++d)
                            element += "<n" + std::to_string (d) + ">";
                        for (size_t d = depth; d-- > 0;)
                            element += "</n" + std::to_string (d) + ">";
                    }
                }
                if (! add (content, element))
                    return;
            }
        }

        std::string someReference()
        {
            static const char* const references[] = {
                "&amp;", "&lt;", "&gt;", "&quot;", "&apos;", "&AMP;", "&Gt;", "&#62;", "&#x3E;", "&#X3e;",
                "&#000000000062;", "&#x0000003E;", "&#x10FFFF;", "&#1114111;", "&#xE9;", "&#128512;",
                "&#xD800;", "&#x110000;", "&#0000000000062;", "&#x000000003E;", "&#;", "&nbsp;",
            };
            constexpr size_t valid = 16; // the rest are refused
            return references[oneIn (16) ? below (std::size (references)) : below (valid)];
        }

        void manyReferences (std::string& attributes)
        {
            std::string value;
            for (size_t i = 0, n = around (StateBlob::maxReferences); i < n; ++i)
                value += someReference() + (oneIn (2) ? std::string (below (4), '1') : std::string());
            add (attributes, " " + someName() + "=\"" + value + "\"");
        }

        std::string digits (size_t n, bool leadingZeros)
        {
            std::string run;
            for (size_t i = 0; i < n; ++i)
                run += leadingZeros && i + 1 < n ? '0' : static_cast<char> ('0' + below (10));
            return run;
        }

        // A number around the longest the check lets in: a run of digits
        // about 40 long, or an exponent of about 4 digits with any number of
        // zeros before them.
        std::string longNumber()
        {
            const auto run = around (StateBlob::maxDigitRun) % 200;
            switch (below (4))
            {
                case 0:  return (oneIn (2) ? "-" : "") + digits (run, false);
                case 1:  return "0." + digits (run, oneIn (2));
                case 2:  return digits (1 + below (3), false) + "." + digits (run, false) + "e" + (oneIn (2) ? "-" : "+")
                                + std::string (below (2000), '0') + digits (around (StateBlob::maxExponentDigits) % 12, false);
                default: return "1e" + std::string (below (64), '0') + digits (1 + below (StateBlob::maxExponentDigits + 2), false);
            }
        }

        void longNumbers (std::string& attributes, std::string& content)
        {
            for (size_t i = 0, n = 1 + below (64); i < n; ++i)
            {
                const bool ok = oneIn (3) ? add (attributes, " " + someName() + "=\"" + longNumber() + "\"")
                                          : add (content, "<PARAM id=\"" + someParameterId() + "\" value=\"" + longNumber() + "\"/>");
                if (! ok)
                    return;
            }
        }

        // One long value of a character JUCE's reading might trip on, that
        // ends the block about at the size limit, on either side of it, or
        // anywhere the budget reaches.
        void longValue (std::string& attributes)
        {
            static const char* const pieces[] = { ">", "\xc3\xa9", "\xe2\x82\xac", "\xf0\x9d\x84\x9e", " ", "9 ", "1e1 ", "/", "=" };
            const std::string piece = pieces[below (std::size (pieces))];
            const auto name = someName();
            const auto start = blockSoFar + name.size() + 4; // the block with ` name=""` added

            size_t end = 0;
            if (oneIn (2))
                end = static_cast<size_t> (StateBlob::maxBlockSize) - 64 + below (129);
            else
            {
                const auto top = static_cast<double> (blockSoFar + budget + 1);
                end = static_cast<size_t> (std::exp (std::uniform_real_distribution<double> (0.0, std::log (top)) (random)));
            }
            const auto length = end > start ? end - start : 0;

            std::string value;
            value.reserve (length);
            while (value.size() + piece.size() <= length)
                value += piece;
            value.append (length - value.size(), 'x');
            add (attributes, " " + name + "=\"" + value + "\"");
        }

        void wideSpace (std::string& content)
        {
            static const char spaces[] = { ' ', '\t', '\r', '\n' };
            add (content, std::string (below (budget + 1), spaces[below (std::size (spaces))]));
        }
    };

    // libFuzzer's custom mutator for a target whose states have the given shapes.
    inline size_t mutate (std::uint8_t* data, size_t size, size_t maxSize, unsigned seed,
                          const std::vector<const StateShape*>& shapes)
    {
        constexpr size_t smallInputs = 8192;
        if (seed % 64 == 0 && ! shapes.empty())
        {
            std::minstd_rand pick (seed);
            LargeBlock large (seed, *shapes[pick() % shapes.size()]);
            if (const auto grown = large.grow (data, size, maxSize); grown > 0)
                return grown;
        }
        return LLVMFuzzerMutate (data, size, std::min (maxSize, std::max (size, smallInputs)));
    }
}
