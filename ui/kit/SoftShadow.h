#pragma once

#include <juce_graphics/juce_graphics.h>

// Drop shadow of a rounded rectangle, lying under `area` moved down by offsetY.
// The blur is rendered once per (size, corner, blur, alpha %) and then only
// blitted, because editors repaint their panels on every timer tick.
void drawSoftShadow (juce::Graphics& g, const juce::Rectangle<float>& area,
                     float cornerSize, int blurRadius, float offsetY, float alpha);

// Number of rendered shadows held by the process-wide cache (for diagnostics and tests).
size_t getSoftShadowCacheSize();
