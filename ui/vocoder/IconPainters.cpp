/*
 * Strokes the vocoder editor's small icons as paths at fixed pixel offsets, so they keep their
 * size whatever the box. The saw and square are open polylines around the box centre. The super
 * saw repeats its shape in fainter, thinner copies shifted up and left. The keyboard is a rounded
 * outline with key lines and filled black keys.
 */
#include "IconPainters.h"

void drawSawIcon (juce::Graphics& g, juce::Rectangle<float> box, juce::Colour colour)
{
    const auto c = box.getCentre();
    // 34 px wide, from c.x − 17 to c.x + 17, and 14 px tall: three ramps, each rising and then
    // dropping straight down.
    const float L = c.x - 17.0f, T = c.y - 7.0f, B = c.y + 7.0f;

    juce::Path p;
    p.startNewSubPath (L, B);
    p.lineTo (L + 11.0f, T);
    p.lineTo (L + 11.0f, B);
    p.lineTo (L + 22.0f, T);
    p.lineTo (L + 22.0f, B);
    p.lineTo (L + 34.0f, T);

    g.setColour (colour);
    g.strokePath (p, juce::PathStrokeType (1.8f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

void drawSuperSawIcon (juce::Graphics& g, juce::Rectangle<float> box, juce::Colour colour)
{
    const auto c = box.getCentre();
    // The front layer spans c.y − 4 to c.y + 10; the back layers shift up and left from there.
    const float L0 = c.x - 9.0f, T0 = c.y - 4.0f, B0 = T0 + 14.0f;

    struct Layer { float dx, alpha, thickness; };
    static constexpr Layer layers[] = { { -9.0f, 0.22f, 1.2f },
                                        { -6.0f, 0.4f,  1.3f },
                                        { -3.0f, 0.62f, 1.4f },
                                        {  0.0f, 1.0f,  2.6f } };

    // Drawn in array order, faint copies first, so the solid front layer ends on top.
    for (const auto& layer : layers)
    {
        // dy = 0.9 · dx, so the −9 layer moves 9 px left and 8.1 px up.
        const float dx = layer.dx, dy = 0.9f * dx;

        juce::Path p;
        p.startNewSubPath (L0 + dx, B0 + dy);
        p.lineTo (L0 + 8.0f + dx, T0 + dy);
        p.lineTo (L0 + 8.0f + dx, B0 + dy);
        p.lineTo (L0 + 16.0f + dx, T0 + dy);
        p.lineTo (L0 + 16.0f + dx, B0 + dy);

        g.setColour (colour.withMultipliedAlpha (layer.alpha));
        g.strokePath (p, juce::PathStrokeType (layer.thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }
}

void drawSquareIcon (juce::Graphics& g, juce::Rectangle<float> box, juce::Colour colour)
{
    const auto c = box.getCentre();
    // 28 px wide and 12 px tall.
    const float L = c.x - 14.0f, T = c.y - 6.0f, B = c.y + 6.0f;

    juce::Path p;
    p.startNewSubPath (L, B);
    p.lineTo (L + 4.0f, B);
    p.lineTo (L + 4.0f, T);
    p.lineTo (L + 13.0f, T);
    p.lineTo (L + 13.0f, B);
    p.lineTo (L + 22.0f, B);
    p.lineTo (L + 22.0f, T);
    p.lineTo (L + 28.0f, T);

    g.setColour (colour);
    // The default stroke keeps mitred, sharp corners, unlike the rounded saw strokes.
    g.strokePath (p, juce::PathStrokeType (1.8f));
}

void drawKeyboardIcon (juce::Graphics& g, juce::Rectangle<float> box, juce::Colour colour)
{
    const juce::Rectangle<float> k (box.getX() + (box.getWidth() - 18.0f) / 2.0f,
                                    box.getY() + (box.getHeight() - 14.0f) / 2.0f, 18.0f, 14.0f);

    g.setColour (colour);
    // The 0.7 inset is half the 1.4 stroke, so the outline stays inside the 18 × 14 frame.
    g.drawRoundedRectangle (k.getX() + 0.7f, k.getY() + 0.7f, 16.6f, 12.6f, 2.0f, 1.4f);

    // Key separators in the lower half only, from y + 7 to y + 13.3.
    for (const float d : { 5.5f, 10.0f, 14.5f })
        g.drawLine (k.getX() + d, k.getY() + 7.0f, k.getX() + d, k.getY() + 13.3f, 1.2f);

    // 3 px black keys centred on the separators: 4 + 1.5 = 5.5.
    for (const float d : { 4.0f, 8.5f, 13.0f })
        g.fillRect (k.getX() + d, k.getY() + 1.0f, 3.0f, 6.0f);
}
