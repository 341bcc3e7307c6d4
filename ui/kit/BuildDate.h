#pragma once

#include <juce_core/juce_core.h>

// The day the running module was built, in the compiler's __DATE__ form
// ("Dec  5 2026"), for the about panel. The kit is a library compiled once and
// linked into several modules, so it cannot know that day itself: each module's
// entry point hands over the date its build generated (talvanoModuleBuildDate)
// before the host can open an editor.
namespace BuildDate
{
    void set (const char* date) noexcept;

    // Empty until a module has set it.
    juce::String get();
}

// Defined by the source that talvano_add_build_date (cmake/TalvanoPlugin.cmake)
// generates into every module on every build.
const char* talvanoModuleBuildDate() noexcept;
