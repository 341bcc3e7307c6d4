#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <cmath>
#include <memory>
#include <vector>

// A host can send any float as a parameter value, NaN and the infinities
// included. JUCE's range conversion lets NaN through to the raw value (and a
// choice turns it into its first entry), and an engine that took one in could
// stay silent after the host sent a number again. This listener puts a
// parameter that was handed a non-finite value straight back on its last
// finite one (the default before there was one). JUCE calls a parameter's
// listeners newest first, and the guard is made after the parameter state, so
// the state's raw value, which the engines read, never sees anything else.
class FiniteParameterGuard final : private juce::AudioProcessorParameter::Listener
{
public:
    explicit FiniteParameterGuard (juce::AudioProcessor& processor)
        : watched (processor.getParameters().begin(), processor.getParameters().end()),
          lastFinite (std::make_unique<std::atomic<float>[]> (watched.size()))
    {
        for (size_t i = 0; i < watched.size(); ++i)
        {
            lastFinite[i].store (watched[i]->getValue());
            watched[i]->addListener (this);
        }
    }

    ~FiniteParameterGuard() override
    {
        for (auto* parameter : watched)
            parameter->removeListener (this);
    }

private:
    // Called on whichever thread set the value, the audio thread included:
    // nothing here allocates or waits.
    void parameterValueChanged (int index, float newValue) override
    {
        if (index < 0 || static_cast<size_t> (index) >= watched.size())
            return;

        auto& last = lastFinite[static_cast<size_t> (index)];
        if (std::isfinite (newValue))
        {
            last.store (newValue);
            return;
        }

        watched[static_cast<size_t> (index)]->setValue (last.load());
    }

    void parameterGestureChanged (int, bool) override {}

    const std::vector<juce::AudioProcessorParameter*> watched;
    const std::unique_ptr<std::atomic<float>[]> lastFinite;

    JUCE_DECLARE_NON_COPYABLE (FiniteParameterGuard)
};
