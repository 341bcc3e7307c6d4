#pragma once

#include <juce_graphics/juce_graphics.h>

// Area-averaging reduction: every target pixel is the exact coverage-weighted
// mean of the source pixels under it, per premultiplied channel. Returns an
// ARGB image of width × height; a null image when either size is below 1, and a
// transparent one when the source has no pixels.
juce::Image downscaleImage (const juce::Image& source, int width, int height);

// Draws `image` stretched over `area`, resampled once to the exact number of
// physical pixels it covers and snapped to the physical pixel grid, so logos stay
// crisp under the editors' scaling transform. `origin` is the offset of the
// current coordinates from that grid (a component's position in its parent, or
// (0, 0)). The scaled copy is cached per (pixel data, size): images drawn through
// here must not be modified in place afterwards.
void drawImageHighQuality (juce::Graphics& g, const juce::Image& image, const juce::Rectangle<float>& area,
                           float opacity, juce::Point<float> origin);

// Places the image in `area` by the RectanglePlacement flags, then draws it as above.
void drawImageFitted (juce::Graphics& g, const juce::Image& image, const juce::Rectangle<float>& area,
                      float opacity, juce::Point<float> origin, int placement);

// Number of scaled copies held by the process-wide cache (for diagnostics and tests).
size_t getScaledImageCacheSize();
