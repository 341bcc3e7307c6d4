#include "ui/kit/Fonts.h"

juce::Font makeFont (float height, bool bold, float extraKerning)
{
    // An empty name selects the platform's default sans-serif face.
    return juce::Font (juce::FontOptions (juce::String(), height, bold ? juce::Font::bold : juce::Font::plain)
                           .withKerningFactor (extraKerning));
}

juce::Font makeValueFont (float height)
{
    return juce::Font (juce::FontOptions (juce::Font::getDefaultMonospacedFontName(), height, juce::Font::plain));
}
