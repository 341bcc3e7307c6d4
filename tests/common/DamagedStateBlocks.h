#pragma once

#include "engine/vocoder/SavedStateCheck.h"
#include "tests/common/BinaryXmlBlock.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

// Saved state blocks as a damaged project hands them back: one row for each
// kind of block the processors refuse. Every row but the header rows carries a
// state that would set "mix" to 0.77 and "uiWidth" to 1234 if it were taken,
// so a row that slips through shows as a changed state, not only as a crash.
namespace damaged_state
{
    using binary_xml::blockOf;
    using binary_xml::withLengthField;

    inline const std::string declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?> ";

    // A state of ours with the root tag given; `inside` goes among the root's
    // children, `mixValue` is the text of the "mix" value.
    inline std::string stateText (const std::string& root, const std::string& inside = {},
                                  const std::string& mixValue = "0.77")
    {
        return declaration + "<" + root + " stateVersion=\"3\" uiWidth=\"1234\"><PARAM id=\"mix\" value=\""
               + mixValue + "\"/>" + inside + "</" + root + ">";
    }

    inline std::string repeated (const std::string& s, int times)
    {
        std::string out;
        out.reserve (s.size() * static_cast<size_t> (std::max (times, 0)));
        for (int i = 0; i < times; ++i)
            out += s;
        return out;
    }

    struct Row
    {
        const char* what;
        juce::MemoryBlock block;
        StateBlob::Fault fault; // what the check finds; none for a block JUCE itself refuses
    };

    inline std::vector<Row> rows (const std::string& root)
    {
        using F = StateBlob::Fault;
        const auto good = blockOf (stateText (root));

        const auto deep = repeated ("<a>", 100000) + repeated ("</a>", 100000);

        auto wrongMagic = good;
        wrongMagic[0] = 'X';

        return {
            { "header only", juce::MemoryBlock (good.getData(), 8), F::badHeader },
            { "another magic", wrongMagic, F::badHeader },
            { "length field 0", withLengthField (good, 0), F::badHeader },
            { "negative length field", withLengthField (good, 0xFFFFFFECu), F::badHeader },
            { "over a megabyte", blockOf (declaration + std::string (1 << 20, ' ') + stateText (root).substr (declaration.size())),
              F::tooLarge },
            { "overlong UTF-8 in a value", blockOf (stateText (root, {}, "0.77\xC0\xAF")), F::notUtf8 },
            { "UTF-8 sequence cut off by the end of the block",
              blockOf (stateText (root) + " \xE2\x82", false), F::notUtf8 },
            { "processing instruction before text in the root", blockOf (stateText (root, "<?x?>z")), F::notOurMarkup },
            { "document type", blockOf ("<!DOCTYPE x []>" + stateText (root)), F::notOurMarkup },
            { "comment inside the root", blockOf (stateText (root, "<!-- -->")), F::notOurMarkup },
            { "text inside the root", blockOf (stateText (root, "words")), F::notOurMarkup },
            { "CDATA inside the root", blockOf (stateText (root, "<![CDATA[x]]>")), F::notOurMarkup },
            { "mismatched closing tag", blockOf (stateText (root, "<a></b>")), F::notOurMarkup },
            { "content after the root", blockOf (stateText (root) + "<b/>"), F::notOurMarkup },
            { "root never closed", blockOf (declaration + "<" + root + " uiWidth=\"1234\"><PARAM id=\"mix\" value=\"0.77\"/>"),
              F::notOurMarkup },
            { "character reference cut off by the end of the block",
              blockOf (declaration + "<" + root + " uiWidth=\"1234\" x=\"&#x", false), F::badReference },
            { "unknown entity", blockOf (stateText (root, "<a b=\"&nbsp;\"/>")), F::badReference },
            { "character reference past U+10FFFF", blockOf (stateText (root, "<a b=\"&#x110000;\"/>")), F::badReference },
            { "nested 100000 deep", blockOf (stateText (root, deep)), F::tooDeep },
            { "exponent of eleven digits", blockOf (stateText (root, {}, "1e99999999999")), F::badNumber },
            { "another plug-in's root", blockOf (stateText ("OTHER")), F::none },
            { "not XML", blockOf ("this is not xml!"), F::notOurMarkup },
        };
    }

    // Hands the processor every row and checks that none changes its state or
    // any parameter, or tells the host of a change.
    inline void expectEveryRowChangesNothing (juce::AudioProcessor& p, const std::string& root)
    {
        struct HostNotifications final : juce::AudioProcessorListener
        {
            int count = 0;
            void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override { ++count; }
            void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override { ++count; }
        };

        const auto state = [&p]
        {
            juce::MemoryBlock block;
            p.getStateInformation (block);
            return block;
        };
        const auto values = [&p]
        {
            std::vector<float> v;
            for (auto* parameter : p.getParameters())
                v.push_back (parameter->getValue());
            return v;
        };

        const auto stateBefore = state();
        const auto valuesBefore = values();

        for (const auto& row : rows (root))
        {
            HostNotifications notifications;
            p.addListener (&notifications);
            p.setStateInformation (row.block.getData(), static_cast<int> (row.block.getSize()));
            p.removeListener (&notifications);

            EXPECT_EQ (notifications.count, 0) << row.what;
            EXPECT_EQ (values(), valuesBefore) << row.what;
            EXPECT_EQ (state(), stateBefore) << row.what;
        }
    }
}
