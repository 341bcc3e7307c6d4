#include "ui/kit/BuildDate.h"

#include <atomic>

namespace
{
    // Hosts may create plug-in instances on any thread.
    std::atomic<const char*> moduleDate { nullptr };
}

void BuildDate::set (const char* date) noexcept
{
    moduleDate.store (date);
}

juce::String BuildDate::get()
{
    const auto* date = moduleDate.load();
    return date != nullptr ? juce::String (date) : juce::String();
}
