// A saved state handed back to the plug-in after the host's project file was
// damaged. JUCE's VST3 wrapper appends its own trailer to the block the
// plug-in writes:
//
//   [our state][int64 0][private data][int64 size of the private data]["JUCEPrivateData"]
//
// Whatever is damaged in the trailer may cost the wrapper's private data (its
// bypass flag), never our state, which carries its own length, nor the host
// process. The bypass comes back only from a trailer that is intact: a damaged
// one could as well say "bypassed" by accident.
#include "HostSupport.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wshadow"
#include <public.sdk/source/common/memorystream.h>
#pragma GCC diagnostic pop

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <limits>
#include <map>
#include <string>
#include <vector>

using namespace host_test;

namespace
{
    using Block = std::vector<char>;
    using Steinberg::uint64;

    constexpr const char* identifier = "JUCEPrivateData";
    constexpr size_t identifierSize = 15;    // without its terminating zero
    constexpr size_t sizeFieldSize = 8;
    constexpr size_t markerSize = 8;         // the zero written before the private data
    constexpr size_t trailerOverhead = markerSize + sizeFieldSize + identifierSize;

    struct Module
    {
        const char* file;
        int ownParameters;   // ours come first; the wrapper's bypass after them
    };

    const Module modules[] = { { "Lumtaro.vst3", 12 }, { "Nerrin.vst3", 21 } };

    std::ostream& operator<< (std::ostream& os, const Module& m) { return os << m.file; }

    // The interface a host saves and restores the plug-in's state through, as
    // JUCE's hosting hands it out.
    Steinberg::Vst::IComponent& componentOf (juce::AudioPluginInstance& plugin)
    {
        struct Visitor final : juce::ExtensionsVisitor
        {
            Steinberg::Vst::IComponent* component = nullptr;
            void visitVST3Client (const VST3Client& client) override { component = client.getIComponentPtr(); }
        } visitor;
        plugin.getExtensions (visitor);
        if (visitor.component == nullptr)
            throw std::runtime_error ("the instance is not a VST3 component");
        return *visitor.component;
    }

    Block stateOf (Steinberg::Vst::IComponent& component)
    {
        Steinberg::MemoryStream stream;
        if (component.getState (&stream) != Steinberg::kResultOk)
            throw std::runtime_error ("getState failed");
        return { stream.getData(), stream.getData() + stream.getSize() };
    }

    Steinberg::tresult setState (Steinberg::Vst::IComponent& component, Block block)
    {
        Steinberg::MemoryStream stream (block.data(), static_cast<Steinberg::TSize> (block.size()));
        return component.setState (&stream);
    }

    size_t sizeFieldOffset (const Block& block) { return block.size() - identifierSize - sizeFieldSize; }

    uint64 sizeField (const Block& block)
    {
        uint64 value = 0;
        for (size_t i = 0; i < sizeFieldSize; ++i)
            value |= uint64 (static_cast<unsigned char> (block[sizeFieldOffset (block) + i])) << (8 * i);
        return value;
    }

    void setSizeField (Block& block, uint64 value)
    {
        for (size_t i = 0; i < sizeFieldSize; ++i)
            block[sizeFieldOffset (block) + i] = static_cast<char> (value >> (8 * i));
    }

    // The private data of a state the wrapper wrote itself.
    Block privateDataOf (const Block& block)
    {
        const auto size = sizeField (block);
        if (std::memcmp (block.data() + block.size() - identifierSize, identifier, identifierSize) != 0
            || size + trailerOverhead > block.size())
            throw std::runtime_error ("the state has no trailer of the wrapper's");
        const auto end = block.begin() + static_cast<std::ptrdiff_t> (sizeFieldOffset (block));
        return { end - static_cast<std::ptrdiff_t> (size), end };
    }

    // A state the wrapper wrote, with other private data in a trailer that fits it.
    Block withPrivateData (const Block& block, const juce::MemoryBlock& privateData)
    {
        const auto ours = block.size() - trailerOverhead - privateDataOf (block).size();
        Block result (block.begin(), block.begin() + static_cast<std::ptrdiff_t> (ours));
        result.insert (result.end(), markerSize, 0);
        result.insert (result.end(), privateData.begin(), privateData.end());
        result.insert (result.end(), sizeFieldSize, 0);
        result.insert (result.end(), identifier, identifier + identifierSize);
        setSizeField (result, privateData.getSize());
        return result;
    }

    // Our parameters as the plug-in itself reports them, id to value. Our
    // block leads the whole state and carries its own length.
    std::map<std::string, std::string> parametersIn (const Block& block)
    {
        const auto xml = juce::AudioProcessor::getXmlFromBinary (block.data(), static_cast<int> (block.size()));
        if (xml == nullptr)
            throw std::runtime_error ("the plug-in's state does not read as ours");
        std::map<std::string, std::string> values;
        for (auto* param : xml->getChildWithTagNameIterator ("PARAM"))
            values[param->getStringAttribute ("id").toStdString()] = param->getStringAttribute ("value").toStdString();
        return values;
    }

    bool bypassIn (const Block& block)
    {
        const auto privateData = privateDataOf (block);
        return juce::ValueTree::readFromData (privateData.data(), privateData.size()).getProperty ("Bypass", false);
    }

    // One instance of each module serves every case: it saves once, and each
    // case first loads the module's defaults into it, then the damaged block.
    struct Subject
    {
        Loaded loaded;
        Block defaults, saved;   // saved: our parameters at the range end away from their defaults, bypass on
    };

    std::map<std::string, Subject>& subjects()
    {
        static std::map<std::string, Subject> s;
        return s;
    }

    Subject& subject (const Module& module)
    {
        auto& s = subjects()[module.file];
        if (s.loaded.instance == nullptr)
        {
            s.loaded = load (module.file);
            auto& plugin = *s.loaded.instance;
            s.defaults = stateOf (componentOf (plugin));

            const auto& params = plugin.getParameters();
            for (int k = 0; k < module.ownParameters; ++k)
                params[k]->setValueNotifyingHost (params[k]->getDefaultValue() < 0.5f ? 1.0f : 0.0f);
            if (auto* bypass = plugin.getBypassParameter())
                bypass->setValueNotifyingHost (1.0f);
            s.saved = stateOf (componentOf (plugin));
        }
        return s;
    }

    // What the module's instance holds after the damaged block, handed to it
    // after the module's defaults, with the bypass flag on or off.
    Block loadAfterDefaults (const Module& module, const Block& damaged, bool bypassBefore = false)
    {
        auto& s = subject (module);

        // The saved state differs from the defaults in every parameter of ours and
        // in the bypass flag, so that a load that does not happen shows.
        const auto savedParameters = parametersIn (s.saved);
        const auto defaultParameters = parametersIn (s.defaults);
        EXPECT_EQ (savedParameters.size(), static_cast<size_t> (module.ownParameters));
        for (const auto& [id, value] : savedParameters)
            EXPECT_NE (defaultParameters.at (id), value) << id;
        EXPECT_TRUE (bypassIn (s.saved));
        EXPECT_FALSE (bypassIn (s.defaults));

        auto& component = componentOf (*s.loaded.instance);
        const auto bypassOn = privateDataOf (s.saved);
        const auto before = bypassBefore ? withPrivateData (s.defaults, juce::MemoryBlock (bypassOn.data(), bypassOn.size()))
                                         : s.defaults;
        EXPECT_EQ (setState (component, before), Steinberg::kResultTrue);
        EXPECT_EQ (parametersIn (stateOf (component)), defaultParameters);
        EXPECT_EQ (bypassIn (stateOf (component)), bypassBefore);

        EXPECT_EQ (setState (component, damaged), Steinberg::kResultTrue);
        return stateOf (component);
    }

    template <typename Case>
    class DamagedState : public ::testing::TestWithParam<std::tuple<Module, Case>>
    {
    protected:
        static void TearDownTestSuite() { subjects().clear(); }
    };

    template <typename Case>
    std::string caseName (const ::testing::TestParamInfo<std::tuple<Module, Case>>& info)
    {
        const auto& [module, c] = info.param;
        return juce::File (module.file).getFileNameWithoutExtension().toStdString() + "_" + c.name;
    }

    //==============================================================================
    // What the damaged size field says, from the saved one and the block's size.
    struct SizeCase
    {
        std::string name;
        std::function<uint64 (uint64 saved, uint64 blockSize)> size;
        bool bypassRestored;
    };

    void PrintTo (const SizeCase& c, std::ostream* os) { *os << c.name; }

    std::vector<SizeCase> sizeCases()
    {
        std::vector<SizeCase> cases {
            { "AsSaved", [] (uint64 saved, uint64) { return saved; }, true },
            { "Zero", [] (uint64, uint64) { return uint64 (0); }, false },
            // The private data would begin right after a marker at the block's start.
            { "ExactlyFits", [] (uint64, uint64 n) { return n - trailerOverhead; }, false },
            { "OneByteMoreThanFits", [] (uint64, uint64 n) { return n - trailerOverhead + 1; }, false },
            { "WholeBlock", [] (uint64, uint64 n) { return n; }, false },
            { "AllOnes", [] (uint64, uint64) { return std::numeric_limits<uint64>::max(); }, false },
        };
        for (int bit = 0; bit < 64; ++bit)
            cases.push_back ({ "Bit" + std::to_string (bit),
                               [bit] (uint64 saved, uint64) { return saved ^ (uint64 (1) << bit); }, false });
        return cases;
    }

    using DamagedTrailerSize = DamagedState<SizeCase>;
}

TEST_P (DamagedTrailerSize, OurStateStillLoads)
{
    const auto& [module, sizeCase] = GetParam();
    const auto& saved = subject (module).saved;

    auto damaged = saved;
    setSizeField (damaged, sizeCase.size (sizeField (saved), damaged.size()));

    const auto loaded = loadAfterDefaults (module, damaged);
    EXPECT_EQ (parametersIn (loaded), parametersIn (saved));
    EXPECT_EQ (bypassIn (loaded), sizeCase.bypassRestored);
}

INSTANTIATE_TEST_SUITE_P (Modules, DamagedTrailerSize,
                          ::testing::Combine (::testing::ValuesIn (modules), ::testing::ValuesIn (sizeCases())),
                          caseName<SizeCase>);

namespace
{
    //==============================================================================
    // Private data behind a trailer that fits it, as a damaged file may hold:
    // counts that the tree's reader believes, in a few bytes.
    struct PrivateDataCase
    {
        std::string name;
        std::function<juce::MemoryBlock (const Block& written)> privateData;
        bool takesWrittenBypass; // otherwise the flag stays as it was
    };

    void PrintTo (const PrivateDataCase& c, std::ostream* os) { *os << c.name; }

    juce::MemoryBlock treeHeader (int numProperties)
    {
        juce::MemoryOutputStream out;
        out.writeString (identifier);
        out.writeCompressedInt (numProperties);
        return out.getMemoryBlock();
    }

    const std::vector<PrivateDataCase> privateDataCases {
        { "AsWritten", [] (const Block& written) { return juce::MemoryBlock (written.data(), written.size()); }, true },
        // Read one by one until the count runs out, long after the data does.
        { "HugePropertyCount", [] (const Block&) { return treeHeader (std::numeric_limits<int>::max()); }, false },
        // An array of that many empty values, each one stored.
        { "HugeArrayCount", [] (const Block&)
          {
              juce::MemoryOutputStream out;
              out << treeHeader (1);
              out.writeString ("Bypass");
              out.writeCompressedInt (6);
              out.writeByte (7);   // an array
              out.writeCompressedInt (1 << 24);
              out.writeCompressedInt (0);
              return out.getMemoryBlock();
          }, false },
        // Each level of children read by a call of its own, on the host's stack.
        { "DeepNesting", [] (const Block&)
          {
              juce::MemoryOutputStream out;
              out << treeHeader (0);
              for (int depth = 0; depth < 100000; ++depth)
              {
                  out.writeCompressedInt (1);
                  out.writeString ("a");
                  out.writeCompressedInt (0);
              }
              out.writeCompressedInt (0);
              return out.getMemoryBlock();
          }, false },
    };

    using DamagedPrivateData = DamagedState<PrivateDataCase>;
}

// Damaged private data leaves the bypass flag as it was, whichever it was:
// a tree reader that believes its counts hangs, runs out of memory or of
// stack, or reads on or off from garbage.
TEST_P (DamagedPrivateData, OurStateStillLoadsAndTheBypassStaysAsItWas)
{
    const auto& [module, privateDataCase] = GetParam();
    const auto& saved = subject (module).saved;
    const auto damaged = withPrivateData (saved, privateDataCase.privateData (privateDataOf (saved)));

    for (const bool bypassBefore : { false, true })
    {
        const auto loaded = loadAfterDefaults (module, damaged, bypassBefore);
        EXPECT_EQ (parametersIn (loaded), parametersIn (saved)) << "bypass before: " << bypassBefore;
        EXPECT_EQ (bypassIn (loaded), privateDataCase.takesWrittenBypass || bypassBefore) << "bypass before: " << bypassBefore;
    }
}

INSTANTIATE_TEST_SUITE_P (Modules, DamagedPrivateData,
                          ::testing::Combine (::testing::ValuesIn (modules), ::testing::ValuesIn (privateDataCases)),
                          caseName<PrivateDataCase>);
