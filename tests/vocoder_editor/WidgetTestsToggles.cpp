/*
 * Tests the PillToggle and IconToggle buttons and the icon painter functions. Helpers call each
 * button's protected paintButton either into a RecordingContext, which captures the drawing
 * operations for exact checks of geometry and colour, or into a rendered image for pixel
 * comparisons. The tests cover construction, the off, hover and on states, icon path vertices, and
 * whether each painter sets its own colour. The two gallery tests paint several widgets onto one
 * backdrop and compare the result with a stored golden image.
 */
#include "engine/vocoder/LumtaroProcessor.h"
#include "tests/common/UiTestSupport.h"
#include "ui/kit/Palette.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "ui/vocoder/IconPainters.h"
#include "ui/vocoder/IconToggle.h"
#include "ui/vocoder/PillToggle.h"

using testutil::Operation;

namespace
{
    // The button's paintButton as JUCE would call it, into a recording context.
    std::vector<Operation> recordButton (juce::Button& button, bool highlighted, bool down)
    {
        // The image matches the button's size, so the recorded areas are in the button's own
        // coordinates.
        juce::Image image (juce::Image::ARGB, button.getWidth(), button.getHeight(), true);
        testutil::RecordingContext context (image);
        {
            // The inner block ends the Graphics' lifetime before the operations are returned, so
            // every drawing call has finished by the time the list is read.
            juce::Graphics g (context);
            // paintButton is protected in juce::Button. A local struct deriving from Button
            // re-exposes it with a using-declaration, so &Access::paintButton names Button's
            // member and can be applied to any Button, dispatching virtually to the toggle's
            // override.
            struct Access : juce::Button { using juce::Button::paintButton; };
            (button.*(&Access::paintButton)) (g, highlighted, down);
        }
        return context.operations;
    }

    juce::Image renderButton (juce::Button& button, bool highlighted, bool down)
    {
        // Makes the same paint call as recordButton but through testutil::render, so two states
        // can be compared pixel by pixel.
        return testutil::render (button.getWidth(), button.getHeight(), [&] (juce::Graphics& g)
        {
            struct Access : juce::Button { using juce::Button::paintButton; };
            (button.*(&Access::paintButton)) (g, highlighted, down);
        });
    }

    std::vector<juce::Point<float>> pathPoints (const juce::Path& path)
    {
        std::vector<juce::Point<float>> points;
        // x1,y1 is each element's first point. For paths made only of moves and lines this lists
        // every vertex in order; a curve would contribute only its first control point.
        for (juce::Path::Iterator it (path); it.next();)
            points.emplace_back (it.x1, it.y1);
        return points;
    }

    // The painter is a plain function pointer with the icon painters' signature. The 120×60 image
    // holds the test boxes; for example, (30, 5, 40, 30) ends at x 70 and y 35.
    std::vector<Operation> recordPainter (void (*painter) (juce::Graphics&, juce::Rectangle<float>, juce::Colour),
                                          juce::Rectangle<float> box, juce::Colour colour)
    {
        juce::Image image (juce::Image::ARGB, 120, 60, true);
        testutil::RecordingContext context (image);
        {
            juce::Graphics g (context);
            painter (g, box, colour);
        }
        return context.operations;
    }
}

//==============================================================================
TEST (WidgetPillToggle, ConstructionMakesAClickToggledButton)
{
    // The second argument selects the compact size.
    PillToggle toggle ("SOLO", true);
    EXPECT_EQ (toggle.getName(), "SOLO");
    EXPECT_EQ (toggle.getButtonText(), "SOLO");
    EXPECT_TRUE (toggle.compact);
    EXPECT_TRUE (toggle.getClickingTogglesState());
    EXPECT_FALSE (toggle.getToggleState());
    EXPECT_TRUE (toggle.getMouseCursor() == juce::MouseCursor (juce::MouseCursor::PointingHandCursor));

    PillToggle unison ("UNISON", false);
    EXPECT_FALSE (unison.compact);
}

TEST (WidgetPillToggle, CompactAndFullSizeGeometry)
{
    // The fields are the expected geometry per size. Compact uses corner 8, LED x 11.5, radius 3.5
    // and font 10; full size uses 11, 15.5, 4 and 11.
    struct Case { const char* name; bool compact; int w, h; float corner, ledX, radius, inset, fontHeight; };
    const Case cases[] = { { "SOLO", true, 66, 22, 8.0f, 11.5f, 3.5f, 20.0f, 10.0f },
                           { "UNISON", false, 112, 30, 11.0f, 15.5f, 4.0f, 26.0f, 11.0f } };

    for (const auto& c : cases)
    {
        // Labels any failure with the case's caption.
        SCOPED_TRACE (c.name);
        PillToggle toggle (c.name, c.compact);
        toggle.setSize (c.w, c.h);

        const auto ops = recordButton (toggle, false, false);
        // Guards the indexed reads of ops[0] to ops[2] below.
        ASSERT_GE (ops.size(), 4u);

        EXPECT_EQ (ops[0].kind, Operation::Kind::fillRoundedRect);
        // The body is inset by half a pixel on each side; for SOLO at 66×22 this gives (0.5, 0.5,
        // 65, 21).
        EXPECT_EQ (ops[0].area, juce::Rectangle<float> (0.5f, 0.5f, (float) c.w - 1.0f, (float) c.h - 1.0f));
        EXPECT_FLOAT_EQ (ops[0].corner, c.corner);
        ASSERT_TRUE (ops[0].fill.isGradient());
        EXPECT_EQ (ops[0].fill.gradient->getColour (0), juce::Colour (0xff121b2eu));
        EXPECT_EQ (ops[0].fill.gradient->getColour (1), juce::Colour (0xff0c1322u));
        // The gradient runs vertically across the inset body; for UNISON at height 30 it ends at y
        // 29.5.
        EXPECT_EQ (ops[0].fill.gradient->point1, juce::Point<float> (0.0f, 0.5f));
        EXPECT_EQ (ops[0].fill.gradient->point2, juce::Point<float> (0.0f, (float) c.h - 0.5f));

        EXPECT_EQ (ops[1].kind, Operation::Kind::drawRoundedRect);
        EXPECT_FLOAT_EQ (ops[1].corner, c.corner);
        EXPECT_EQ (ops[1].fill.colour, Palette::outline);

        // Off: a flat dot centred on the LED position.
        EXPECT_EQ (ops[2].kind, Operation::Kind::fillEllipse);
        EXPECT_EQ (ops[2].fill.colour, juce::Colour (0xff26324bu));
        // The off dot centres at (ledX, h/2); for SOLO that is (11.5, 11) with width 7.
        EXPECT_FLOAT_EQ (ops[2].area.getCentreX(), c.ledX);
        EXPECT_FLOAT_EQ (ops[2].area.getCentreY(), (float) c.h / 2.0f);
        EXPECT_FLOAT_EQ (ops[2].area.getWidth(), 2.0f * c.radius);

        // The caption is looked up by kind, so the test does not depend on its position among the
        // operations.
        const auto glyphs = ofKind (ops, Operation::Kind::glyphs);
        ASSERT_EQ (glyphs.size(), 1u);
        EXPECT_FLOAT_EQ (glyphs[0].font.getHeight(), c.fontHeight);
        EXPECT_EQ (glyphs[0].fill.colour, Palette::labelText);
    }
}

TEST (WidgetPillToggle, OnStateGlowsAndIgnoresHighlight)
{
    PillToggle toggle ("UNISON", false);
    toggle.setSize (112, 30);
    // Sets the state without notifying listeners.
    toggle.setToggleState (true, juce::dontSendNotification);

    // Recorded with highlight and press both set, yet the fill must still use the on colours.
    const auto ops = recordButton (toggle, true, true);
    ASSERT_GE (ops.size(), 2u);
    ASSERT_TRUE (ops[0].fill.isGradient());
    EXPECT_EQ (ops[0].fill.gradient->getColour (0), juce::Colour (0xff123248u));
    EXPECT_EQ (ops[0].fill.gradient->getColour (1), juce::Colour (0xff0c2030u));
    EXPECT_EQ (ops[1].fill.colour, Palette::toggleOnBorder);

    // No flat off-dot, and the caption is white.
    for (const auto& op : ofKind (ops, Operation::Kind::fillEllipse))
        EXPECT_NE (op.fill.colour, juce::Colour (0xff26324bu));
    const auto glyphs = ofKind (ops, Operation::Kind::glyphs);
    ASSERT_EQ (glyphs.size(), 1u);
    EXPECT_EQ (glyphs[0].fill.colour, juce::Colour (0xffffffffu));

    // The LED glows in the accent at (15.5, 15).
    const auto image = renderButton (toggle, false, false);
    // Pixel (15, 15) covers the LED centre at (15.5, 15) for UNISON.
    const auto led = image.getPixelAt (15, 15);
    // Alpha is forced opaque before comparing, so anti-aliased coverage does not count against the
    // colour; a distance under 60 is accepted.
    EXPECT_LT (testutil::channelDistance (led.withAlpha ((juce::uint8) 255), Palette::accent), 60);

    // Highlight and press change nothing when on.
    EXPECT_EQ (testutil::meanAbsoluteDifference (image, renderButton (toggle, true, true)), 0.0);
}

TEST (WidgetPillToggle, HighlightChangesOnlyTheOffBorder)
{
    PillToggle toggle ("SOLO", true);
    toggle.setSize (66, 22);

    const auto plain = recordButton (toggle, false, false);
    const auto hover = recordButton (toggle, true, false);
    // Equal counts keep the indices aligned; only index 1, the border, is expected to differ.
    ASSERT_EQ (plain.size(), hover.size());
    EXPECT_EQ (plain[1].fill.colour, Palette::outline);
    EXPECT_EQ (hover[1].fill.colour, juce::Colour (0xff34425fu));

    // Pressing without release looks like not pressing.
    EXPECT_EQ (testutil::meanAbsoluteDifference (renderButton (toggle, false, false),
                                                    renderButton (toggle, false, true)), 0.0);
}

//==============================================================================
TEST (WidgetIconToggle, ConstructionUsesTheNameAsTooltip)
{
    // The name doubles as the tooltip, and drawKeyboardIcon is passed as the icon painter.
    IconToggle toggle ("Keyboard", drawKeyboardIcon);
    EXPECT_EQ (toggle.getName(), "Keyboard");
    EXPECT_EQ (toggle.getTooltip(), "Keyboard");
    EXPECT_TRUE (toggle.getClickingTogglesState());
    EXPECT_TRUE ((bool) toggle.icon);
    EXPECT_TRUE (toggle.getMouseCursor() == juce::MouseCursor (juce::MouseCursor::PointingHandCursor));
}

TEST (WidgetIconToggle, KeyboardToggleFrameHighlightAndIcon)
{
    std::vector<std::pair<juce::Rectangle<float>, juce::Colour>> calls;
    // The lambda records each box and colour the toggle hands to its icon painter, so the icon
    // calls are checked without any icon being drawn.
    IconToggle toggle ("Keyboard", [&] (juce::Graphics&, juce::Rectangle<float> box, juce::Colour c) { calls.emplace_back (box, c); });
    toggle.setSize (40, 36);

    const auto ops = recordButton (toggle, false, false);
    ASSERT_GE (ops.size(), 3u);
    EXPECT_EQ (ops[0].kind, Operation::Kind::fillRoundedRect);
    // For 40×36 the body is (0.5, 0.5, 39, 35) with corner 11.
    EXPECT_EQ (ops[0].area, juce::Rectangle<float> (0.5f, 0.5f, 39.0f, 35.0f));
    EXPECT_FLOAT_EQ (ops[0].corner, 11.0f);
    EXPECT_EQ (ops[0].fill.gradient->getColour (0), juce::Colour (0xff141d31u));
    EXPECT_EQ (ops[0].fill.gradient->getColour (1), juce::Colour (0xff0d1424u));

    // The 1-px highlight line from (8.5, 1.5) to (31.5, 1.5).
    const auto& line = ops[1];
    EXPECT_EQ (line.kind, Operation::Kind::line);
    EXPECT_EQ (line.fill.colour, juce::Colour (0x18ffffffu));
    // The line is inset 8 px from each side of the body (0.5 + 8 = 8.5 and 39.5 − 8 = 31.5) and
    // sits one pixel below its top edge, at y 1.5.
    EXPECT_EQ (line.line, juce::Line<float> (8.5f, 1.5f, 31.5f, 1.5f));
    EXPECT_FLOAT_EQ (line.thickness, 1.0f);

    const auto border = ofKind (ops, Operation::Kind::drawRoundedRect);
    ASSERT_EQ (border.size(), 1u);
    EXPECT_EQ (border[0].fill.colour, Palette::outline);
    EXPECT_FLOAT_EQ (border[0].corner, 11.0f);

    ASSERT_EQ (calls.size(), 1u);
    // The icon receives the same inset rectangle as the body.
    EXPECT_EQ (calls[0].first, juce::Rectangle<float> (0.5f, 0.5f, 39.0f, 35.0f));
    EXPECT_EQ (calls[0].second, Palette::labelText);

    calls.clear();
    // Hovering lightens the border to 0xff34425f and switches the icon colour from labelText to
    // text.
    const auto hover = recordButton (toggle, true, false);
    EXPECT_EQ (ofKind (hover, Operation::Kind::drawRoundedRect)[0].fill.colour, juce::Colour (0xff34425fu));
    EXPECT_EQ (calls.at (0).second, Palette::text);

    calls.clear();
    // When on, the gradient, the toggleOnBorder border and a white icon apply even while
    // highlighted and pressed.
    toggle.setToggleState (true, juce::dontSendNotification);
    const auto on = recordButton (toggle, true, true);
    EXPECT_EQ (on[0].fill.gradient->getColour (0), juce::Colour (0xff123248u));
    EXPECT_EQ (ofKind (on, Operation::Kind::drawRoundedRect)[0].fill.colour, Palette::toggleOnBorder);
    EXPECT_EQ (calls.at (0).second, juce::Colour (0xffffffffu));
}

//==============================================================================
TEST (WidgetIcons, SawIconPathAndStroke)
{
    const auto ops = recordPainter (drawSawIcon, { 30.0f, 5.0f, 40.0f, 30.0f }, Palette::accent);   // centre (50, 20)
    ASSERT_EQ (ops.size(), 1u);
    EXPECT_EQ (ops[0].kind, Operation::Kind::strokePath);
    EXPECT_EQ (ops[0].fill.colour, Palette::accent);
    EXPECT_FLOAT_EQ (ops[0].stroke.getStrokeThickness(), 1.8f);
    EXPECT_EQ (ops[0].stroke.getJointStyle(), juce::PathStrokeType::curved);
    EXPECT_EQ (ops[0].stroke.getEndStyle(), juce::PathStrokeType::rounded);

    // The saw's vertices run from x 33 to 67 (cx ± 17) with y alternating between 27 and 13 (cy ±
    // 7). EXPECT_EQ compares the floats exactly.
    const std::vector<juce::Point<float>> expected { { 33, 27 }, { 44, 13 }, { 44, 27 }, { 55, 13 }, { 55, 27 }, { 67, 13 } };
    EXPECT_EQ (pathPoints (ops[0].path), expected);
    EXPECT_FALSE (ops[0].path.isEmpty());
}

// The square icon keeps PathStrokeType's default mitered joints and butt ends.
TEST (WidgetIcons, SquareIconPathAndDefaultStroke)
{
    const auto ops = recordPainter (drawSquareIcon, { 30.0f, 5.0f, 40.0f, 30.0f }, juce::Colours::white);
    ASSERT_EQ (ops.size(), 1u);
    EXPECT_FLOAT_EQ (ops[0].stroke.getStrokeThickness(), 1.8f);
    EXPECT_EQ (ops[0].stroke.getJointStyle(), juce::PathStrokeType::mitered);
    EXPECT_EQ (ops[0].stroke.getEndStyle(), juce::PathStrokeType::butt);

    // The square wave runs from x 36 to 64 (cx ± 14) between levels 26 and 14 (cy ± 6).
    const std::vector<juce::Point<float>> expected { { 36, 26 }, { 40, 26 }, { 40, 14 }, { 49, 14 },
                                                      { 49, 26 }, { 58, 26 }, { 58, 14 }, { 64, 14 } };
    EXPECT_EQ (pathPoints (ops[0].path), expected);
}

TEST (WidgetIcons, SuperSawLayersBackToFront)
{
    // Four strokes are drawn back to front, so the fainter, thinner copies come first and the
    // full-alpha 2.6 px saw comes last.
    const auto ops = recordPainter (drawSuperSawIcon, { 30.0f, 5.0f, 40.0f, 30.0f }, juce::Colour (0xff4fd8ffu));
    ASSERT_EQ (ops.size(), 4u);

    const int alphas[] = { 56, 102, 158, 255 };
    const float thickness[] = { 1.2f, 1.3f, 1.4f, 2.6f };
    // Each copy is shifted by dx and by dy = 0.9·dx; for the back copy, dx −9 gives dy −8.1, so
    // the back copies sit up and to the left.
    const float dxs[] = { -9.0f, -6.0f, -3.0f, 0.0f };
    float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;

    for (int j = 0; j < 4; ++j)
    {
        SCOPED_TRACE (j);
        const auto& op = ops[(size_t) j];
        EXPECT_EQ ((int) op.fill.colour.getAlpha(), alphas[j]);
        EXPECT_EQ (op.fill.colour.withAlpha ((juce::uint8) 255), juce::Colour (0xff4fd8ffu));
        EXPECT_FLOAT_EQ (op.stroke.getStrokeThickness(), thickness[j]);
        EXPECT_EQ (op.stroke.getJointStyle(), juce::PathStrokeType::curved);
        EXPECT_EQ (op.stroke.getEndStyle(), juce::PathStrokeType::rounded);

        const float dx = dxs[j], dy = 0.9f * dx;
        // The front saw spans x 41 to 57 (cx − 9 to cx + 7) at y 30 and 16 (cy + 10 and cy − 4).
        const std::vector<juce::Point<float>> expected { { 41 + dx, 30 + dy }, { 49 + dx, 16 + dy }, { 49 + dx, 30 + dy },
                                                          { 57 + dx, 16 + dy }, { 57 + dx, 30 + dy } };
        EXPECT_EQ (pathPoints (op.path), expected);

        for (const auto& p : pathPoints (op.path))
        {
            minX = juce::jmin (minX, p.x); maxX = juce::jmax (maxX, p.x);
            minY = juce::jmin (minY, p.y); maxY = juce::jmax (maxY, p.y);
        }
    }

    // Spans x cx - 18 .. cx + 7 and y cy - 12.1 .. cy + 10.
    EXPECT_FLOAT_EQ (minX, 32.0f);
    EXPECT_FLOAT_EQ (maxX, 57.0f);
    // minX is 41 − 9 = 32 and minY is 16 − 8.1 = 7.9. EXPECT_NEAR is used because 0.9 × −9 is not
    // exact in float.
    EXPECT_NEAR (minY, 7.9f, 1e-5f);
    EXPECT_FLOAT_EQ (maxY, 30.0f);
}

TEST (WidgetIcons, KeyboardIconCentresItsFrame)
{
    const auto ops = recordPainter (drawKeyboardIcon, { 0.5f, 0.5f, 39.0f, 35.0f }, Palette::text);   // k = (11, 11, 18, 14)

    const auto frames = ofKind (ops, Operation::Kind::drawRoundedRect);
    ASSERT_EQ (frames.size(), 1u);
    // The frame is k inset by half its 1.4 stroke: 11 + 0.7 = 11.7, with width 18 − 1.4 = 16.6 and
    // height 14 − 1.4 = 12.6.
    EXPECT_NEAR (frames[0].area.getX(), 11.7f, 1e-5f);
    EXPECT_NEAR (frames[0].area.getY(), 11.7f, 1e-5f);
    EXPECT_NEAR (frames[0].area.getWidth(), 16.6f, 1e-5f);
    EXPECT_NEAR (frames[0].area.getHeight(), 12.6f, 1e-5f);
    EXPECT_FLOAT_EQ (frames[0].corner, 2.0f);
    EXPECT_FLOAT_EQ (frames[0].thickness, 1.4f);
    EXPECT_EQ (frames[0].fill.colour, Palette::text);

    const auto keys = ofKind (ops, Operation::Kind::fillRect);
    ASSERT_EQ (keys.size(), 3u);
    // Three 3×6 keys are placed at a 4.5 px step, starting at x 15 and top y 12.
    EXPECT_EQ (keys[0].area, juce::Rectangle<float> (15.0f, 12.0f, 3.0f, 6.0f));
    EXPECT_EQ (keys[1].area, juce::Rectangle<float> (19.5f, 12.0f, 3.0f, 6.0f));
    EXPECT_EQ (keys[2].area, juce::Rectangle<float> (24.0f, 12.0f, 3.0f, 6.0f));

    const auto separators = ofKind (ops, Operation::Kind::line);
    ASSERT_EQ (separators.size(), 3u);
    // Each separator runs down the centre of a key (15 + 1.5 = 16.5), from the key's bottom at y
    // 18 to the frame's inner bottom at 11.7 + 12.6 = 24.3.
    const float xs[] = { 16.5f, 21.0f, 25.5f };
    for (int i = 0; i < 3; ++i)
    {
        const auto& l = separators[(size_t) i].line;
        EXPECT_FLOAT_EQ (l.getStartX(), xs[i]);
        EXPECT_FLOAT_EQ (l.getEndX(), xs[i]);
        EXPECT_FLOAT_EQ (l.getStartY(), 18.0f);
        EXPECT_NEAR (l.getEndY(), 24.3f, 1e-5f);
        EXPECT_FLOAT_EQ (separators[(size_t) i].thickness, 1.2f);
    }

    // Seven operations in all: one frame, three keys and three separators.
    EXPECT_EQ (ops.size(), 7u);
}

TEST (WidgetIcons, PaintersSetTheirOwnColour)
{
    for (auto* painter : { &drawSawIcon, &drawSuperSawIcon, &drawSquareIcon, &drawKeyboardIcon })
    {
        // The context is preset to red. A painter that drew with the inherited colour instead of
        // the green it is given would leave red pixels.
        const auto image = testutil::render (60, 40, [&] (juce::Graphics& g)
        {
            g.setColour (juce::Colours::red);
            painter (g, { 0.0f, 0.0f, 60.0f, 40.0f }, juce::Colour (0xff00ff00u));
        });

        int red = 0, green = 0;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 60; ++x)
            {
                const auto p = image.getPixelAt (x, y);
                // Only pixels with some coverage are counted.
                if (p.getAlpha() > 0) { red += p.getRed() > 0; green += p.getGreen() > 0; }
            }
        EXPECT_EQ (red, 0);
        // More than 20 green pixels shows the painter actually drew something.
        EXPECT_GT (green, 20);
    }
}

//==============================================================================
TEST (WidgetToggles, GalleryPillToggles)
{
    // SOLO compact off and on, UNISON off, hovered and on.
    juce::Image image (juce::Image::ARGB, 380, 42, true);
    {
        juce::Graphics g (image);
        // The toggles are drawn over the panel gradient, as in the golden image.
        g.setGradientFill (juce::ColourGradient (Palette::panelTop, 0.0f, 0.0f, Palette::panelBottom, 0.0f, 42.0f, false));
        g.fillAll();

        struct Placed { const char* name; bool compact, on, hover; int x, y, w, h; };
        // Each entry places one toggle at (x, y) with its size, state and hover flag.
        const Placed placed[] = { { "SOLO", true, false, false, 6, 10, 66, 22 },
                                  { "SOLO", true, true, false, 78, 10, 66, 22 },
                                  { "UNISON", false, false, false, 150, 6, 112, 30 },
                                  { "UNISON", false, true, false, 268, 6, 112, 30 } };
        for (const auto& p : placed)
        {
            PillToggle toggle (p.name, p.compact);
            toggle.setSize (p.w, p.h);
            toggle.setToggleState (p.on, juce::dontSendNotification);
            // Restores the origin after each toggle, so setOrigin offsets do not accumulate.
            juce::Graphics::ScopedSaveState state (g);
            g.setOrigin (p.x, p.y);
            struct Access : juce::Button { using juce::Button::paintButton; };
            (toggle.*(&Access::paintButton)) (g, p.hover, false);
        }
    }
    // Compares the result with the stored golden image of that name.
    testutil::checkAgainstGolden (image, "lumtaro_widget_pill_toggles");
}

TEST (WidgetToggles, GalleryKeyboardToggleAndIcons)
{
    juce::Image image (juce::Image::ARGB, 300, 48, true);
    {
        juce::Graphics g (image);
        g.setGradientFill (juce::ColourGradient (Palette::backgroundTop, 0.0f, 0.0f, Palette::backgroundBottom, 0.0f, 48.0f, false));
        g.fillAll();

        for (int i = 0; i < 3; ++i)
        {
            IconToggle toggle ("Keyboard", drawKeyboardIcon);
            toggle.setSize (40, 36);
            // The three keyboard toggles, 46 px apart, show off, hovered (i == 1) and on (i == 2).
            toggle.setToggleState (i == 2, juce::dontSendNotification);
            juce::Graphics::ScopedSaveState state (g);
            g.setOrigin (6 + 46 * i, 6);
            struct Access : juce::Button { using juce::Button::paintButton; };
            (toggle.*(&Access::paintButton)) (g, i == 1, false);
        }

        // The bare icon painters follow at 52 px steps in 48×36 boxes, each in a different colour.
        drawSawIcon (g, { 144.0f, 6.0f, 48.0f, 36.0f }, juce::Colours::white);
        drawSuperSawIcon (g, { 196.0f, 6.0f, 48.0f, 36.0f }, Palette::text);
        drawSquareIcon (g, { 248.0f, 6.0f, 48.0f, 36.0f }, Palette::labelText);
    }
    testutil::checkAgainstGolden (image, "lumtaro_widget_icon_toggle_and_icons");
}
