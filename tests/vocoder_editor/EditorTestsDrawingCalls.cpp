/*
 * Checks the editor's paint calls against an expected drawing built from a table of window
 * elements. drawingOf replays each Element onto a recording context and tags every recorded
 * operation with that element's name, and editorsOwnDrawing records the editor's paint the same
 * way. expectDrawing then walks both lists in order, using difference to compare each pair field
 * by field. Each Scene sets the editor's width, keyboard, meter, lamp and warning state before the
 * editor opens, and expectedElements turns that scene into the table the recording must match.
 */
#include "ui/vocoder/LumtaroEditor.h"

#include "tests/common/UiTestSupport.h"

#include <LumtaroImages.h>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

// The editor's own painting (its children paint themselves and have their own
// tests), recorded call by call and compared in order with a table of the
// elements the window must show: every text with its font, every image with
// where it lands, the soft shadows, outlines, lines and fills with their colours.
// A missing caption or shadow moves a whole-window image mean too little to see;
// here it is a missing row.

namespace
{
    using Op = testutil::Operation;
    using Kind = Op::Kind;
    using R = juce::Rectangle<float>;

    // One element of the window, drawn the plain way on a recording context to give
    // the calls the editor must make: primitives straight from the table's values,
    // shadows and images through the kit helper the editor is meant to call, so
    // the cached shadow or scaled copy must be the very one the table's arguments give.
    struct Element
    {
        // Used only to label failures, so a missing or changed call names the window element it
        // came from.
        juce::String name;
        // Runs on the same Graphics as every other element, so any state it leaves behind, such as
        // a transform, carries over to later elements.
        std::function<void (juce::Graphics&)> draw;
    };

    Element fillAll (juce::String name, juce::ColourGradient gradient)
    {
        return { name, [gradient] (juce::Graphics& g) { g.setGradientFill (gradient); g.fillAll(); } };
    }

    // Adds no row of its own, since the operation kinds have no transform. Its effect shows up as
    // the scale carried by every later row: a 2024-wide window gives 2.2 and a 644-wide one gives
    // 0.7.
    Element canvasTransform (float scale)
    {
        return { "canvas transform", [scale] (juce::Graphics& g) { g.addTransform (juce::AffineTransform::scale (scale)); } };
    }

    Element line (juce::String name, juce::Colour colour, juce::Line<float> l)
    {
        return { name, [=] (juce::Graphics& g) { g.setColour (colour); g.drawLine (l); } };
    }

    Element roundedFill (juce::String name, juce::FillType fill, R area, float corner)
    {
        return { name, [=] (juce::Graphics& g) { g.setFillType (fill); g.fillRoundedRectangle (area, corner); } };
    }

    // The stroke is always 1.0 thick, so the table's outlines must use a 1-unit line.
    Element roundedOutline (juce::String name, juce::Colour colour, R area, float corner)
    {
        return { name, [=] (juce::Graphics& g) { g.setColour (colour); g.drawRoundedRectangle (area, corner, 1.0f); } };
    }

    Element ellipse (juce::String name, juce::Colour colour, R area)
    {
        return { name, [=] (juce::Graphics& g) { g.setColour (colour); g.fillEllipse (area); } };
    }

    Element glowDot (juce::String name, juce::Point<float> centre, float radius, juce::Colour colour, float strength)
    {
        return { name, [=] (juce::Graphics& g) { drawGlowDot (g, centre, radius, colour, strength); } };
    }

    // Text goes through drawText with the same area, justification and ellipsis flag the window
    // uses, so the expected glyphs and positions come from the library's own layout.
    Element text (juce::String s, juce::Colour colour, juce::Font font, R area, juce::Justification justification)
    {
        return { "text \"" + s + "\"", [=] (juce::Graphics& g)
        {
            g.setColour (colour);
            g.setFont (font);
            g.drawText (s, area, justification, true);
        } };
    }

    Element shadow (juce::String name, R area, float corner, int blur, float offset, float alpha)
    {
        return { name + " shadow", [=] (juce::Graphics& g) { drawSoftShadow (g, area, corner, blur, offset, alpha); } };
    }

    // Goes through the kit helper, so the expected drawImage row carries the helper's fitted area
    // and scaled image, and the editor only matches by making the same call.
    Element fittedImage (juce::String name, juce::Image image, R area, int placement)
    {
        return { name, [=] (juce::Graphics& g) { drawImageFitted (g, image, area, 1.0f, {}, placement); } };
    }

    // The fonts spelled out, not taken from the editor's helper: size, weight and
    // letter spacing are what the window must show.
    juce::Font font (float height, bool bold, float kerning)
    {
        return juce::Font (juce::FontOptions (juce::String(), height, bold ? juce::Font::bold : juce::Font::plain)
                               .withKerningFactor (kerning));
    }

    //==============================================================================
    struct ExpectedOp
    {
        juce::String element;
        Op op;
    };

    std::vector<ExpectedOp> drawingOf (const std::vector<Element>& elements, int width, int height)
    {
        // The image only gives the recording context a target of the editor's size, and it starts
        // cleared.
        juce::Image target (juce::Image::ARGB, width, height, true);
        testutil::RecordingContext context (target);
        std::vector<ExpectedOp> expected;
        {
            // Scoped so the Graphics is destroyed before the recorded operations are returned.
            juce::Graphics g (context);

            for (const auto& element : elements)
            {
                // Every operation recorded from here on belongs to this element, which is how one
                // element can become several rows, such as a fill followed by its outline.
                const auto before = context.operations.size();
                element.draw (g);
                for (auto i = before; i < context.operations.size(); ++i)
                    expected.push_back ({ element.name, context.operations[i] });
            }
        }
        return expected;
    }

    const char* kindName (Kind kind)
    {
        switch (kind)
        {
            case Kind::strokePath:      return "strokePath";
            case Kind::fillPath:        return "fillPath";
            case Kind::fillEllipse:     return "fillEllipse";
            case Kind::drawEllipse:     return "drawEllipse";
            case Kind::fillRect:        return "fillRect";
            case Kind::fillRoundedRect: return "fillRoundedRect";
            case Kind::drawRoundedRect: return "drawRoundedRect";
            case Kind::drawImage:       return "drawImage";
            case Kind::glyphs:          return "glyphs";
            case Kind::line:            return "line";
        }
        // Reached only for a value outside the listed kinds.
        return "?";
    }

    // Coordinates agree within 0.01 by default, which absorbs float rounding after the canvas
    // scale without hiding a half-unit shift.
    bool near (float a, float b, float tolerance = 0.01f) { return std::abs (a - b) <= tolerance; }

    bool nearRect (R a, R b)
    {
        return near (a.getX(), b.getX()) && near (a.getY(), b.getY())
            && near (a.getWidth(), b.getWidth()) && near (a.getHeight(), b.getHeight());
    }

    bool nearPoint (juce::Point<float> a, juce::Point<float> b) { return near (a.x, b.x) && near (a.y, b.y); }

    // Only a message for failures: colours and gradients are spelled out, and any other fill is
    // reported as an image fill.
    juce::String describe (const juce::FillType& fill)
    {
        if (fill.isColour())
            return "colour " + fill.colour.toDisplayString (true);

        if (fill.isGradient())
        {
            const auto& gr = *fill.gradient;
            juce::String s (gr.isRadial ? "radial" : "linear");
            s << " gradient " << gr.point1.toString() << " -> " << gr.point2.toString() << ":";
            for (int i = 0; i < gr.getNumColours(); ++i)
                s << " " << gr.getColour (i).toDisplayString (true) << "@" << gr.getColourPosition (i);
            return s;
        }

        return "image fill";
    }

    // Fills of different types never match. Colours must be equal exactly, while gradient end
    // points may differ by 0.01 and stop positions by 1e-4. Two fills that are neither colour nor
    // gradient count as equal.
    bool sameFill (const juce::FillType& a, const juce::FillType& b)
    {
        if (a.isColour() != b.isColour() || a.isGradient() != b.isGradient())
            return false;

        if (a.isColour())
            return a.colour == b.colour;

        if (a.isGradient())
        {
            const auto& ga = *a.gradient;
            const auto& gb = *b.gradient;
            if (ga.isRadial != gb.isRadial || ga.getNumColours() != gb.getNumColours()
                || ! nearPoint (ga.point1, gb.point1) || ! nearPoint (ga.point2, gb.point2))
                return false;

            for (int i = 0; i < ga.getNumColours(); ++i)
                if (ga.getColour (i) != gb.getColour (i) || ! near ((float) ga.getColourPosition (i), (float) gb.getColourPosition (i), 1.0e-4f))
                    return false;
        }

        return true;
    }

    juce::String describeFont (const juce::Font& f)
    {
        return juce::String (f.getHeight()) + (f.isBold() ? " bold" : " plain") + (f.isItalic() ? " italic" : "")
             + " kerning " + juce::String (f.getExtraKerningFactor()) + " " + f.getTypefaceName();
    }

    juce::String describe (const Op& op)
    {
        juce::String s (kindName (op.kind));

        // Lines, glyphs and area-based calls each show their own geometry. Thickness is added for
        // lines and for outlined rounded rectangles and ellipses, the only kinds whose stroke
        // width is compared meaningfully.
        if (op.kind == Kind::line)
            s << " " << op.line.getStart().toString() << " -> " << op.line.getEnd().toString() << " thickness " << op.thickness;
        else if (op.kind == Kind::glyphs)
            s << " x" << (int) op.glyphs.size() << " from " << (op.positions.empty() ? juce::String ("-") : op.positions.front().toString())
              << " font " << describeFont (op.font);
        else
            s << " " << op.area.toString();

        if (op.corner != 0.0f)    s << " corner " << op.corner;
        if (op.kind == Kind::drawRoundedRect || op.kind == Kind::drawEllipse) s << " thickness " << op.thickness;
        // An image draw's fill is left out, matching difference, which does not compare it.
        if (op.kind != Kind::drawImage) s << ", " << describe (op.fill);
        s << ", opacity " << op.opacity << ", scale " << op.scale;
        return s;
    }

    // Empty when the recorded call matches the expected one, else what differs first.
    juce::String difference (const Op& actual, const Op& expected)
    {
        // The checks run from coarse to fine, and only the first mismatch is reported. A wrong
        // scale is named before anything else, because a missing canvas transform would otherwise
        // show up as every area being off.
        if (actual.kind != expected.kind)
            return juce::String ("kind ") + kindName (actual.kind);

        if (! near (actual.scale, expected.scale, 1.0e-4f))
            return "drawn at pixel scale " + juce::String (actual.scale) + " (canvas transform missing or wrong)";

        if (! near (actual.opacity, expected.opacity, 1.0e-3f))
            return "opacity " + juce::String (actual.opacity);

        // Fill is skipped for images, since the current fill plays no part in how they are drawn.
        if (actual.kind != Kind::drawImage && ! sameFill (actual.fill, expected.fill))
            return describe (actual.fill);

        if (! near (actual.corner, expected.corner, 1.0e-3f))
            return "corner " + juce::String (actual.corner);

        if (! near (actual.thickness, expected.thickness, 1.0e-3f))
            return "thickness " + juce::String (actual.thickness);

        switch (actual.kind)
        {
            case Kind::line:
                if (! nearPoint (actual.line.getStart(), expected.line.getStart()) || ! nearPoint (actual.line.getEnd(), expected.line.getEnd()))
                    return "line " + actual.line.getStart().toString() + " -> " + actual.line.getEnd().toString();
                break;

            case Kind::glyphs:
            {
                const auto& a = actual.font;
                const auto& e = expected.font;
                if (! near (a.getHeight(), e.getHeight(), 1.0e-3f) || a.isBold() != e.isBold() || a.isItalic() != e.isItalic()
                    || ! near (a.getExtraKerningFactor(), e.getExtraKerningFactor(), 1.0e-4f) || a.getTypefaceName() != e.getTypefaceName())
                    return "font " + describeFont (a);

                // Glyph lists must be equal, so any change to the text, font shaping or
                // justification that changes which glyphs are drawn shows up here, before
                // positions are looked at.
                if (actual.glyphs != expected.glyphs)
                    return "other text (" + juce::String ((int) actual.glyphs.size()) + " glyphs)";

                for (size_t i = 0; i < actual.positions.size(); ++i)
                    if (! nearPoint (actual.positions[i], expected.positions[i]))
                        return "glyph " + juce::String ((int) i) + " at " + actual.positions[i].toString()
                             + " instead of " + expected.positions[i].toString();
                break;
            }

            case Kind::drawImage:
                if (! nearRect (actual.area, expected.area))
                    return "image lands at " + actual.area.toString();
                // Compared as images rather than by pixels, so a scaled copy made differently from
                // the helper's counts as another image even if it looks the same.
                if (! (actual.image == expected.image))
                    return "another image (" + juce::String (actual.image.getWidth()) + " x " + juce::String (actual.image.getHeight()) + ")";
                break;

            case Kind::strokePath:
            case Kind::fillPath:
            case Kind::fillEllipse:
            case Kind::drawEllipse:
            case Kind::fillRect:
            case Kind::fillRoundedRect:
            case Kind::drawRoundedRect:
                if (! nearRect (actual.area, expected.area))
                    return "area " + actual.area.toString();
                break;
        }

        return {};
    }

    // The recorded calls must be the expected ones in the same order, with nothing
    // left out and nothing extra.
    void expectDrawing (const std::vector<Op>& actual, const std::vector<ExpectedOp>& expected)
    {
        // Index of the first recorded call not yet matched. Matching only moves forward, so the
        // order of the table is enforced.
        size_t next = 0;

        for (const auto& e : expected)
        {
            size_t found = next;
            // Takes the first recorded call at or after next that matches completely. Non-matching
            // calls are only reported as extras once a later match proves they were skipped over.
            while (found < actual.size() && difference (actual[found], e.op).isNotEmpty())
                ++found;

            // No match: the element is reported as missing, and next stays put so the following
            // elements are still searched from the same place. The unmatched calls then show up as
            // extras before the next element that does match, or after the last element.
            if (found == actual.size())
            {
                juce::String closest ("nothing of that kind drawn after the previous element");
                // To explain the failure, shows how the first later call of the same kind differs,
                // which usually points at the wrong value rather than at a missing call.
                for (auto i = next; i < actual.size(); ++i)
                    if (actual[i].kind == e.op.kind)
                    {
                        closest = "next " + juce::String (kindName (e.op.kind)) + " drawn differs: " + difference (actual[i], e.op);
                        break;
                    }

                ADD_FAILURE() << "missing or changed: " << e.element << "\n  expected " << describe (e.op)
                              << "\n  " << closest;
                continue;
            }

            for (auto i = next; i < found; ++i)
                ADD_FAILURE() << "unexpected " << describe (actual[i]) << " before " << e.element;

            next = found + 1;
        }

        for (auto i = next; i < actual.size(); ++i)
            ADD_FAILURE() << "unexpected " << describe (actual[i]) << " after the last element";
    }

    //==============================================================================
    struct Scene
    {
        const char* name;
        int width;
        bool keyboardShown;
        float meterLevel;
        // From the 0.0 to 1.0 level, the widths follow a linear mapping of decibels from -60 to 0
        // across the track. For example, 0.5 is -6.02 dB, which gives (60 - 6.02) / 60 * 116 =
        // 104.36, and 0.00112 is about -59 dB, which gives about 1.90.
        float meterWidth;        // design units of the 116-unit track; 0 for no fill
        // End colour of the meter gradient, left empty in scenes with no fill.
        juce::Colour meterHotEnd;
        bool lampLit;
        bool warning;
    };

    const juce::Colour meterCool { 0xff8be9ffu };

    const Scene scenes[] = {
        { "default window",                       920,  false, 0.0f, 0.0f,    {},               false, false },
        { "smallest window",                      644,  false, 0.0f, 0.0f,    {},               false, false },
        { "keyboard open, meter at -6.02 dB",     920,  true,  0.5f, 104.36f, meterCool,        false, false },
        { "largest window, everything lit",       2024, true,  1.0f, 116.0f,  Palette::warning, true,  true  },
        { "smallest window, lamp and warning",    644,  false, 0.3f, 95.78f,  meterCool,        true,  true  },
        { "meter just above the floor (-59 dB)",  920,  false, 0.00112f, 1.90f, meterCool,      false, false },
    };

    std::vector<Element> expectedElements (const Scene& scene, const LumtaroEditor& editor)
    {
        const float w = (float) editor.getWidth(), h = (float) editor.getHeight();
        // Both layouts end the lower part at the same height: with the keyboard, 338 + 176 leaves
        // a 20-unit gap to the panel from 534 to 618, and without it, 442 + 176 = 618.
        const float y0 = scene.keyboardShown ? 338.0f : 442.0f;
        const auto caption = font (10.0f, true, 0.2f);

        // The two full-window fills come before the canvas transform, so they are drawn in pixels
        // using the real w and h. Everything after the transform is drawn in the 920-unit design
        // space.
        std::vector<Element> e {
            fillAll ("background", juce::ColourGradient (Palette::backgroundTop, 0.0f, 0.0f, Palette::backgroundBottom, 0.0f, h, false)),
            fillAll ("top-left glow", juce::ColourGradient (juce::Colour (0x551a2b4au), 0.2f * w, 0.0f,
                                                            juce::Colour (0x001a2b4au), 0.8f * w, 0.45f * h, true)),
            canvasTransform (w / 920.0f),

            line ("header line", juce::Colour (0x1affffffu), { 1.0f, 0.5f, 919.0f, 0.5f }),
            fittedImage ("title image", editor.titleImage, { 24.0f, 21.0f, 224.0f, 23.0f },
                         juce::RectanglePlacement::xLeft | juce::RectanglePlacement::yMid),
            text ("MODULATOR", Palette::labelText, caption, { 364.0f, 22.0f, 128.0f, 20.0f }, juce::Justification::centredRight),
            roundedFill ("meter track", Palette::well, { 502.0f, 28.5f, 116.0f, 7.0f }, 3.5f),
            roundedOutline ("meter track outline", Palette::outline, { 502.0f, 28.5f, 116.0f, 7.0f }, 3.5f),
        };

        // The gradient always spans the whole track, from 502 to 618, whatever the fill width, so
        // the hot end colour only shows when the level is near full.
        if (scene.meterWidth > 0.0f)
            e.push_back (roundedFill ("meter fill", juce::ColourGradient (Palette::accent, 502.0f, 0.0f, scene.meterHotEnd, 618.0f, 0.0f, false),
                                      { 502.0f, 28.5f, scene.meterWidth, 7.0f }, 3.5f));

        // Both lamp states are centred on (642, 32): the unlit ellipse from 637.5 to 646.5 is the
        // lit dot's 4.5 radius in each direction.
        e.push_back (scene.lampLit ? glowDot ("lit MIDI lamp", { 642.0f, 32.0f }, 4.5f, Palette::activity, 0.5f)
                                   : ellipse ("unlit MIDI lamp", juce::Colour (0xff1d2a26u), { 637.5f, 27.5f, 9.0f, 9.0f }));
        e.push_back (text ("MIDI", Palette::labelText, caption, { 654.0f, 22.0f, 44.0f, 20.0f }, juce::Justification::centredLeft));

        if (scene.warning)
            e.push_back (text ("No MIDI notes received. Route a MIDI track to this plugin.", Palette::warning, font (10.5f, false, 0.0f),
                               { 364.0f, 43.0f, 340.0f, 16.0f }, juce::Justification::centredRight));

        // Shadows go down before the panels that cast them.
        e.push_back (shadow ("band display", { 20.0f, 58.0f, 880.0f, y0 - 76.0f }, 22.0f, 16, 8.0f, 0.65f));
        e.push_back (shadow ("lower panel", { 26.0f, y0, 868.0f, 176.0f }, 16.0f, 12, 6.0f, 0.58f));
        e.push_back (shadow ("keyboard toggle", { 856.0f, 14.0f, 40.0f, 36.0f }, 11.0f, 6, 3.0f, 0.45f));

        e.push_back (roundedFill ("lower panel body", juce::ColourGradient (Palette::panelTop, 0.0f, y0, Palette::panelBottom, 0.0f, y0 + 176.0f, false),
                                  { 26.0f, y0, 868.0f, 176.0f }, 16.0f));
        // Inset by half a unit, with width and height 1 smaller, so the 1-unit stroke stays inside
        // the panel body's 868 x 176 area.
        e.push_back (roundedOutline ("lower panel outline", Palette::outline, { 26.5f, y0 + 0.5f, 867.0f, 175.0f }, 16.0f));
        e.push_back (line ("lower panel top highlight", juce::Colour (0x12ffffffu), { 40.0f, y0 + 1.0f, 880.0f, y0 + 1.0f }));

        // The columns sit 144 units apart.
        for (const float x : { 318.0f, 462.0f, 606.0f, 750.0f })
            e.push_back (line ("column divider at x " + juce::String (x), Palette::divider, { x, y0 + 1.0f, x, y0 + 175.0f }));

        if (scene.keyboardShown)
        {
            e.push_back (shadow ("keyboard panel", { 134.0f, 534.0f, 760.0f, 84.0f }, 12.0f, 10, 5.0f, 0.45f));
            e.push_back (roundedFill ("keyboard panel body", Palette::well, { 134.0f, 534.0f, 760.0f, 84.0f }, 12.0f));
            e.push_back (roundedOutline ("keyboard panel outline", Palette::outline, { 134.5f, 534.5f, 759.0f, 83.0f }, 12.0f));
        }

        e.push_back (text ("CARRIER", Palette::labelText, caption, { 40.0f, y0 + 14.0f, 100.0f, 22.0f }, juce::Justification::centredLeft));
        return e;
    }

    std::unique_ptr<LumtaroEditor> openEditor (LumtaroProcessor& processor, const Scene& scene)
    {
        // These are set before the editor is built, so it reads its width and keyboard state on
        // construction, and the width assertion in the test checks that it did.
        processor.parameters.state.setProperty ("uiWidth", scene.width, nullptr);
        processor.parameters.state.setProperty ("uiKeys", scene.keyboardShown, nullptr);
        auto editor = std::make_unique<LumtaroEditor> (processor);

        editor->meterLevel = scene.meterLevel;
        // Lit scenes get a nonzero hold count, and unlit scenes get zero.
        editor->midiHoldTicks = scene.lampLit ? 4 : 0;
        editor->showNoMidiWarning = scene.warning;
        return editor;
    }

    std::vector<Op> editorsOwnDrawing (LumtaroEditor& editor)
    {
        return testutil::record (editor.getWidth(), editor.getHeight(), [&] (juce::Graphics& g) { editor.paint (g); });
    }
}

//==============================================================================
TEST (LumtaroEditorDrawing, EveryElementInItsPlaceAndOrder)
{
    for (const auto& scene : scenes)
    {
        SCOPED_TRACE (scene.name);
        // A fresh processor for each scene, so the size and keyboard state from one scene do not
        // carry into the next.
        LumtaroProcessor processor;
        auto editor = openEditor (processor, scene);
        // A failing ASSERT returns from the whole test, so the remaining scenes are not checked
        // either.
        ASSERT_EQ (editor->getWidth(), scene.width);

        // The expected drawing uses the editor's actual size, so its background gradients and
        // canvas scale are built from the same w and h the editor paints with.
        const auto expected = drawingOf (expectedElements (scene, *editor), editor->getWidth(), editor->getHeight());
        expectDrawing (editorsOwnDrawing (*editor), expected);
    }
}

// The table takes the title image from the editor; this pins it to the product logo.
TEST (LumtaroEditorDrawing, TitleImageIsTheProductLogo)
{
    LumtaroProcessor processor;
    auto editor = openEditor (processor, scenes[0]);

    // Read through the image cache, so the equality check below only passes if the editor shares
    // this same cached image.
    const auto logo = juce::ImageCache::getFromMemory (LumtaroImages::lumtaro_logo_png, LumtaroImages::lumtaro_logo_pngSize);
    ASSERT_TRUE (logo.isValid());
    EXPECT_EQ (logo.getWidth(), 1200);
    EXPECT_EQ (logo.getHeight(), 125);
    EXPECT_TRUE (editor->titleImage == logo) << "the title must be the embedded product logo, shared through the image cache";

    // 1200 x 125 fitted into (24, 21, 224, 23): the height decides, left-aligned.
    const auto images = testutil::ofKind (editorsOwnDrawing (*editor), Kind::drawImage);
    ASSERT_FALSE (images.empty());
    EXPECT_NEAR (images[0].area.getX(), 24.0f, 0.01f);
    EXPECT_NEAR (images[0].area.getY(), 21.0f, 0.01f);
    EXPECT_NEAR (images[0].area.getHeight(), 23.0f, 0.01f);
    // 23 * 1200 / 125 = 220.8, which fits inside the 224-unit box, so the image is limited by
    // height, and the 1.0 tolerance allows for rounding in the fitted width.
    EXPECT_NEAR (images[0].area.getWidth(), 23.0f * 1200.0f / 125.0f, 1.0f);
}
