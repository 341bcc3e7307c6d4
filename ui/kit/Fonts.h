#pragma once

#include <juce_graphics/juce_graphics.h>

// Captions and labels all come from here so their typeface and letter spacing
// stay consistent; extraKerning is JUCE's kerning factor (a fraction of the height).
juce::Font makeFont (float height, bool bold, float extraKerning);

// Numeric read-outs use the platform's monospaced face so digits do not jitter
// while a value changes.
juce::Font makeValueFont (float height);
