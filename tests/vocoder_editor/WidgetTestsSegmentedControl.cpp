/*
 * Tests SegmentedControl, a row of equal segments inside a 2-pixel rim, each showing its text or
 * an icon, with selected and hovered indices. Geometry tests call getSegmentAt at points just
 * either side of each boundary. Paint tests record the control's draw calls and use icon painters
 * that log the box and colour they receive, so the layering and colour rules can be checked
 * without pixels. Interaction tests drive mouseMove, mouseDown and mouseExit and watch selected,
 * hovered, the onChange callback and the repaint count. Two gallery tests compare the carrier and
 * band selectors with golden images.
 */
#include "engine/vocoder/LumtaroProcessor.h"
#include "tests/common/UiTestSupport.h"
#include "ui/kit/Palette.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "ui/vocoder/IconPainters.h"
#include "ui/vocoder/SegmentedControl.h"

using testutil::Operation;

namespace
{
    // The widget painted on the editor's background gradient, at its own size plus a margin.
    juce::Image onBackground (juce::Component& component, int margin = 6)
    {
        // The image is the control's size plus the margin on each side, with the control drawn at
        // (margin, margin).
        return testutil::onGradient (component, component.getWidth() + 2 * margin, component.getHeight() + 2 * margin,
                                     { margin, margin }, Palette::backgroundTop, Palette::backgroundBottom);
    }

    // An icon painter that draws nothing and remembers how it was called.
    struct IconCall { juce::Rectangle<float> box; juce::Colour colour; };

    // The painter holds the vector by reference, so the vector must outlive every paint of the
    // control that uses it.
    IconPainter recordingIcon (std::vector<IconCall>& calls)
    {
        return [&calls] (juce::Graphics&, juce::Rectangle<float> box, juce::Colour colour) { calls.push_back ({ box, colour }); };
    }

    std::vector<SegmentedControl::Item> carrierItems()
    {
        // Carrier items carry icon painters; the test that shows an icon in place of the text
        // applies to them.
        return { { "Saw", drawSawIcon }, { "Super Saw", drawSuperSawIcon }, { "Square", drawSquareIcon } };
    }

    std::vector<SegmentedControl::Item> bandItems()
    {
        // Band items have empty painters, so their text is drawn as glyphs.
        return { { "4", {} }, { "8", {} }, { "12", {} }, { "16", {} }, { "20", {} }, { "32", {} } };
    }

    // Each coordinate is compared within 0.01, because segment widths such as 260 / 3 are not
    // exact in float.
    void expectRect (juce::Rectangle<float> actual, float x, float y, float w, float h)
    {
        EXPECT_NEAR (actual.getX(), x, 0.01f);
        EXPECT_NEAR (actual.getY(), y, 0.01f);
        EXPECT_NEAR (actual.getWidth(), w, 0.01f);
        EXPECT_NEAR (actual.getHeight(), h, 0.01f);
    }
}

TEST (WidgetSegmentedControl, ConstructionTakesTheItemsAndStartsAtTheFirstSegment)
{
    SegmentedControl control (carrierItems(), false);

    ASSERT_EQ (control.items.size(), 3u);
    EXPECT_EQ (control.items[1].text, "Super Saw");
    EXPECT_TRUE ((bool) control.items[1].icon);
    EXPECT_FALSE (control.compact);
    EXPECT_EQ (control.selected, 0);
    EXPECT_EQ (control.hovered, -1);
    EXPECT_FALSE ((bool) control.onChange);
    EXPECT_TRUE (control.getMouseCursor() == juce::MouseCursor (juce::MouseCursor::PointingHandCursor));

    SegmentedControl bands (bandItems(), true);
    EXPECT_TRUE (bands.compact);
    EXPECT_FALSE ((bool) bands.items[0].icon);
}

TEST (WidgetSegmentedControl, CarrierSelectorSegmentsFillTheWellInsideATwoPixelRim)
{
    SegmentedControl control (carrierItems(), false);
    control.setSize (264, 38);

    // sw = 260 / 3 = 86.67; segments start at 2, 88.67 and 175.33 and are 34 high.
    EXPECT_EQ (control.getSegmentAt ({ 2.0f, 2.0f }), 0);
    // 88.6 and 88.7 fall either side of 2 + 86.67 = 88.67, so segment 0 ends where segment 1
    // starts.
    EXPECT_EQ (control.getSegmentAt ({ 88.6f, 20.0f }), 0);
    EXPECT_EQ (control.getSegmentAt ({ 88.7f, 20.0f }), 1);
    EXPECT_EQ (control.getSegmentAt ({ 175.3f, 20.0f }), 1);
    EXPECT_EQ (control.getSegmentAt ({ 175.4f, 20.0f }), 2);
    // (261.9, 35.9) is just inside the last segment, which ends at 2 + 260 = 262 and at 2 + 34 =
    // 36.
    EXPECT_EQ (control.getSegmentAt ({ 261.9f, 35.9f }), 2);

    // The rim and the right and bottom edges hit nothing.
    EXPECT_EQ (control.getSegmentAt ({ 1.0f, 20.0f }), -1);
    EXPECT_EQ (control.getSegmentAt ({ 20.0f, 37.0f }), -1);
    // y = 36 is the bottom of the segments, and the bottom edge belongs to no segment.
    EXPECT_EQ (control.getSegmentAt ({ 20.0f, 36.0f }), -1);
    EXPECT_EQ (control.getSegmentAt ({ 20.0f, 1.9f }), -1);
    EXPECT_EQ (control.getSegmentAt ({ 262.0f, 20.0f }), -1);
    EXPECT_EQ (control.getSegmentAt ({ -5.0f, -5.0f }), -1);
}

TEST (WidgetSegmentedControl, IconsAreCalledWithTheirSegmentAndContentColour)
{
    std::vector<IconCall> calls;
    // All three items log to one vector, so the order of the entries follows the order of the
    // segments.
    SegmentedControl control ({ { "a", recordingIcon (calls) }, { "b", recordingIcon (calls) }, { "c", recordingIcon (calls) } }, false);
    control.setSize (264, 38);
    control.selected = 0;
    control.hovered = 2;

    testutil::record (control);

    ASSERT_EQ (calls.size(), 3u);
    // Each icon gets its whole segment: the box starts at x = 2 + i * sw and y = 2 and is sw by
    // 34.
    const float sw = 260.0f / 3.0f;
    for (int i = 0; i < 3; ++i)
        expectRect (calls[(size_t) i].box, 2.0f + (float) i * sw, 2.0f, sw, 34.0f);

    // The selected segment's content is opaque white. Hovering changes the content to
    // Palette::text only for a segment that is not selected; every other segment uses labelText.
    EXPECT_EQ (calls[0].colour, juce::Colour (0xffffffffu));
    EXPECT_EQ (calls[1].colour, Palette::labelText);
    EXPECT_EQ (calls[2].colour, Palette::text);
}

TEST (WidgetSegmentedControl, SelectedSegmentIsDrawnInThreeLayersOverTheWell)
{
    std::vector<IconCall> calls;
    SegmentedControl control ({ { "a", recordingIcon (calls) }, { "b", recordingIcon (calls) }, { "c", recordingIcon (calls) } }, false);
    control.setSize (264, 38);
    control.selected = 1;

    const auto ops = testutil::record (control);
    // With icons that draw nothing, the only calls are the well fill, the well outline, and the
    // three layers of the selected segment.
    ASSERT_EQ (ops.size(), 5u);

    EXPECT_EQ (ops[0].kind, Operation::Kind::fillRoundedRect);
    // The well covers the whole control and has a corner of 11.
    expectRect (ops[0].area, 0, 0, 264, 38);
    EXPECT_FLOAT_EQ (ops[0].corner, 11.0f);
    EXPECT_EQ (ops[0].fill.colour, Palette::well);

    EXPECT_EQ (ops[1].kind, Operation::Kind::drawRoundedRect);
    // The outline sits half a pixel inside the well and is one pixel smaller: 0.5, 0.5, 263 x 37
    // for a 264 x 38 control.
    expectRect (ops[1].area, 0.5f, 0.5f, 263, 37);
    EXPECT_FLOAT_EQ (ops[1].corner, 11.0f);
    EXPECT_FLOAT_EQ (ops[1].thickness, 1.0f);
    EXPECT_EQ (ops[1].fill.colour, Palette::outline);

    const float sw = 260.0f / 3.0f, x = 2.0f + sw;

    EXPECT_EQ (ops[2].kind, Operation::Kind::fillRoundedRect);   // glow
    // The glow extends 2 pixels beyond the segment on both sides and covers the full height from 0
    // to 38.
    expectRect (ops[2].area, x - 2.0f, 0.0f, sw + 4.0f, 38.0f);
    EXPECT_FLOAT_EQ (ops[2].corner, 9.0f);
    EXPECT_EQ (ops[2].fill.colour, juce::Colour (0x244fd8ffu));

    EXPECT_EQ (ops[3].kind, Operation::Kind::fillRoundedRect);   // body
    expectRect (ops[3].area, x, 2.0f, sw, 34.0f);
    EXPECT_FLOAT_EQ (ops[3].corner, 9.0f);
    ASSERT_TRUE (ops[3].fill.isGradient());
    const auto& gradient = *ops[3].fill.gradient;
    EXPECT_FALSE (gradient.isRadial);
    EXPECT_EQ (gradient.getColour (0), juce::Colour (0xff16465eu));
    EXPECT_EQ (gradient.getColour (1), juce::Colour (0xff0f3144u));
    // The gradient runs vertically from the segment's top at y = 2 to its bottom at y = 36.
    EXPECT_EQ (gradient.point1, juce::Point<float> (0.0f, 2.0f));
    EXPECT_EQ (gradient.point2, juce::Point<float> (0.0f, 36.0f));

    EXPECT_EQ (ops[4].kind, Operation::Kind::drawRoundedRect);   // border
    // The border is inset by half a pixel: x + 0.5 and sw - 1 wide.
    expectRect (ops[4].area, x + 0.5f, 2.5f, sw - 1.0f, 33.0f);
    EXPECT_FLOAT_EQ (ops[4].corner, 9.0f);
    EXPECT_EQ (ops[4].fill.colour, juce::Colour (0xff2a7c9bu));

    ASSERT_EQ (calls.size(), 3u);
    EXPECT_EQ (calls[1].colour, juce::Colour (0xffffffffu));
}

TEST (WidgetSegmentedControl, EmptyControlPaintsOnlyTheWellAndIgnoresTheMouse)
{
    // With no items there are no segments, so painting stops after the well. Every point misses,
    // hover stays at -1, selected keeps its initial 0, and onChange is never called.
    SegmentedControl control ({}, false);
    control.setSize (100, 30);
    int calls = 0;
    control.onChange = [&] (int) { ++calls; };

    const auto ops = testutil::record (control);
    ASSERT_EQ (ops.size(), 2u);
    EXPECT_EQ (ops[0].kind, Operation::Kind::fillRoundedRect);
    EXPECT_EQ (ops[1].kind, Operation::Kind::drawRoundedRect);

    EXPECT_EQ (control.getSegmentAt ({ 50.0f, 15.0f }), -1);
    control.mouseMove (testutil::mouseEventAt (control, 50.0f, 15.0f));
    EXPECT_EQ (control.hovered, -1);
    control.mouseDown (testutil::mouseEventAt (control, 50.0f, 15.0f));
    EXPECT_EQ (control.selected, 0);
    EXPECT_EQ (calls, 0);
}

TEST (WidgetSegmentedControl, ClickOnTheSelectedSegmentDoesNothing)
{
    SegmentedControl control (carrierItems(), false);
    control.setSize (264, 38);
    int calls = 0;
    control.onChange = [&] (int) { ++calls; };

    testutil::RepaintCounter repaints (control);
    // (40, 20) falls in segment 0, which is already selected, so there is no callback and no
    // repaint.
    control.mouseDown (testutil::mouseEventAt (control, 40.0f, 20.0f));

    EXPECT_EQ (control.selected, 0);
    EXPECT_EQ (calls, 0);
    EXPECT_EQ (repaints.count, 0);
}

TEST (WidgetSegmentedControl, ClickOnAnotherSegmentSelectsItBeforeTheCallback)
{
    SegmentedControl control (carrierItems(), false);
    control.setSize (264, 38);
    control.hovered = 1;

    std::vector<std::pair<int, int>> calls;   // (argument, selected at call time)
    // Each call records the value of selected as seen inside the callback, which proves the
    // selection is assigned before onChange runs.
    control.onChange = [&] (int index) { calls.emplace_back (index, control.selected); };

    testutil::RepaintCounter repaints (control);
    control.mouseDown (testutil::mouseEventAt (control, 200.0f, 20.0f));

    EXPECT_EQ (control.selected, 2);
    ASSERT_EQ (calls.size(), 1u);
    EXPECT_EQ (calls[0], std::make_pair (2, 2));
    // A change of selection gives exactly one repaint.
    EXPECT_EQ (repaints.count, 1);
    EXPECT_EQ (control.hovered, 1);   // a press does not touch the hover

    // A press in the rim selects nothing.
    control.mouseDown (testutil::mouseEventAt (control, 1.0f, 20.0f));
    EXPECT_EQ (control.selected, 2);
    EXPECT_EQ (calls.size(), 1u);
}

TEST (WidgetSegmentedControl, ClickWithoutCallbackStillSelects)
{
    SegmentedControl control (carrierItems(), false);
    control.setSize (264, 38);
    control.mouseDown (testutil::mouseEventAt (control, 100.0f, 20.0f));
    EXPECT_EQ (control.selected, 1);
}

TEST (WidgetSegmentedControl, HoverFollowsTheMouseAndRepaintsOnlyOnChange)
{
    SegmentedControl control (carrierItems(), false);
    control.setSize (264, 38);
    testutil::RepaintCounter repaints (control);

    control.mouseMove (testutil::mouseEventAt (control, 100.0f, 20.0f));
    // Repaints happen only when the hovered index changes. Moving within segment 1 leaves the
    // count at 1, and moving into the rim sets -1 and brings it to 2. The exit does nothing, since
    // hover is already -1. The move onto segment 0 makes 3, and the final exit makes 4.
    EXPECT_EQ (control.hovered, 1);
    EXPECT_EQ (repaints.count, 1);

    control.mouseMove (testutil::mouseEventAt (control, 110.0f, 10.0f));
    EXPECT_EQ (control.hovered, 1);
    EXPECT_EQ (repaints.count, 1);

    control.mouseMove (testutil::mouseEventAt (control, 100.0f, 37.0f));   // into the rim
    EXPECT_EQ (control.hovered, -1);
    EXPECT_EQ (repaints.count, 2);

    control.mouseExit (testutil::mouseEventAt (control, 100.0f, 40.0f));   // already -1
    EXPECT_EQ (control.hovered, -1);
    EXPECT_EQ (repaints.count, 2);

    control.mouseMove (testutil::mouseEventAt (control, 10.0f, 10.0f));
    EXPECT_EQ (control.hovered, 0);
    control.mouseExit (testutil::mouseEventAt (control, -1.0f, 10.0f));
    EXPECT_EQ (control.hovered, -1);
    EXPECT_EQ (repaints.count, 4);
}

TEST (WidgetSegmentedControl, SelectionOutsideTheItemsLightsNoSegment)
{
    std::vector<IconCall> calls;
    SegmentedControl control ({ { "a", recordingIcon (calls) }, { "b", recordingIcon (calls) }, { "c", recordingIcon (calls) } }, false);
    control.setSize (264, 38);
    // A selected index past the end lights no segment, so no glow, body or border is drawn and no
    // content is white. The hovered segment still gets Palette::text.
    control.selected = 5;
    control.hovered = 1;

    const auto ops = testutil::record (control);
    EXPECT_EQ (ops.size(), 2u);   // well and outline only
    ASSERT_EQ (calls.size(), 3u);
    EXPECT_EQ (calls[0].colour, Palette::labelText);
    EXPECT_EQ (calls[1].colour, Palette::text);
    EXPECT_EQ (calls[2].colour, Palette::labelText);

    // A click on any segment, even the first, selects it.
    control.mouseDown (testutil::mouseEventAt (control, 10.0f, 10.0f));
    // Segment 0 differs from the stored 5, so the press counts as a change.
    EXPECT_EQ (control.selected, 0);
}

TEST (WidgetSegmentedControl, SelectedAndHoveredSegmentStaysWhite)
{
    std::vector<IconCall> calls;
    SegmentedControl control ({ { "a", recordingIcon (calls) }, { "b", recordingIcon (calls) } }, false);
    control.setSize (100, 30);
    control.selected = 1;
    control.hovered = 1;
    testutil::record (control);
    ASSERT_EQ (calls.size(), 2u);
    EXPECT_EQ (calls[1].colour, juce::Colour (0xffffffffu));
}

TEST (WidgetSegmentedControl, CompactAndFullSizeCornersAndTextHeights)
{
    for (const bool compact : { true, false })
    {
        SCOPED_TRACE (compact ? "compact" : "full size");
        SegmentedControl control (bandItems(), compact);
        // Selected defaults to 0, so both passes draw the three selection layers after the well
        // and the outline, five rounded calls in all.
        control.setSize (184, 24);

        const auto ops = testutil::record (control);

        std::vector<Operation> rounded, glyphs;
        for (const auto& op : ops)
        {
            if (op.kind == Operation::Kind::fillRoundedRect || op.kind == Operation::Kind::drawRoundedRect)
                rounded.push_back (op);
            if (op.kind == Operation::Kind::glyphs)
                glyphs.push_back (op);
        }

        ASSERT_EQ (rounded.size(), 5u);
        // The compact flag lowers every corner by 2, with 9 against 11 for the well and 7 against
        // 9 for the selection, and it sets the text height to 11.5 against 12.
        EXPECT_FLOAT_EQ (rounded[0].corner, compact ? 9.0f : 11.0f);
        EXPECT_FLOAT_EQ (rounded[1].corner, compact ? 9.0f : 11.0f);
        for (size_t i = 2; i < 5; ++i)
            EXPECT_FLOAT_EQ (rounded[i].corner, compact ? 7.0f : 9.0f);

        ASSERT_EQ (glyphs.size(), 6u);
        for (const auto& g : glyphs)
            EXPECT_FLOAT_EQ (g.font.getHeight(), compact ? 11.5f : 12.0f);
        // Glyph run 0 belongs to the selected segment and is white; the next run uses labelText.
        EXPECT_EQ (glyphs[0].fill.colour, juce::Colour (0xffffffffu));
        EXPECT_EQ (glyphs[1].fill.colour, Palette::labelText);
    }
}

TEST (WidgetSegmentedControl, ItemWithTextAndIconShowsOnlyTheIcon)
{
    std::vector<IconCall> calls;
    SegmentedControl control ({ { "Saw", recordingIcon (calls) } }, false);
    control.setSize (100, 30);

    const auto ops = testutil::record (control);
    for (const auto& op : ops)
        EXPECT_NE (op.kind, Operation::Kind::glyphs);
    ASSERT_EQ (calls.size(), 1u);
    // A single item fills the 100 x 30 control less the 2-pixel rim on each side, which gives a 96
    // x 26 box.
    expectRect (calls[0].box, 2, 2, 96, 26);
}

TEST (WidgetSegmentedControl, ControlNarrowerThanTheRimHasNoHittableSegments)
{
    SegmentedControl control (carrierItems(), false);
    // At a width of 3, the space left inside the 2-pixel rims is 3 - 4 = -1, so no x from -1 to 4
    // in steps of 0.25 hits a segment.
    control.setSize (3, 38);
    int calls = 0;
    control.onChange = [&] (int) { ++calls; };

    for (float x = -1.0f; x <= 4.0f; x += 0.25f)
        EXPECT_EQ (control.getSegmentAt ({ x, 10.0f }), -1) << x;

    control.selected = 2;
    // A press that hits nothing leaves the selection at 2 and calls nothing.
    control.mouseDown (testutil::mouseEventAt (control, 2.0f, 10.0f));
    EXPECT_EQ (control.selected, 2);
    EXPECT_EQ (calls, 0);

    // Painting a degenerate control still works (segments of width 0).
    testutil::record (control);
}

TEST (WidgetSegmentedControl, GalleryCarrierSelector)
{
    SegmentedControl control (carrierItems(), false);
    control.setSize (264, 38);
    control.selected = 1;
    control.hovered = 2;
    // The carrier selector is shown full size, with segment 1 selected and segment 2 hovered.
    testutil::checkAgainstGolden (onBackground (control), "lumtaro_widget_segmented_carrier");
}

TEST (WidgetSegmentedControl, GalleryBandSelector)
{
    SegmentedControl control (bandItems(), true);
    control.setSize (184, 24);
    control.selected = 3;
    control.hovered = 0;
    // The band selector is shown compact, with segment 3 selected and segment 0 hovered.
    testutil::checkAgainstGolden (onBackground (control), "lumtaro_widget_segmented_bands");
}
