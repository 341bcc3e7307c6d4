#pragma once

#include "engine/vocoder/NumberText.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>
#include <utility>

// What a user types into a host's generic editor reaches a parameter as text
// (VST3's getParamValueByString). JUCE reads it with its own number reading,
// which overflows on a long exponent, and hands "nan" on to the host as the
// parameter's value. Every parameter of ours reads typed text here instead:
// the number at the start of the text, 0 when there is none (so "Off" typed
// for a cut-off is its lowest setting), and text whose number is not finite
// ("nan", "inf", a magnitude beyond a double's range) leaves the value as it is.
namespace TypedText
{
    inline float number (const juce::String& text)
    {
        return NumberText::toFloat (NumberText::readLeading (text).value);
    }

    // A whole number, as JUCE reads one: the number's integer part.
    inline float integer (const juce::String& text)
    {
        const float value = number (text);
        return std::isfinite (value) ? std::trunc (value) : value;
    }

    // A switch: JUCE's words for on and off, otherwise any whole number but 0 is on.
    inline float flag (const juce::String& text)
    {
        const auto lower = text.toLowerCase();
        for (const auto* word : { "on", "yes", "true" })
            if (lower == TRANS (word))
                return 1.0f;
        for (const auto* word : { "off", "no", "false" })
            if (lower == TRANS (word))
                return 0.0f;

        const float value = integer (text);
        return std::isfinite (value) ? (value != 0.0f ? 1.0f : 0.0f) : value;
    }
}

// One of JUCE's parameter kinds that reads typed text with one of the readers
// above (or one built on them), given as the first constructor argument; the
// rest go to the JUCE parameter unchanged.
template <typename Parameter>
class TextEntry final : public Parameter
{
public:
    using TextToValue = float (*) (const juce::String&);

    template <typename... Arguments>
    explicit TextEntry (TextToValue textToValueToUse, Arguments&&... arguments)
        : Parameter (std::forward<Arguments> (arguments)...), textToValue (textToValueToUse)
    {
    }

    float getValueForText (const juce::String& text) const override
    {
        const float typed = textToValue (text);
        if (std::isfinite (typed))
            return this->convertTo0to1 (typed);
        // JUCE's kinds keep their getValue private; the base makes it public.
        return static_cast<const juce::AudioProcessorParameter&> (*this).getValue();
    }

private:
    const TextToValue textToValue;
};
