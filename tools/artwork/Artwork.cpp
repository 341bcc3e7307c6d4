#include "tools/artwork/Artwork.h"

#include "ui/kit/Fonts.h"
#include "ui/kit/Palette.h"

namespace artwork
{
namespace
{
    // Glyph outlines rather than drawn text, so letters can be sized to a box and
    // filled or haloed like any shape. Capitals are spread over the box as
    // wordmarks are: as tall as the box allows, gaps between minGap and maxGap
    // times the letter height, the line centred in the box or set at its left.
    juce::Path spreadText (const juce::String& text, juce::Rectangle<float> box, float minGap, float maxGap, bool centred)
    {
        juce::GlyphArrangement glyphs;
        glyphs.addLineOfText (makeFont (100.0f, true, 0.0f), text, 0.0f, 0.0f);

        juce::Array<juce::Path> letters;
        float top = std::numeric_limits<float>::max(), bottom = std::numeric_limits<float>::lowest(), inkWidth = 0.0f;

        for (int i = 0; i < glyphs.getNumGlyphs(); ++i)
        {
            juce::Path letter;
            glyphs.getGlyph (i).createPath (letter);
            if (letter.isEmpty())
                continue;

            const auto b = letter.getBounds();
            top = juce::jmin (top, b.getY());
            bottom = juce::jmax (bottom, b.getBottom());
            inkWidth += b.getWidth();
            letters.add (letter);
        }

        if (letters.isEmpty())
            return {};

        const float inkHeight = bottom - top;
        const auto gaps = (float) (letters.size() - 1);

        // Tallest letters for which the line, at the smallest gaps, still fits the width.
        const float letterHeight = juce::jmin (box.getHeight(), box.getWidth() / (inkWidth / inkHeight + gaps * minGap));
        const float scale = letterHeight / inkHeight;
        const float lettersWidth = inkWidth * scale;
        const float gap = gaps > 0.0f ? juce::jlimit (minGap * letterHeight, maxGap * letterHeight,
                                                      (box.getWidth() - lettersWidth) / gaps)
                                      : 0.0f;

        const float lineWidth = lettersWidth + gap * gaps;
        float x = centred ? box.getCentreX() - lineWidth * 0.5f : box.getX();
        const float y = box.getCentreY() - letterHeight * 0.5f;

        juce::Path result;

        for (auto& letter : letters)
        {
            const auto b = letter.getBounds();
            letter.applyTransform (juce::AffineTransform::translation (-b.getX(), -top).scaled (scale).translated (x, y));
            result.addPath (letter);
            x += b.getWidth() * scale + gap;
        }

        return result;
    }

    // A soft coloured halo behind a shape; the logos sit on near-black headers,
    // where a faint light around them reads as the kit's neon look.
    void drawHalo (juce::Graphics& g, const juce::Path& shape, juce::Colour colour, int radius)
    {
        juce::DropShadow (colour, radius, {}).drawForPath (g, shape);
    }

    juce::ColourGradient accentSweep (juce::Rectangle<float> box)
    {
        return juce::ColourGradient (Palette::accent, box.getX(), box.getY(),
                                     Palette::accentViolet, box.getRight(), box.getBottom(), false);
    }

    // Filter-bank bars under a formant-like envelope: the vocoder's own picture.
    juce::Path bandBars (juce::Rectangle<float> box)
    {
        constexpr int bars = 7;
        static constexpr float heights[bars] = { 0.34f, 0.62f, 1.0f, 0.78f, 0.52f, 0.86f, 0.42f };

        const float pitch = box.getWidth() / (float) bars;
        const float barWidth = pitch * 0.62f;

        juce::Path path;
        for (int i = 0; i < bars; ++i)
        {
            const float barHeight = box.getHeight() * heights[i];
            path.addRoundedRectangle (box.getX() + pitch * (float) i + (pitch - barWidth) * 0.5f,
                                      box.getCentreY() - barHeight * 0.5f, barWidth, barHeight, barWidth * 0.5f);
        }
        return path;
    }

    // A voice source with its signal rippling outwards: the vocal chain's picture.
    // The outer arc reaches further up and down than the dot's square, so the
    // whole picture, arc ends and round caps included, is then scaled to the
    // box's height and set at its left; it comes out narrower than the box.
    // It is built at about its final size, so arcs and caps are flattened finely.
    juce::Path voiceWaves (juce::Rectangle<float> box)
    {
        const float size = box.getHeight();
        const float cx = size * 0.22f, cy = size * 0.5f;

        juce::Path path;
        path.addEllipse (cx - size * 0.12f, cy - size * 0.12f, size * 0.24f, size * 0.24f);

        const float span = juce::MathConstants<float>::pi * 0.30f;
        for (int i = 1; i <= 3; ++i)
        {
            const float radius = size * (0.14f + 0.21f * (float) i);
            juce::Path arc;
            arc.addCentredArc (cx, cy, radius, radius, 0.0f,
                               juce::MathConstants<float>::halfPi - span, juce::MathConstants<float>::halfPi + span, true);
            juce::PathStrokeType (size * 0.075f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded)
                .createStrokedPath (arc, arc);
            path.addPath (arc);
        }

        const auto picture = path.getBounds();
        const float scale = box.getHeight() / picture.getHeight();
        path.applyTransform (juce::AffineTransform::translation (-picture.getX(), -picture.getY())
                                 .scaled (scale)
                                 .translated (box.getX(), box.getY()));
        return path;
    }

    // The maker's monogram: a T inside a ring, with a dot finishing the stem.
    juce::Path makerEmblem (juce::Rectangle<float> box)
    {
        const float size = juce::jmin (box.getWidth(), box.getHeight());
        const auto square = box.withSizeKeepingCentre (size, size);
        const float cx = square.getCentreX(), cy = square.getCentreY();
        const float thickness = size * 0.085f;

        juce::Path ring;
        ring.addEllipse (square.reduced (thickness * 0.5f));
        juce::PathStrokeType (thickness).createStrokedPath (ring, ring);

        juce::Path letter;
        letter.addRoundedRectangle (cx - size * 0.25f, cy - size * 0.24f, size * 0.5f, thickness, thickness * 0.5f);
        letter.addRoundedRectangle (cx - thickness * 0.5f, cy - size * 0.24f, thickness, size * 0.40f, thickness * 0.5f);
        letter.addEllipse (cx - thickness * 0.75f, cy + size * 0.20f, thickness * 1.5f, thickness * 1.5f);

        ring.addPath (letter);
        return ring;
    }

    void productLogo (juce::Graphics& g, juce::Rectangle<float> bounds, const juce::String& name, bool vocoder)
    {
        const float h = bounds.getHeight();
        auto area = bounds.reduced (h * 0.08f);
        auto iconBox = area.removeFromLeft (area.getHeight() * 1.15f);
        const auto icon = vocoder ? bandBars (iconBox.reduced (h * 0.04f)) : voiceWaves (iconBox.reduced (h * 0.04f));

        // Both pictures stay as far inside the image's top and bottom as from
        // its left edge, so no ink, halo included, runs off an edge. The waves
        // fill their box's height but not its width: the box shrinks to them, so
        // the colour sweep spans the picture and the word keeps its usual gap.
        if (! vocoder)
        {
            iconBox.setRight (icon.getBounds().getRight() + h * 0.04f);
            area.setLeft (iconBox.getRight());
        }
        area.removeFromLeft (h * 0.22f);
        drawHalo (g, icon, Palette::accent.withAlpha (0.55f), juce::roundToInt (h * 0.08f));
        g.setGradientFill (accentSweep (iconBox));
        g.fillPath (icon);

        // The word is spread to end as far from the right edge as the icon starts
        // from the left, so the ink sits centred in the image: the about card
        // centres the image, and the editors' headers align it left, where the
        // icon stays put. Capital letters only, so the cap height can fill the box.
        const float margin = icon.getBounds().getX() - bounds.getX();
        area.setRight (bounds.getRight() - margin);
        const auto word = spreadText (name, area.reduced (0.0f, h * 0.12f), 0.15f, 100.0f, false);
        drawHalo (g, word, Palette::accent.withAlpha (0.45f), juce::roundToInt (h * 0.07f));

        const auto wordBox = word.getBounds();
        g.setGradientFill (juce::ColourGradient (juce::Colours::white, 0.0f, wordBox.getY(),
                                                 Palette::text.interpolatedWith (Palette::accent, 0.35f), 0.0f, wordBox.getBottom(), false));
        g.fillPath (word);
    }

    void makerWide (juce::Graphics& g, juce::Rectangle<float> bounds)
    {
        const float h = bounds.getHeight();
        auto area = bounds.reduced (h * 0.06f);
        const auto emblemBox = area.removeFromLeft (area.getHeight());
        area.removeFromLeft (h * 0.24f);

        g.setColour (Palette::text);
        g.fillPath (makerEmblem (emblemBox));
        g.fillPath (spreadText ("TALVANO", area.reduced (0.0f, h * 0.17f), 0.15f, 0.5f, false));
    }

    void makerStacked (juce::Graphics& g, juce::Rectangle<float> bounds)
    {
        auto area = bounds.reduced (bounds.getHeight() * 0.04f);
        const auto emblemBox = area.removeFromTop (area.getHeight() * 0.62f);
        area.removeFromTop (bounds.getHeight() * 0.06f);

        g.setColour (Palette::text);
        g.fillPath (makerEmblem (emblemBox));
        g.fillPath (spreadText ("TALVANO", area.reduced (bounds.getWidth() * 0.04f, area.getHeight() * 0.12f), 0.15f, 0.6f, true));
    }

    // Section captions are drawn about 11 px high next to a lamp, so they are
    // plain bold capitals filling the height, left-aligned with no ornament.
    void sectionTitle (juce::Graphics& g, juce::Rectangle<float> bounds, const juce::String& title)
    {
        const auto word = spreadText (title, bounds.reduced (2.0f, bounds.getHeight() * 0.08f), 0.12f, 0.35f, false);
        const auto box = word.getBounds();
        g.setGradientFill (juce::ColourGradient (juce::Colours::white, 0.0f, box.getY(),
                                                 Palette::text, 0.0f, box.getBottom(), false));
        g.fillPath (word);
    }
}

std::vector<Piece> allPieces()
{
    const auto title = [] (const char* text)
    {
        return [text] (juce::Graphics& g, juce::Rectangle<float> b) { sectionTitle (g, b, text); };
    };

    return {
        { "lumtaro_logo.png",    1200, 125, [] (juce::Graphics& g, juce::Rectangle<float> b) { productLogo (g, b, "LUMTARO", true); } },
        { "talvano_wide.png",     720, 110, makerWide },
        { "talvano_stacked.png",  400, 258, makerStacked },
        { "nerrin_logo.png",     1100, 149, [] (juce::Graphics& g, juce::Rectangle<float> b) { productLogo (g, b, "NERRIN", false); } },
        { "title_mix.png",        420, 122, title ("MIX") },
        { "title_verb.png",       420,  77, title ("VERB") },
        { "title_echo.png",       420,  79, title ("ECHO") },
        { "title_space.png",      420,  70, title ("SPACE") },
        { "title_tone.png",       420,  75, title ("TONE") },
    };
}

juce::Image render (const Piece& piece)
{
    juce::Image image (juce::Image::ARGB, piece.width, piece.height, true);
    juce::Graphics g (image);
    piece.paint (g, image.getBounds().toFloat());
    return image;
}

bool writePng (const juce::Image& image, const juce::File& file)
{
    if (! file.deleteFile())
        return false;

    juce::FileOutputStream out (file);
    if (! out.openedOk())
        return false;

    // An ARGB image is written as 8-bit RGBA.
    juce::PNGImageFormat png;
    return png.writeImageToStream (image, out) && out.getStatus().wasOk();
}
}
