/*
 * Tests what the editor draws, call by call, by painting into a recording context that also keeps
 * the transform in force at each call. recordInto runs a paint callback on a blank ARGB image and
 * returns the operations with their transforms. textsOf and imagesOf turn glyph and image calls
 * into window-pixel places, and read glyph numbers back as text by drawing each printable
 * character once per font. Fixtures open the editor at widths 960, 672 and 2112 with scale s =
 * width / 960. Further tests cover the preset box prompt, picking a preset from the popup menu
 * again, and the switch of a host window's renderer.
 */
#include "engine/vocalchain/FactoryPresets.h"
#include "engine/vocalchain/NerrinParameters.h"
#include "engine/vocalchain/NerrinProcessor.h"
#include "ui/vocalchain/NerrinEditor.h"

#include "tests/common/DisplaySupport.h"
#include "tests/common/UiTestSupport.h"
#include "tests/vocalchain_editor/NerrinEditorTestSupport.h"

#include <NerrinImages.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

// What the editor and its controls draw, recorded call by call with the place
// each call lands in the window: the editor's own background in its order, then
// every text and image of every control, at the default, smallest and largest
// window. A hidden, moved, recoloured or missing item shows up here even where it
// changes too few pixels for a whole-window comparison.

namespace
{
    using Op = testutil::Operation;
    using Kind = Op::Kind;
    namespace id = NerrinParameters;

    //==============================================================================
    // The recording context, also keeping the full transform (component origins,
    // the canvas scale) in force at each recorded call.
    class PlacingRecorder : public testutil::RecordingContext
    {
    public:
        using RecordingContext::RecordingContext;

        // Kept in step with operations: transforms[i] is the transform of operations[i].
        std::vector<juce::AffineTransform> transforms;   // one per recorded operation

        void strokePath (const juce::Path& p, const juce::PathStrokeType& s, const juce::AffineTransform& t) override
        { track ([&] { RecordingContext::strokePath (p, s, t); }); }
        void fillPath (const juce::Path& p, const juce::AffineTransform& t) override
        { track ([&] { RecordingContext::fillPath (p, t); }); }
        void fillEllipse (const juce::Rectangle<float>& r) override
        { track ([&] { RecordingContext::fillEllipse (r); }); }
        void drawEllipse (const juce::Rectangle<float>& r, float w) override
        { track ([&] { RecordingContext::drawEllipse (r, w); }); }
        void fillRect (const juce::Rectangle<float>& r) override
        { track ([&] { RecordingContext::fillRect (r); }); }
        void fillRect (const juce::Rectangle<int>& r, bool replace) override
        { track ([&] { RecordingContext::fillRect (r, replace); }); }
        void fillRoundedRectangle (const juce::Rectangle<float>& r, float c) override
        { track ([&] { RecordingContext::fillRoundedRectangle (r, c); }); }
        void drawRoundedRectangle (const juce::Rectangle<float>& r, float c, float w) override
        { track ([&] { RecordingContext::drawRoundedRectangle (r, c, w); }); }
        void drawImage (const juce::Image& i, const juce::AffineTransform& t) override
        { track ([&] { RecordingContext::drawImage (i, t); }); }
        void drawLine (const juce::Line<float>& l) override
        { track ([&] { RecordingContext::drawLine (l); }); }
        void drawLineWithThickness (const juce::Line<float>& l, float w) override
        { track ([&] { RecordingContext::drawLineWithThickness (l, w); }); }
        void drawGlyphs (juce::Span<const uint16_t> g, juce::Span<const juce::Point<float>> p, const juce::AffineTransform& t) override
        { track ([&] { RecordingContext::drawGlyphs (g, p, t); }); }

    private:
        template <typename Call>
        void track (Call&& call)
        {
            // Read before the call, so it is the transform in force when the operation was issued.
            const auto transform = stack->transform.getTransform();
            call();
            // Calls nested in a recorded one are not recorded; only a new entry gets a transform.
            transforms.resize (operations.size(), transform);
        }
    };

    struct Recording
    {
        std::vector<Op> ops;
        std::vector<juce::AffineTransform> transforms;
    };

    Recording recordInto (int width, int height, const std::function<void (juce::Graphics&)>& paint)
    {
        // Blank image the size of the editor; only the recorded calls are examined, not its
        // pixels.
        juce::Image target (juce::Image::ARGB, width, height, true);
        PlacingRecorder context (target);
        {
            // The Graphics lives in its own scope, so it has ended before the operations and
            // transforms are copied out.
            juce::Graphics g (context);
            paint (g);
        }
        return { context.operations, context.transforms };
    }

    Recording recordEditor (NerrinEditor& editor)
    {
        // paintEntireComponent with false draws the children as well, so the recording holds every
        // control's calls.
        return recordInto (editor.getWidth(), editor.getHeight(),
                           [&editor] (juce::Graphics& g) { editor.paintEntireComponent (g, false); });
    }

    Recording recordEditorOwnPaint (NerrinEditor& editor)
    {
        // paint alone: only the editor's own background calls, no children.
        return recordInto (editor.getWidth(), editor.getHeight(), [&editor] (juce::Graphics& g) { editor.paint (g); });
    }

    //==============================================================================
    // Text recorded as glyph numbers, read back through the font's own character map.
    juce::String textOf (const Op& op)
    {
        // One glyph-to-character map per font, built on first use and kept for the rest of the
        // test run.
        static std::map<juce::String, std::map<juce::uint16, juce::juce_wchar>> maps;
        // Description, typeface name and style together, so fonts that differ only in typeface or
        // style get separate maps.
        const auto key = op.font.toString() + "|" + op.font.getTypefaceName() + "|" + op.font.getTypefaceStyle();
        auto& glyphToChar = maps[key];

        if (glyphToChar.empty())
        {
            juce::String charset;
            // Printable ASCII from 32 to 126, plus U+2026, the ellipsis that curtailed text ends
            // with.
            for (juce::juce_wchar c = 32; c < 127; ++c)
                charset << juce::String::charToString (c);
            charset << juce::String::charToString (0x2026);

            // Each character drawn on its own, so shaping cannot merge neighbours.
            std::vector<juce::juce_wchar> drawn;
            const auto ops = testutil::record (64, 64, [&] (juce::Graphics& g)
            {
                for (auto c : charset)
                {
                    juce::GlyphArrangement glyphs;
                    glyphs.addLineOfText (op.font, juce::String::charToString (c), 0.0f, 20.0f);
                    glyphs.draw (g);
                    drawn.push_back (c);
                }
            });

            // Only operations carrying exactly one glyph are kept; emplace leaves the first
            // character when two characters share a glyph.
            for (size_t i = 0; i < ops.size() && i < drawn.size(); ++i)
                if (ops[i].glyphs.size() == 1)
                    glyphToChar.emplace (ops[i].glyphs[0], drawn[i]);
        }

        juce::String text;
        for (auto glyph : op.glyphs)
        {
            const auto found = glyphToChar.find (glyph);
            // A glyph missing from the map prints as "?", so a wrong glyph shows in the failure
            // message.
            text << (found != glyphToChar.end() ? juce::String::charToString (found->second) : juce::String ("?"));
        }
        return text;
    }

    // How far one glyph's outline reaches left and right of its origin, in the
    // units of the context that drew it (the font's height and width scale applied,
    // as the renderer scales the outline).
    juce::Range<float> inkOf (const juce::Font& font, juce::uint16 glyph)
    {
        // Glyph bounds are in units of the font height; scaled by height and horizontal scale,
        // bounds from 0.05 to 0.55 at height 20 give ink from 1 to 11.
        const auto bounds = font.getTypefacePtr()->getGlyphBounds (font.getMetricsKind(), glyph);
        const auto scale = font.getHeight() * font.getHorizontalScale();
        return { bounds.getX() * scale, bounds.getRight() * scale };
    }

    struct PlacedText
    {
        juce::String text;
        juce::Point<float> first;         // the first glyph's origin (baseline), window pixels
        float left = 0.0f, right = 0.0f;  // where the ink of the first and of the last glyph ends, window pixels
        juce::Colour colour;
        juce::Font font { juce::FontOptions() };
    };

    std::vector<PlacedText> textsOf (const Recording& r)
    {
        std::vector<PlacedText> texts;
        for (size_t i = 0; i < r.ops.size(); ++i)
        {
            const auto& op = r.ops[i];
            // Calls with no positions carry no place, so they are left out.
            if (op.kind != Kind::glyphs || op.positions.empty())
                continue;

            // The glyph offsets go through the call's own transform (without its
            // move, already in the positions), then with the origins into the window.
            const auto along = [&op] (float dx)
            {
                // withAbsoluteTranslation (0, 0) drops the move and keeps any scale, shear or
                // rotation for the ink offset.
                return juce::Point<float> (dx, 0.0f).transformedBy (op.transform.withAbsoluteTranslation (0.0f, 0.0f));
            };
            // Left ink edge is the first origin plus its glyph's left bearing, right edge is the
            // last origin plus its glyph's right extent; both then go into window pixels.
            const auto left = (op.positions.front() + along (inkOf (op.font, op.glyphs.front()).getStart())).transformedBy (r.transforms[i]);
            const auto right = (op.positions.back() + along (inkOf (op.font, op.glyphs.back()).getEnd())).transformedBy (r.transforms[i]);

            // first is the baseline origin, not the ink edge, so vertical checks use the baseline.
            texts.push_back ({ textOf (op), op.positions.front().transformedBy (r.transforms[i]), left.x, right.x,
                               op.fill.colour, op.font });
        }
        return texts;
    }

    struct PlacedImage
    {
        juce::Rectangle<float> area;   // window pixels
        juce::Image image;
        float opacity;
    };

    std::vector<PlacedImage> imagesOf (const Recording& r)
    {
        std::vector<PlacedImage> images;
        for (size_t i = 0; i < r.ops.size(); ++i)
            if (r.ops[i].kind == Kind::drawImage)
                images.push_back ({ r.ops[i].area.transformedBy (r.transforms[i]), r.ops[i].image, r.ops[i].opacity });
        return images;
    }

    // Design units are positions at the 960-wide default; at width 672, s is 0.7 and x 100 lands
    // at 70.
    juce::Rectangle<float> scaled (juce::Rectangle<float> design, float s)
    {
        return design.transformedBy (juce::AffineTransform::scale (s));
    }

    // All four edges must lie within tolerance, not only the corner.
    bool near (juce::Rectangle<float> a, juce::Rectangle<float> b, float tolerance)
    {
        return std::abs (a.getX() - b.getX()) <= tolerance && std::abs (a.getY() - b.getY()) <= tolerance
            && std::abs (a.getRight() - b.getRight()) <= tolerance && std::abs (a.getBottom() - b.getBottom()) <= tolerance;
    }

    // Images are snapped to whole window pixels: the corner moves by up to half a
    // pixel, the size by up to half a pixel more.
    bool nearSnapped (juce::Rectangle<float> drawn, juce::Rectangle<float> asked)
    {
        // The corner within 0.51 and the far edges within 1.01: asked x 10.3 and width 20.4 may be
        // drawn at x 10 and width 21, with right edge 31 against 30.7.
        return std::abs (drawn.getX() - asked.getX()) <= 0.51f && std::abs (drawn.getY() - asked.getY()) <= 0.51f
            && near (drawn, asked, 1.01f);
    }

    juce::Rectangle<float> fitted (const juce::Image& image, juce::Rectangle<float> box, int placement)
    {
        // RectanglePlacement fits the image into the box keeping its aspect ratio, then aligns it
        // by the placement flags.
        return juce::RectanglePlacement (placement).appliedTo (image.getBounds().toFloat(), box);
    }

    // Where drawText puts the first glyph of a line of text.
    juce::Point<float> firstGlyphOf (const juce::Font& font, const juce::String& text, juce::Rectangle<float> area,
                                     juce::Justification justification)
    {
        juce::GlyphArrangement glyphs;
        // Laid out with curtailing and an ellipsis, then justified in the area, the way drawText
        // places a single line.
        glyphs.addCurtailedLineOfText (font, text, 0.0f, 0.0f, area.getWidth(), true);
        glyphs.justifyGlyphs (0, glyphs.getNumGlyphs(), area.getX(), area.getY(), area.getWidth(), area.getHeight(),
                              justification);
        const auto& g = glyphs.getGlyph (0);
        return { g.getLeft(), g.getBaselineY() };
    }

    void expectSameFont (const juce::Font& actual, const juce::Font& expected, const juce::String& what)
    {
        // Height, weight, typeface and extra kerning; other font properties are not compared.
        EXPECT_FLOAT_EQ (actual.getHeight(), expected.getHeight()) << what;
        EXPECT_EQ (actual.isBold(), expected.isBold()) << what;
        EXPECT_EQ (actual.getTypefaceName(), expected.getTypefaceName()) << what;
        EXPECT_FLOAT_EQ (actual.getExtraKerningFactor(), expected.getExtraKerningFactor()) << what;
    }

    juce::Rectangle<float> boundsOf (juce::Component& c) { return c.getBounds().toFloat(); }

    class EditorAtWidth : public ::testing::TestWithParam<int>
    {
    protected:
        void SetUp() override
        {
            // Set before the editor is built, so its constructor takes this width; the assert
            // fails if the width was not taken as asked.
            processor.parameters.state.setProperty ("uiWidth", GetParam(), nullptr);
            editor = std::make_unique<NerrinEditor> (processor);
            ASSERT_EQ (editor->getWidth(), GetParam());
            // Design-to-window scale: 0.7 at 672 and 2.2 at 2112.
            s = (float) GetParam() / 960.0f;
        }

        NerrinProcessor processor;
        std::unique_ptr<NerrinEditor> editor;
        float s = 1.0f;
    };
}

//==============================================================================
// The editor's own painting, call by call, in the order that keeps both panel
// shadows under both panel bodies.
class EditorBackground : public EditorAtWidth {};

TEST_P (EditorBackground, DrawsEveryElementInItsPlaceAndOrder)
{
    // Own paint only, so the calls below are the editor's background alone, in the order it issues
    // them.
    const auto r = recordEditorOwnPaint (*editor);
    const auto& ops = r.ops;
    const float w = (float) editor->getWidth(), h = (float) editor->getHeight();

    // Panel rectangles in design units, shared by the shadow, body and highlight checks.
    const juce::Rectangle<float> upper (24.0f, 76.0f, 912.0f, 250.0f), lower (24.0f, 340.0f, 912.0f, 100.0f);

    // Kinds in order: background, glow, hairline, logo, two captions, two shadows,
    // two panel bodies (fill, outline, highlight), six dividers.
    const std::vector<Kind> kinds {
        Kind::fillRect, Kind::fillRect, Kind::line, Kind::drawImage, Kind::glyphs, Kind::glyphs,
        Kind::drawImage, Kind::drawImage,
        Kind::fillRoundedRect, Kind::drawRoundedRect, Kind::line,
        Kind::fillRoundedRect, Kind::drawRoundedRect, Kind::line,
        Kind::line, Kind::line, Kind::line, Kind::line, Kind::line, Kind::line };

    // Count first, so the fixed indices used below stay in range.
    ASSERT_EQ (ops.size(), kinds.size());
    for (size_t i = 0; i < kinds.size(); ++i)
        ASSERT_EQ ((int) ops[i].kind, (int) kinds[i]) << "call " << i;

    // Background and glow fill the whole window, in window units.
    for (int i : { 0, 1 })
    {
        // Background and glow cover the window in window units at scale 1, unlike every call after
        // them.
        EXPECT_EQ (ops[(size_t) i].area, juce::Rectangle<float> (0.0f, 0.0f, w, h)) << i;
        EXPECT_FLOAT_EQ (ops[(size_t) i].scale, 1.0f) << i;
        ASSERT_TRUE (ops[(size_t) i].fill.isGradient()) << i;
    }
    const auto& background = *ops[0].fill.gradient;
    EXPECT_FALSE (background.isRadial);
    EXPECT_EQ (background.getColour (0), Palette::backgroundTop);
    EXPECT_EQ (background.getColour (1), Palette::backgroundBottom);
    EXPECT_EQ (background.point1, juce::Point<float> (0.0f, 0.0f));
    EXPECT_EQ (background.point2, juce::Point<float> (0.0f, h));

    const auto& glow = *ops[1].fill.gradient;
    EXPECT_TRUE (glow.isRadial);
    EXPECT_EQ (glow.getColour (0), juce::Colour (0x551a2b4au));
    EXPECT_EQ (glow.getColour (1), juce::Colour (0x001a2b4au));
    // At 960 x 462 the glow runs from (192, 0) to (768, 207.9).
    EXPECT_NEAR (glow.point1.x, 0.2f * w, 1.0e-3f);
    EXPECT_NEAR (glow.point1.y, 0.0f, 1.0e-3f);
    EXPECT_NEAR (glow.point2.x, 0.8f * w, 1.0e-3f);
    EXPECT_NEAR (glow.point2.y, 0.45f * h, 1.0e-3f);

    // Everything after the glow is in design units, scaled with the window.
    for (size_t i = 2; i < ops.size(); ++i)
        EXPECT_NEAR (ops[i].scale, s, 1.0e-4f) << "call " << i;

    // At y 0.5 a 1-unit line covers exactly one pixel row at scale 1, from x 1 to x 959.
    EXPECT_EQ (ops[2].line, juce::Line<float> (1.0f, 0.5f, 959.0f, 0.5f));
    EXPECT_FLOAT_EQ (ops[2].thickness, 1.0f);
    EXPECT_EQ (ops[2].fill.colour, juce::Colour (0x1affffffu));

    // The product logo, fitted to the left of its click area.
    const auto logoArea = fitted (editor->logo, { 26.0f, 17.0f, 200.0f, 30.0f },
                                  juce::RectanglePlacement::xLeft | juce::RectanglePlacement::yMid);
    // Compared in window pixels through the recorded transform, within one pixel.
    EXPECT_TRUE (near (ops[3].area.transformedBy (r.transforms[3]), scaled (logoArea, s), 1.0f))
        << ops[3].area.transformedBy (r.transforms[3]).toString() << " vs " << scaled (logoArea, s).toString();
    EXPECT_FLOAT_EQ (ops[3].opacity, 1.0f);

    // Captions right-aligned before their controls.
    const auto captionFont = makeFont (10.0f, true, 0.2f);
    // Design-unit areas; the last two checks confirm the editor keeps the same areas.
    const struct { const char* text; juce::Rectangle<float> area; } captions[] = {
        { "TEMPO", { 496.0f, 18.0f, 66.0f, 28.0f } }, { "PRESET", { 702.0f, 18.0f, 56.0f, 28.0f } } };
    for (size_t k = 0; k < 2; ++k)
    {
        const auto& op = ops[4 + k];
        EXPECT_EQ (textOf (op), captions[k].text);
        EXPECT_EQ (op.fill.colour, Palette::labelText) << captions[k].text;
        expectSameFont (op.font, captionFont, captions[k].text);
        // The first glyph's origin from the same layout drawText uses, right-aligned and centred
        // vertically.
        const auto expected = firstGlyphOf (captionFont, captions[k].text, captions[k].area, juce::Justification::centredRight);
        EXPECT_NEAR (op.positions.front().x, expected.x, 0.25f) << captions[k].text;
        EXPECT_NEAR (op.positions.front().y, expected.y, 0.25f) << captions[k].text;
    }
    EXPECT_EQ (captions[0].area, editor->tempoCaptionArea);
    EXPECT_EQ (captions[1].area, editor->presetCaptionArea);

    // Soft shadows: 12-unit blur, 6 units down, black at 0.58, upper then lower.
    for (size_t k = 0; k < 2; ++k)
    {
        const auto& op = ops[6 + k];
        const auto panel = k == 0 ? upper : lower;
        // Panel moved 6 down and grown 24 on every side: the upper panel (24, 76, 912, 250)
        // becomes (0, 58, 960, 298).
        EXPECT_EQ (op.area, panel.translated (0.0f, 6.0f).expanded (24.0f)) << k;
        EXPECT_FLOAT_EQ (op.opacity, 1.0f);

        int darkest = 0;
        const juce::Image::BitmapData data (op.image, juce::Image::BitmapData::readOnly);
        for (int y = 0; y < op.image.getHeight(); ++y)
            for (int x = 0; x < op.image.getWidth(); ++x)
            {
                const auto c = data.getPixelColour (x, y);
                darkest = std::max (darkest, (int) c.getAlpha());
                ASSERT_EQ (c.getRed() | c.getGreen() | c.getBlue(), 0) << "shadows are black";
            }
        // The peak alpha is about 148 of 255, within 3.
        EXPECT_NEAR (darkest, 0.58 * 255.0, 3.0) << k;
        // The peak sits at the image centre, and the corner pixel is fully transparent.
        EXPECT_EQ (data.getPixelColour (op.image.getWidth() / 2, op.image.getHeight() / 2).getAlpha(), darkest) << k;
        EXPECT_EQ (data.getPixelColour (0, 0).getAlpha(), 0) << k;
    }

    // Panel bodies: gradient fill, outline on pixel centres, inner highlight.
    for (size_t k = 0; k < 2; ++k)
    {
        const auto panel = k == 0 ? upper : lower;
        const auto& body = ops[8 + 3 * k];
        const auto& outline = ops[9 + 3 * k];
        const auto& highlight = ops[10 + 3 * k];

        EXPECT_EQ (body.area, panel) << k;
        EXPECT_FLOAT_EQ (body.corner, 16.0f);
        ASSERT_TRUE (body.fill.isGradient());
        EXPECT_EQ (body.fill.gradient->getColour (0), Palette::panelTop);
        EXPECT_EQ (body.fill.gradient->getColour (1), Palette::panelBottom);
        EXPECT_EQ (body.fill.gradient->point1, juce::Point<float> (0.0f, panel.getY()));
        EXPECT_EQ (body.fill.gradient->point2, juce::Point<float> (0.0f, panel.getBottom()));
        EXPECT_FALSE (body.fill.gradient->isRadial);

        // Drawn 0.5 inside the panel, so a 1-unit stroke falls on pixel centres.
        EXPECT_EQ (outline.area, panel.reduced (0.5f)) << k;
        EXPECT_FLOAT_EQ (outline.corner, 16.0f);
        EXPECT_FLOAT_EQ (outline.thickness, 1.0f);
        EXPECT_EQ (outline.fill.colour, Palette::outline);

        // One unit below the top edge, 14 in from each side: for the upper panel, (38, 77) to
        // (922, 77).
        EXPECT_EQ (highlight.line, juce::Line<float> (panel.getX() + 14.0f, panel.getY() + 1.0f,
                                                      panel.getRight() - 14.0f, panel.getY() + 1.0f)) << k;
        EXPECT_EQ (highlight.fill.colour, juce::Colour (0x12ffffffu));
        EXPECT_FLOAT_EQ (highlight.thickness, 1.0f);
    }

    // Column dividers at the inner column borders.
    const juce::Line<float> dividers[] = {
        { 336.0f, 77.0f, 336.0f, 325.0f }, { 468.0f, 77.0f, 468.0f, 325.0f }, { 636.0f, 77.0f, 636.0f, 325.0f },
        { 260.0f, 341.0f, 260.0f, 439.0f }, { 550.0f, 341.0f, 550.0f, 439.0f }, { 764.0f, 341.0f, 764.0f, 439.0f } };
    for (size_t k = 0; k < 6; ++k)
    {
        // Dividers begin at call 14 and run from 1 unit below the panel top to 1 unit above its
        // bottom: 77 to 325 for the upper panel.
        EXPECT_EQ (ops[14 + k].line, dividers[k]) << k;
        EXPECT_EQ (ops[14 + k].fill.colour, Palette::divider) << k;
        EXPECT_FLOAT_EQ (ops[14 + k].thickness, 1.0f) << k;
    }
}

TEST_P (EditorBackground, WithAHostTempoTheTempoCaptionIsNotDrawn)
{
    // A host tempo, then the timer callback called directly so the editor takes it without waiting
    // for the timer.
    processor.hostBpm.store (120.0f);
    editor->timerCallback();

    std::vector<juce::String> texts;
    for (const auto& t : textsOf (recordEditorOwnPaint (*editor)))
        texts.push_back (t.text);
    // Only PRESET remains among the editor's own texts; TEMPO is not drawn.
    EXPECT_EQ (texts, std::vector<juce::String> { "PRESET" });
}

// The default width and the smallest and largest the editor accepts.
INSTANTIATE_TEST_SUITE_P (NerrinEditor, EditorBackground, ::testing::Values (960, 672, 2112));

//==============================================================================
// Everything the window shows: each expected text and image must be drawn once
// by the control that owns it, inside that control's place in the window.
class EditorScene : public EditorAtWidth {};

TEST_P (EditorScene, EveryControlDrawsItsTextsAndImagesInItsPlace)
{
    auto& e = *editor;
    // The whole component with its children, so every control's texts and images are recorded.
    const auto r = recordEditor (e);
    const auto texts = textsOf (r);
    const auto images = imagesOf (r);

    const auto valueOf = [] (juce::Slider& slider) { return slider.getTextFromValue (slider.getValue()); };
    // White when on, caption colour when off.
    const auto toggleText = [] (DotToggle& t) { return t.getToggleState() ? juce::Colour (0xffffffffu) : Palette::labelText; };

    struct ExpectedText
    {
        juce::String text;
        juce::Rectangle<float> area;   // design units: the text lies inside
        juce::Colour colour;
    };

    // Each text with the control area it must lie in; the mix value is held to the bar's top 18
    // units.
    std::vector<ExpectedText> expectedTexts {
        { "TEMPO", e.tempoCaptionArea, Palette::labelText },
        { "PRESET", e.presetCaptionArea, Palette::labelText },
        { "SYNC", boundsOf (e.syncToggle), toggleText (e.syncToggle) },
        { "UNISON", boundsOf (e.unisonToggle), toggleText (e.unisonToggle) },
        { valueOf (e.mixBar.slider), boundsOf (e.mixBar).withHeight (18.0f), Palette::valueText },
        { valueOf (e.tempoBar.slider), boundsOf (e.tempoBar), Palette::valueText },
        { e.delayDivBox.getText(), boundsOf (e.delayDivBox), Palette::text },
        { "Signature", boundsOf (e.presetBox), Palette::text },
        { "100", boundsOf (e.spectrum), Palette::textDisabled },
        { "1k", boundsOf (e.spectrum), Palette::textDisabled },
        { "10k", boundsOf (e.spectrum), Palette::textDisabled },
    };

    for (auto* dial : { &e.compDial, &e.driveDial, &e.airDial, &e.widthDial, &e.delayDial, &e.reverbDial,
                        &e.decayDial, &e.shimmerDial, &e.lowCutDial, &e.highCutDial, &e.outputDial })
    {
        expectedTexts.push_back ({ dial->label, boundsOf (*dial), Palette::labelText });
        expectedTexts.push_back ({ valueOf (dial->slider), boundsOf (*dial), Palette::valueText });
    }

    // Marks taken texts, so each recorded text meets at most one expectation and repeated strings
    // such as equal values need one draw each.
    std::vector<bool> used (texts.size(), false);
    const float tolerance = 1.0f;

    for (const auto& x : expectedTexts)
    {
        ASSERT_TRUE (x.text.isNotEmpty());
        const auto area = scaled (x.area, s);
        bool found = false;

        // The first unused text with the same string is taken and then checked; a wrong place
        // fails the test instead of moving on to another candidate.
        for (size_t i = 0; i < texts.size() && ! found; ++i)
        {
            const auto& t = texts[i];
            if (used[i] || t.text != x.text)
                continue;

            // The ink, not just the glyph origins: a last glyph that hangs out
            // of its control counts.
            found = used[i] = true;
            EXPECT_GE (t.left, area.getX() - tolerance) << x.text;
            EXPECT_LE (t.right, area.getRight() + tolerance) << x.text;

            // Baseline strictly below the area's top and at most one pixel below its bottom.
            EXPECT_GT (t.first.y, area.getY()) << x.text;
            EXPECT_LE (t.first.y, area.getBottom() + tolerance) << x.text;
            EXPECT_EQ (t.colour, x.colour) << x.text;
        }

        EXPECT_TRUE (found) << "\"" << x.text << "\" is not drawn";
    }

    // Any recorded text that no expectation took fails, so stray texts are caught.
    for (size_t i = 0; i < texts.size(); ++i)
        EXPECT_TRUE (used[i]) << "unexpected text \"" << texts[i].text << "\"";

    // Images: where each lands in the window.
    const auto iconArea = [] (DotToggle& t)
    {
        // The icon is 11 units high with width by its aspect: a 33 x 11 image is 33 wide. It sits
        // 18 right of and 5.5 below the toggle's corner.
        const float iw = 11.0f * (float) t.icon.getWidth() / (float) t.icon.getHeight();
        return juce::Rectangle<float> ((float) t.getX() + 18.0f, (float) t.getY() + 5.5f, iw, 11.0f);
    };
    const auto wideLogo = juce::ImageCache::getFromMemory (TalvanoImages::talvano_wide_png, TalvanoImages::talvano_wide_pngSize);
    const int left = juce::RectanglePlacement::xLeft | juce::RectanglePlacement::yMid;

    const struct { const char* name; juce::Rectangle<float> area; } expectedImages[] = {
        { "upper shadow", { 0.0f, 58.0f, 960.0f, 298.0f } },
        { "lower shadow", { 0.0f, 322.0f, 960.0f, 148.0f } },
        { "product logo", fitted (e.logo, { 26.0f, 17.0f, 200.0f, 30.0f }, left) },
        { "maker mark", fitted (wideLogo, boundsOf (e.brand).withTrimmedLeft (16.0f), juce::RectanglePlacement::centred) },
        { "TONE title", iconArea (e.toneToggle) },
        { "SPACE title", iconArea (e.spaceToggle) },
        { "ECHO title", iconArea (e.echoToggle) },
        { "VERB title", iconArea (e.verbToggle) },
        { "MIX title", fitted (e.mixBar.labelImage, { 570.0f, 368.0f, 200.0f, 12.0f }, left) },
    };

    // The exact image count, then each expected image must be found near its place.
    ASSERT_EQ (images.size(), std::size (expectedImages));
    for (const auto& x : expectedImages)
    {
        const auto area = scaled (x.area, s);
        // Any drawn image near the area matches; the count check above keeps extra images from
        // passing.
        const auto match = std::find_if (images.begin(), images.end(), [&] (const PlacedImage& i) { return nearSnapped (i.area, area); });
        EXPECT_TRUE (match != images.end()) << x.name << " not drawn at " << area.toString();
    }

    // Switched-on sections show their titles at full strength.
    for (auto* t : { &e.toneToggle, &e.spaceToggle, &e.echoToggle, &e.verbToggle })
    {
        // All four sections start switched on; the opacity check depends on it.
        ASSERT_TRUE (t->getToggleState());
        const auto area = scaled (iconArea (*t), s);
        for (const auto& i : images)
        {
            if (nearSnapped (i.area, area))
            {
                EXPECT_FLOAT_EQ (i.opacity, 1.0f) << t->getName();
            }
        }
    }
}

TEST_P (EditorScene, WithoutSyncTheFreeTimeBarShowsItsValueWhereTheNoteBoxWas)
{
    auto& e = *editor;
    // sendNotificationSync, so the editor swaps the note box for the time bar before the
    // recording.
    e.syncToggle.setToggleState (false, juce::sendNotificationSync);
    const auto texts = textsOf (recordEditor (e));
    // The design-unit place the note box held, scaled to the window.
    const auto area = scaled (juce::Rectangle<float> (482.0f, 290.0f, 140.0f, 26.0f), s);
    const auto time = e.delayTimeBar.slider.getTextFromValue (e.delayTimeBar.slider.getValue());

    int inside = 0;
    for (const auto& t : texts)
    {
        // Ink edges and baseline all inside the area.
        if (t.left >= area.getX() && t.right <= area.getRight() && t.first.y > area.getY() && t.first.y <= area.getBottom())
        {
            ++inside;
            EXPECT_EQ (t.text, time);
        }
    }
    // Exactly one text there: the time value, not the note name as well.
    EXPECT_EQ (inside, 1);
}

INSTANTIATE_TEST_SUITE_P (NerrinEditor, EditorScene, ::testing::Values (960, 672, 2112));

//==============================================================================
// "Choose..." sits where preset names are written, in the caption colour.
TEST (NerrinEditorPresetBox, PromptSitsWhereThePresetNamesAreWritten)
{
    NerrinProcessor processor;
    processor.parameters.getParameter (id::comp)->setValueNotifyingHost (0.99f);   // matches no preset
    NerrinEditor editor (processor);
    // Id 0 means nothing is chosen in the box.
    ASSERT_EQ (editor.presetBox.getSelectedId(), 0);

    const auto textsInBox = [&editor]
    {
        std::vector<PlacedText> found;
        const auto box = editor.presetBox.getBounds().toFloat();
        for (const auto& t : textsOf (recordEditor (editor)))
            if (box.contains (t.first))
                found.push_back (t);
        return found;
    };

    const auto prompt = textsInBox();
    ASSERT_EQ (prompt.size(), 1u);
    EXPECT_EQ (prompt[0].text, "Choose...");
    EXPECT_EQ (prompt[0].colour, Palette::labelText);
    expectSameFont (prompt[0].font, makeFont (11.5f, false, 0.0f), "prompt");

    // dontSendNotification: only the shown name changes, no preset is loaded.
    editor.presetBox.setSelectedId (2, juce::dontSendNotification);
    const auto name = textsInBox();
    ASSERT_EQ (name.size(), 1u);
    EXPECT_EQ (name[0].text, "Intimate");
    // Prompt and preset name start at the same baseline origin.
    EXPECT_NEAR (prompt[0].first.x, name[0].first.x, 0.01f);
    EXPECT_NEAR (prompt[0].first.y, name[0].first.y, 0.01f);
    // Past the rounded corner: the label starts 12 units in, its text 5 more.
    EXPECT_NEAR (prompt[0].first.x, 768.0f + 17.0f, 1.0f);
}

//==============================================================================
namespace
{
    // Opens the box's menu as a click does and picks the named item the way the
    // menu's own item does (highlight, then trigger), then lets the menu finish.
    bool pickFromMenu (juce::ComboBox& box, const juce::String& itemText)
    {
        // The open menu becomes the modal component searched below.
        box.showPopup();
        auto* menu = juce::Component::getCurrentlyModalComponent();
        if (menu == nullptr)
            return false;

        bool picked = false;
        // Depth-first through the menu's components, stopping after the first item whose
        // accessible title matches.
        std::function<void (juce::Component&)> visit = [&] (juce::Component& c)
        {
            for (auto* child : c.getChildren())
            {
                if (picked)
                    return;
                if (auto* handler = child->getAccessibilityHandler())
                    if (handler->getTitle() == itemText)
                        picked = handler->getActions().invoke (juce::AccessibilityActionType::press);
                visit (*child);
            }
        };
        visit (*menu);
        // Runs pending messages so the menu's result reaches the box before returning.
        testutil::dispatchPendingMessages();
        return picked;
    }

    float raw (NerrinProcessor& p, const char* parameterID) { return p.parameters.getRawParameterValue (parameterID)->load(); }
}

TEST (NerrinEditorPresetBox, ChoosingTheShownPresetAgainRestoresIt)
{
    if (! test_support::haveDisplay())
        GTEST_SKIP() << "no display";

    NerrinProcessor processor;
    auto editor = nerrin_editor_test::openOnDesktop (processor);
    auto& box = editor->presetBox;
    // Counts the value changes of comp, so each pick must load the preset exactly once.
    testutil::GestureLog compLog (*processor.parameters.getParameter (id::comp));

    // Another preset from the menu: loaded once.
    ASSERT_TRUE (pickFromMenu (box, "Stadium"));
    EXPECT_EQ (box.getSelectedId(), 3);
    // Box ids start at 1: id 3 is factoryPresets[2].
    const auto& stadium = factoryPresets[2].values;
    EXPECT_NEAR (raw (processor, id::comp), stadium.comp, 1.0e-6f);
    EXPECT_EQ (compLog.values, 1);

    // Moved controls, then the preset the box still shows, once more.
    editor->compDial.slider.setValue (0.93, juce::sendNotificationSync);
    editor->decayDial.slider.setValue (editor->decayDial.slider.getMaximum(), juce::sendNotificationSync);
    editor->delayDivBox.setSelectedId (1, juce::sendNotificationSync);
    ASSERT_NE (raw (processor, id::comp), stadium.comp);
    // Reset so only the second pick's changes are counted.
    compLog.values = 0;

    ASSERT_TRUE (pickFromMenu (box, "Stadium"));
    EXPECT_EQ (box.getSelectedId(), 3);
    EXPECT_NEAR (raw (processor, id::comp), stadium.comp, 1.0e-6f);
    EXPECT_NEAR (raw (processor, id::decay), stadium.decay, 1.0e-4f);
    EXPECT_EQ (raw (processor, id::delayDiv), (float) stadium.delayDiv);
    EXPECT_NEAR (editor->compDial.slider.getValue(), stadium.comp, 1.0e-6);
    // The selected id was already 3, yet picking it again still loads the preset once.
    EXPECT_EQ (compLog.values, 1);

    editor->removeFromDesktop();
}

//==============================================================================
// A host window whose peer offers two renderers and starts on the second, as a
// Windows host does: the editor must switch it to the software renderer.
TEST (NerrinEditorOnScreen, SwitchesItsWindowToTheSoftwareRenderer)
{
    NerrinProcessor processor;

    // Placed in a window that is already on screen.
    {
        // The host window starts its peer on renderer 1.
        testutil::TwoEngineHostWindow window (1);
        window.setBounds (0, 0, 960, 462);
        window.addToDesktop (0);
        ASSERT_NE (window.peer(), nullptr);
        // The peer in use must be the one the window created, so its engine and switch count are
        // the ones checked.
        ASSERT_EQ (window.getPeer(), window.createdPeer);
        ASSERT_EQ (window.peer()->engine, 1);

        NerrinEditor editor (processor);
        window.addAndMakeVisible (editor);
        // Adding the editor to a window already on screen switches the peer to renderer 0.
        EXPECT_EQ (window.peer()->engine, 0);

        // Already on the software renderer: left alone.
        const int switches = window.peer()->switches;
        window.removeChildComponent (&editor);
        window.addAndMakeVisible (editor);
        // Adding it again to a peer already on renderer 0 makes no further switch.
        EXPECT_EQ (window.peer()->switches, switches);
        window.removeChildComponent (&editor);
        window.removeFromDesktop();
    }

    // A window put on screen with the editor already inside.
    {
        testutil::TwoEngineHostWindow window (1);
        NerrinEditor editor (processor);
        window.setBounds (0, 0, 960, 462);
        // The editor is inside before the window has a peer, so the switch must happen once the
        // window goes on screen.
        window.addAndMakeVisible (editor);
        window.addToDesktop (0);
        ASSERT_NE (window.peer(), nullptr);
        EXPECT_EQ (window.peer()->engine, 0);
        window.removeChildComponent (&editor);
        window.removeFromDesktop();
    }
}
