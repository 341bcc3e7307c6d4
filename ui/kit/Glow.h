#pragma once

#include <juce_graphics/juce_graphics.h>

// Neon-style strokes and dots. Like every kit drawing function these leave the
// context's colour and fill changed instead of saving and restoring it: callers
// always set their own colour before drawing, and saving state costs per paint.

// Three widening translucent halos under a solid core of the given width.
void drawGlowStroke (juce::Graphics& g, const juce::Path& path, juce::Colour colour, float width, float strength);

// A disc with a radial halo fading out at 2.4 times its radius.
void drawGlowDot (juce::Graphics& g, juce::Point<float> centre, float radius, juce::Colour colour, float strength);

// Alpha of a glow layer: factor is the layer's share of the colour's own alpha.
// The product is formed strength-first in single precision so the layers land on
// exactly the same 8-bit values on every platform, and is held to 0..255 so an
// overdriven or negative strength saturates instead of wrapping around.
juce::uint8 glowAlpha (juce::uint8 colourAlpha, float strength, float factor) noexcept;
