/*
 * Glow helpers that draw translucent halos under an opaque core: glowAlpha scales the colour's own
 * alpha by strength and a per-layer factor, and the stroke and dot functions use it, the stroke
 * for three widening passes and the dot for one radial fade.
 */
#include "ui/kit/Glow.h"

juce::uint8 glowAlpha (juce::uint8 colourAlpha, float strength, float factor) noexcept
{
    // With colour alpha 255 and strength 1, factor 0.24 gives 61.2, stored as 61; with strength 5
    // the product is 306 and is held at 255.
    const float product = (strength * factor) * (float) colourAlpha;
    return (juce::uint8) juce::jlimit (0, 255, juce::roundToInt (product));
}

void drawGlowStroke (juce::Graphics& g, const juce::Path& path, juce::Colour colour, float width, float strength)
{
    struct Pass { float widthFactor, alphaFactor; };

    // Widest and faintest first, so the brighter inner halos sit on top.
    static constexpr Pass halos[] = { { 3.4f, 0.07f }, { 2.3f, 0.13f }, { 1.5f, 0.24f } };

    const auto alpha = colour.getAlpha();

    for (const auto& pass : halos)
    {
        // For an opaque colour at strength 1 the passes get alphas 18, 33 and 61; with width 4.6
        // they are 15.64, 10.58 and 6.9 wide.
        g.setColour (colour.withAlpha (glowAlpha (alpha, strength, pass.alphaFactor)));
        g.strokePath (path, juce::PathStrokeType (pass.widthFactor * width,
                                                  juce::PathStrokeType::curved,
                                                  juce::PathStrokeType::rounded));
    }

    // The core keeps the colour's full alpha whatever the strength, so strength only dims the
    // halos.
    g.setColour (colour);
    g.strokePath (path, juce::PathStrokeType (width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

void drawGlowDot (juce::Graphics& g, juce::Point<float> centre, float radius, juce::Colour colour, float strength)
{
    const float cx = centre.x, cy = centre.y, r = radius;
    const auto haloAlpha = glowAlpha (colour.getAlpha(), strength, 0.6f);

    // Radial gradient (last argument true) from the halo alpha at the centre to fully transparent
    // 2.4r out; e.g. r 3, opaque colour, strength 1 gives alpha 153 at the centre, fading to 0 at
    // 7.2 px.
    juce::ColourGradient halo (colour.withAlpha (haloAlpha), cx, cy,
                               colour.withAlpha ((juce::uint8) 0), cx + 2.4f * r, cy,
                               true);
    g.setGradientFill (halo);
    g.fillEllipse (cx - 2.4f * r, cy - 2.4f * r, 4.8f * r, 4.8f * r);

    g.setColour (colour);
    g.fillEllipse (cx - r, cy - r, 2.0f * r, 2.0f * r);
}
