#include <gtest/gtest.h>

#include <dlfcn.h>

#include <juce_core/juce_core.h>

// A module may export its VST3 entry points and nothing of ours: with two of
// our modules in one host process, an exported engine symbol could bind one
// module's calls to the other's code. GCC exports the resolvers of
// multi-versioned functions whatever the visibility flags say, so those are the
// symbols most at risk.
namespace
{
    struct Module
    {
        const char* bundle;
        std::vector<const char*> ownSymbols;
    };

    void* openModule (const char* bundleName)
    {
        const auto so = juce::File (TALVANO_VST3_DIR).getChildFile (bundleName)
                            .getChildFile ("Contents/x86_64-linux")
                            .getChildFile (juce::File (bundleName).getFileNameWithoutExtension() + ".so");
        return dlopen (so.getFullPathName().toRawUTF8(), RTLD_NOW | RTLD_LOCAL);
    }
}

TEST (ModuleExports, OnlyTheEntryPointsAreVisible)
{
    const std::vector<const char*> vocoder {
        "_ZN11VocoderBank13processSampleEfff",
        "_ZN12CarrierSynth11renderPairsILb0EEEvRSt5arrayIfLm8EES3_",
        "_ZN12CarrierSynth11renderPairsILb1EEEvRSt5arrayIfLm8EES3_",
    };
    const std::vector<Module> modules {
        { "Lumtaro.vst3", vocoder },
        { "LumtaroFX.vst3", vocoder },
        { "Nerrin.vst3", { "_ZN16VocalChainEngine7processEPfS0_id", "_ZN9FdnReverb7processEfRfS0_" } },
    };

    for (const auto& module : modules)
    {
        SCOPED_TRACE (module.bundle);
        void* handle = openModule (module.bundle);
        ASSERT_NE (handle, nullptr) << dlerror();

        for (const char* entry : { "GetPluginFactory", "ModuleEntry", "ModuleExit" })
            EXPECT_NE (dlsym (handle, entry), nullptr) << entry;
        for (const char* own : module.ownSymbols)
            EXPECT_EQ (dlsym (handle, own), nullptr) << own << " is exported";

        dlclose (handle);
    }
}
