/*
 * Checks the vocal-chain build of HuxLookAndFeel by drawing into testutil::RecordingContext, which
 * records each drawing operation with its fill, area, path, corner, thickness, font and glyphs.
 * Each test filters those records by Op::Kind and checks them in the order they were drawn. Slider
 * tests go through SliderDrawing, which draws once in its constructor and then exposes both the
 * pixels and the record. The slider's "compact" property chooses between the bar form and the
 * track-and-thumb form, and also sets the thumb radius that JUCE's own layout uses. Combo-box
 * tests cover the constructor's colours, the drawComboBox output, the label placement and the
 * outline colour while the popup is open.
 */
#include "ui/kit/HuxLookAndFeel.h"

#include "tests/common/UiTestSupport.h"

#include <gtest/gtest.h>

// The vocal-chain build of the look-and-feel: linear sliders in their compact
// and full forms, and combo boxes. Drawing calls are recorded as the context
// receives them, so colours and geometry are checked the way they were asked for.

namespace
{
    using Op = testutil::Operation;
    using Recorder = testutil::RecordingContext;
    using testutil::mouseEventAt;

    // One drawLinearSlider call as JUCE's Slider::paint would make it.
    struct SliderDrawing
    {
        // The target is 20 px larger than the slider's far edges in both directions, so strokes
        // drawn on the boundary stay inside the image.
        juce::Image target;
        Recorder context;

        // Draws as soon as it is constructed. pos is the slider position in the same pixel space
        // as x. The two zeros fill JUCE's minSliderPos and maxSliderPos arguments, which only two-
        // and three-value styles would need.
        SliderDrawing (juce::Slider& slider, int x, int y, int w, int h, float pos,
                       juce::Slider::SliderStyle style = juce::Slider::LinearHorizontal)
            : target (juce::Image::ARGB, x + w + 20, y + h + 20, true), context (target)
        {
            // Each drawing gets a fresh look-and-feel. Because the Graphics is declared after it,
            // the Graphics is destroyed first, before the look-and-feel it used.
            HuxLookAndFeel lookAndFeel;
            juce::Graphics g (context);
            lookAndFeel.drawLinearSlider (g, x, y, w, h, pos, 0.0f, 0.0f, style, slider);
        }
    };

    // The range 0 to 100 and the value 42, set without notification, fix the text that the compact
    // bar prints; the property then switches on the compact form.
    juce::Slider& compactSlider (juce::Slider& slider)
    {
        slider.setRange (0.0, 100.0);
        slider.setValue (42.0, juce::dontSendNotification);
        slider.getProperties().set ("compact", true);
        return slider;
    }

    // Compares x, y, width and height separately within 1e-4 and prints both rectangles on any
    // mismatch.
    void expectRect (juce::Rectangle<float> actual, juce::Rectangle<float> expected)
    {
        EXPECT_NEAR (actual.getX(), expected.getX(), 1.0e-4f) << actual.toString() << " vs " << expected.toString();
        EXPECT_NEAR (actual.getY(), expected.getY(), 1.0e-4f) << actual.toString() << " vs " << expected.toString();
        EXPECT_NEAR (actual.getWidth(), expected.getWidth(), 1.0e-4f) << actual.toString() << " vs " << expected.toString();
        EXPECT_NEAR (actual.getHeight(), expected.getHeight(), 1.0e-4f) << actual.toString() << " vs " << expected.toString();
    }
}

// Fails the build if these tests are compiled without the vocal-chain look selected.
static_assert (TALVANO_VOCAL_CHAIN_LOOK == 1, "the vocal-chain tests must see the vocal-chain look");

//==============================================================================
TEST (VocalChainLook, ConstructorSetsComboAndMenuColours)
{
    HuxLookAndFeel lookAndFeel;

    const std::pair<int, juce::Colour> expected[] = {
        { juce::ComboBox::backgroundColourId,              Palette::panelBottom },
        { juce::ComboBox::textColourId,                    Palette::text },
        { juce::PopupMenu::backgroundColourId,             Palette::panelTop },
        { juce::PopupMenu::textColourId,                   Palette::text },
        { juce::PopupMenu::highlightedBackgroundColourId,  Palette::toggleOnBorder },
    };

    // On failure, prints the colour id in hex to show which entry differed.
    for (const auto& [id, colour] : expected)
        EXPECT_EQ (lookAndFeel.findColour (id), colour) << juce::String::toHexString (id);
}

TEST (VocalChainLook, CompactPropertyDecidesTheThumbRadius)
{
    HuxLookAndFeel lookAndFeel;

    // Each case gives the property value, whether it is set at all, the expected isCompactSlider
    // result and the expected radius. A nonzero int counts as compact, while absent, false and 0
    // do not; compact gives radius 0, otherwise 11.
    struct Case { const char* name; juce::var value; bool set; bool compact; int radius; };
    const Case cases[] = {
        { "absent",     {},    false, false, 11 },
        { "false",      false, true,  false, 11 },
        { "true",       true,  true,  true,  0 },
        { "int 1",      1,     true,  true,  0 },
        { "int 0",      0,     true,  false, 11 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        juce::Slider slider;
        if (c.set)
            slider.getProperties().set ("compact", c.value);

        EXPECT_EQ (isCompactSlider (slider), c.compact);
        EXPECT_EQ (lookAndFeel.getSliderThumbRadius (slider), c.radius);
    }
}

TEST (VocalChainLook, ThumbRadiusInsetsTheSliderTrackInJuceLayout)
{
    HuxLookAndFeel lookAndFeel;

    for (const bool compact : { false, true })
    {
        // With no text box the whole 176 px width belongs to the track, so the inset comes only
        // from the thumb radius.
        juce::Slider slider (juce::Slider::LinearHorizontal, juce::Slider::NoTextBox);
        slider.getProperties().set ("compact", compact);
        slider.setLookAndFeel (&lookAndFeel);
        slider.setRange (0.0, 1.0);
        slider.setBounds (0, 0, 176, 24);

        slider.setValue (0.0, juce::dontSendNotification);
        // JUCE insets the track by the thumb radius. With radius 11, value 0 maps to 11 and value
        // 1 to 176 - 11 = 165; with compact radius 0 the values map to 0 and 176.
        EXPECT_NEAR (slider.getPositionOfValue (0.0), compact ? 0.0 : 11.0, 0.5);
        EXPECT_NEAR (slider.getPositionOfValue (1.0), compact ? 176.0 : 165.0, 0.5);
        // Detaches the look-and-feel before the slider goes out of scope at the end of each
        // iteration.
        slider.setLookAndFeel (nullptr);
    }
}

//==============================================================================
TEST (VocalChainLook, CompactBarFillsTrackUpToTheValueAndShowsItsText)
{
    juce::Slider slider;
    compactSlider (slider);
    SliderDrawing drawing (slider, 10, 5, 140, 26, 80.0f);

    const auto fills = drawing.context.ofKind (Op::Kind::fillPath);
    ASSERT_EQ (fills.size(), 2u);

    // Track over the area reduced by 0.5, in the well colour.
    EXPECT_EQ (fills[0].fill.colour, Palette::well);
    // The track is the slider box shrunk by 0.5 on every side: (10, 5, 140, 26) becomes (10.5,
    // 5.5, 139, 25).
    expectRect (fills[0].area, { 10.5f, 5.5f, 139.0f, 25.0f });

    // Value fill up to the slider position, vertical gradient between the two teals.
    ASSERT_TRUE (fills[1].fill.isGradient());
    const auto& gradient = *fills[1].fill.gradient;
    EXPECT_FALSE (gradient.isRadial);
    EXPECT_EQ (gradient.getColour (0), juce::Colour (0xff16465eu));
    EXPECT_EQ (gradient.getColour (1), juce::Colour (0xff0f3144u));
    EXPECT_FLOAT_EQ (gradient.point1.y, 5.5f);
    EXPECT_FLOAT_EQ (gradient.point2.y, 30.5f);
    EXPECT_FLOAT_EQ (gradient.point1.x, gradient.point2.x);
    // The fill runs from the track's left edge at 10.5 up to position 80, so its width is 69.5.
    expectRect (fills[1].area, { 10.5f, 5.5f, 69.5f, 25.0f });

    const auto outlines = drawing.context.ofKind (Op::Kind::drawRoundedRect);
    ASSERT_EQ (outlines.size(), 1u);
    EXPECT_EQ (outlines[0].fill.colour, Palette::outline);
    EXPECT_FLOAT_EQ (outlines[0].thickness, 1.0f);
    EXPECT_FLOAT_EQ (outlines[0].corner, 8.0f);
    expectRect (outlines[0].area, { 10.5f, 5.5f, 139.0f, 25.0f });

    // Both shapes have 8-px corners.
    juce::Path track, value;
    // Builds the expected paths with 8 px corners, so that path equality checks the corner size of
    // both shapes and not just their bounds.
    track.addRoundedRectangle (juce::Rectangle<float> (10.5f, 5.5f, 139.0f, 25.0f), 8.0f);
    value.addRoundedRectangle (juce::Rectangle<float> (10.5f, 5.5f, 69.5f, 25.0f), 8.0f);
    EXPECT_TRUE (fills[0].path == track);
    EXPECT_TRUE (fills[1].path == value);

    const auto text = drawing.context.ofKind (Op::Kind::glyphs);
    ASSERT_EQ (text.size(), 1u);
    EXPECT_EQ (text[0].fill.colour, Palette::valueText);
    EXPECT_EQ (text[0].font.getTypefaceName(), juce::Font::getDefaultMonospacedFontName());
    EXPECT_FLOAT_EQ (text[0].font.getHeight(), 11.0f);
    EXPECT_FALSE (text[0].font.isBold());
    // Expects one glyph for each character of the slider's text for 42.
    EXPECT_FLOAT_EQ ((float) text[0].glyphs.size(), (float) slider.getTextFromValue (42.0).length());

    // Centred in the bar.
    juce::GlyphArrangement centred;
    // Rebuilds the expected layout by placing the text on one line curtailed to 139 px and
    // centring it in the bar. The first glyph's left edge and baseline must then match within
    // 0.01.
    centred.addCurtailedLineOfText (text[0].font, slider.getTextFromValue (42.0), 0.0f, 0.0f, 139.0f, true);
    centred.justifyGlyphs (0, centred.getNumGlyphs(), 10.5f, 5.5f, 139.0f, 25.0f, juce::Justification::centred);
    EXPECT_NEAR (text[0].positions.front().x, centred.getGlyph (0).getLeft(), 0.01f);
    EXPECT_NEAR (text[0].positions.front().y, centred.getGlyph (0).getBaselineY(), 0.01f);

    // No thumb in the compact form.
    EXPECT_TRUE (drawing.context.ofKind (Op::Kind::fillEllipse).empty());
}

TEST (VocalChainLook, CompactBarKeepsAnEightPixelCapAtItsMinimum)
{
    // All three positions are at or left of 18.5, so each one gets the minimum fill from 10.5 to
    // 18.5, which is eight pixels wide.
    for (const float pos : { 0.0f, 10.5f, 18.0f })
    {
        SCOPED_TRACE (pos);
        juce::Slider slider;
        compactSlider (slider);
        SliderDrawing drawing (slider, 10, 5, 140, 26, pos);

        const auto fills = drawing.context.ofKind (Op::Kind::fillPath);
        ASSERT_EQ (fills.size(), 2u);
        EXPECT_FLOAT_EQ (fills[1].area.getX(), 10.5f);
        EXPECT_FLOAT_EQ (fills[1].area.getRight(), 18.5f);
    }

    // And the pixels agree: the cap is teal right next to the left edge.
    juce::Slider slider;
    compactSlider (slider);
    SliderDrawing drawing (slider, 0, 0, 140, 26, 0.0f);
    // With the slider at the origin the cap spans x 0.5 to 8.5, so (5, 13) lies inside the teal
    // cap and (40, 13) lies on bare track, which must match the well colour exactly.
    const auto inCap = drawing.target.getPixelAt (5, 13);
    const auto pastCap = drawing.target.getPixelAt (40, 13);
    EXPECT_GT (inCap.getGreen(), 40);
    EXPECT_EQ (pastCap, Palette::well);
}

//==============================================================================
TEST (VocalChainLook, FullSliderDrawsTrackFillAndThumb)
{
    juce::Slider slider;
    SliderDrawing drawing (slider, 11, 0, 154, 24, 100.0f);
    // cy is the vertical centre of the 24 px area at y 0, and s is the slider position used for
    // the fill end and the thumb centre.
    const float cy = 12.0f, s = 100.0f;

    const auto rounded = drawing.context.ofKind (Op::Kind::fillRoundedRect);
    ASSERT_EQ (rounded.size(), 3u);   // track, glow, fill
    EXPECT_EQ (rounded[0].fill.colour, Palette::well);
    // The track is inset 3 px from the slider's x range of 11 to 165, giving 14 to 162, and it is
    // 12 px tall around cy.
    expectRect (rounded[0].area, { 14.0f, cy - 6.0f, 148.0f, 12.0f });
    EXPECT_FLOAT_EQ (rounded[0].corner, 6.0f);
    EXPECT_FLOAT_EQ (rounded[1].corner, 7.0f);
    EXPECT_FLOAT_EQ (rounded[2].corner, 4.0f);

    EXPECT_EQ (rounded[1].fill.colour, Palette::accentViolet.withAlpha ((juce::uint8) 0x1a));
    // The glow is the fill grown by 3 px on every side: the fill spans 16 to s, so the glow spans
    // 13 to s + 3, a width of s - 16 + 6 = 90.
    expectRect (rounded[1].area, { 13.0f, cy - 7.0f, s - 16.0f + 6.0f, 14.0f });

    ASSERT_TRUE (rounded[2].fill.isGradient());
    const auto& gradient = *rounded[2].fill.gradient;
    EXPECT_EQ (gradient.getColour (0), Palette::accentViolet);
    EXPECT_EQ (gradient.getColour (1), Palette::accent);
    EXPECT_FLOAT_EQ (gradient.point1.x, 14.0f);
    EXPECT_FLOAT_EQ (gradient.point2.x, 162.0f);
    // The fill starts at 16 and ends at the position, giving a width of 84, while its gradient
    // spans the full track from 14 to 162.
    expectRect (rounded[2].area, { 16.0f, cy - 4.0f, s - 16.0f, 8.0f });

    const auto outline = drawing.context.ofKind (Op::Kind::drawRoundedRect);
    ASSERT_EQ (outline.size(), 1u);
    EXPECT_EQ (outline[0].fill.colour, Palette::outline);
    // The outline is the track shrunk by 0.5, so x 14.5 and width 147.
    expectRect (outline[0].area, { 14.5f, cy - 5.5f, 147.0f, 11.0f });
    EXPECT_FLOAT_EQ (outline[0].corner, 6.0f);
    EXPECT_FLOAT_EQ (outline[0].thickness, 1.0f);

    const auto discs = drawing.context.ofKind (Op::Kind::fillEllipse);
    ASSERT_EQ (discs.size(), 3u);   // shadow, body, highlight
    EXPECT_EQ (discs[0].fill.colour, juce::Colour (0xb2050810u));
    // The shadow has the thumb's 18 px size but sits 1.5 px lower than the body.
    expectRect (discs[0].area, { s - 9.0f, cy - 7.5f, 18.0f, 18.0f });
    ASSERT_TRUE (discs[1].fill.isGradient());
    EXPECT_TRUE (discs[1].fill.gradient->isRadial);
    EXPECT_EQ (discs[1].fill.gradient->getColour (0), juce::Colour (0xff37425fu));
    EXPECT_EQ (discs[1].fill.gradient->getColour (1), juce::Colour (0xff0b0f1bu));
    // The radial gradient's centre is offset (-2.7, -4.5) from the thumb centre, and its outer
    // point is at (+5.4, +9).
    EXPECT_NEAR (discs[1].fill.gradient->point1.x, s - 2.7f, 1.0e-4f);
    EXPECT_NEAR (discs[1].fill.gradient->point1.y, cy - 4.5f, 1.0e-4f);
    EXPECT_NEAR (discs[1].fill.gradient->point2.x, s + 5.4f, 1.0e-4f);
    EXPECT_NEAR (discs[1].fill.gradient->point2.y, cy + 9.0f, 1.0e-4f);
    expectRect (discs[1].area, { s - 9.0f, cy - 9.0f, 18.0f, 18.0f });
    EXPECT_EQ (discs[2].fill.colour, juce::Colour (0xffeaf8ffu));
    // The highlight is a 4.4 px disc centred on the thumb.
    expectRect (discs[2].area, { s - 2.2f, cy - 2.2f, 4.4f, 4.4f });

    const auto rim = drawing.context.ofKind (Op::Kind::drawEllipse);
    ASSERT_EQ (rim.size(), 1u);
    EXPECT_FLOAT_EQ (rim[0].thickness, 1.6f);
    ASSERT_TRUE (rim[0].fill.isGradient());
    EXPECT_EQ (rim[0].fill.gradient->getColour (0), juce::Colour (0xff5b6a90u));
    EXPECT_EQ (rim[0].fill.gradient->getColour (1), juce::Colour (0xff0a0e19u));
    // The rim uses a linear gradient running from the thumb box's top-left corner to its
    // bottom-right corner.
    EXPECT_EQ (rim[0].fill.gradient->point1, juce::Point<float> (s - 9.0f, cy - 9.0f));
    EXPECT_EQ (rim[0].fill.gradient->point2, juce::Point<float> (s + 9.0f, cy + 9.0f));
    EXPECT_FALSE (rim[0].fill.gradient->isRadial);
    expectRect (rim[0].area, { s - 9.0f, cy - 9.0f, 18.0f, 18.0f });

    // The value text belongs to HBar's label row, not to the slider.
    EXPECT_TRUE (drawing.context.ofKind (Op::Kind::glyphs).empty());
}

TEST (VocalChainLook, FullSliderAtItsMinimumKeepsASixPixelFill)
{
    juce::Slider slider;
    SliderDrawing drawing (slider, 11, 0, 154, 24, 11.0f);

    const auto rounded = drawing.context.ofKind (Op::Kind::fillRoundedRect);
    ASSERT_EQ (rounded.size(), 3u);
    // Position 11 lies left of the fill start at 16, yet the fill keeps a 6 px width from 16 to
    // 22; grown by 3 px per side, the glow spans 13 to 25, a width of 12.
    expectRect (rounded[2].area, { 16.0f, 8.0f, 6.0f, 8.0f });
    expectRect (rounded[1].area, { 13.0f, 5.0f, 12.0f, 14.0f });
}

TEST (VocalChainLook, DisabledFullSliderShowsTrackAndThumbOnly)
{
    juce::Component parent;
    juce::Slider slider;
    parent.addChildComponent (slider);

    for (const bool disableParent : { false, true })
    {
        SCOPED_TRACE (disableParent);
        // The first pass disables only the slider and the second disables only the parent. In both
        // cases the slider counts as disabled, so glow and fill are dropped while the track,
        // outline and thumb remain.
        parent.setEnabled (! disableParent);
        slider.setEnabled (disableParent);

        SliderDrawing drawing (slider, 11, 0, 154, 24, 120.0f);
        const auto rounded = drawing.context.ofKind (Op::Kind::fillRoundedRect);
        ASSERT_EQ (rounded.size(), 1u);
        EXPECT_EQ (rounded[0].fill.colour, Palette::well);
        EXPECT_EQ (drawing.context.ofKind (Op::Kind::drawRoundedRect).size(), 1u);
        EXPECT_EQ (drawing.context.ofKind (Op::Kind::fillEllipse).size(), 3u);
        EXPECT_EQ (drawing.context.ofKind (Op::Kind::drawEllipse).size(), 1u);
    }
}

TEST (VocalChainLook, OtherSliderStylesDrawNothing)
{
    // Every style other than LinearHorizontal must record no operations at all, whether compact or
    // not.
    for (const auto style : { juce::Slider::LinearVertical, juce::Slider::LinearBar, juce::Slider::LinearBarVertical,
                              juce::Slider::TwoValueHorizontal, juce::Slider::ThreeValueHorizontal, juce::Slider::Rotary })
    {
        SCOPED_TRACE ((int) style);
        for (const bool compact : { false, true })
        {
            juce::Slider slider;
            slider.getProperties().set ("compact", compact);
            SliderDrawing drawing (slider, 0, 0, 140, 26, 50.0f, style);
            EXPECT_TRUE (drawing.context.operations.empty());
        }
    }
}

//==============================================================================
TEST (VocalChainLook, ComboBoxBodyOutlineAndChevron)
{
    HuxLookAndFeel lookAndFeel;
    juce::ComboBox box;
    box.setBounds (0, 0, 140, 26);

    juce::Image target (juce::Image::ARGB, 140, 26, true);
    Recorder context (target);
    {
        juce::Graphics g (context);
        // Calls drawComboBox directly, with the button area covering the whole 140 x 26 box.
        lookAndFeel.drawComboBox (g, 140, 26, false, 0, 0, 140, 26, box);
    }

    const auto body = context.ofKind (Op::Kind::fillRoundedRect);
    ASSERT_EQ (body.size(), 1u);
    // The body is inset 0.5 px with 9 px corners, and its gradient runs vertically from 0.5 to
    // 25.5.
    expectRect (body[0].area, { 0.5f, 0.5f, 139.0f, 25.0f });
    EXPECT_FLOAT_EQ (body[0].corner, 9.0f);
    ASSERT_TRUE (body[0].fill.isGradient());
    EXPECT_EQ (body[0].fill.gradient->getColour (0), juce::Colour (0xff121b2eu));
    EXPECT_EQ (body[0].fill.gradient->getColour (1), juce::Colour (0xff0c1322u));
    EXPECT_FLOAT_EQ (body[0].fill.gradient->point1.y, 0.5f);
    EXPECT_FLOAT_EQ (body[0].fill.gradient->point2.y, 25.5f);

    const auto outline = context.ofKind (Op::Kind::drawRoundedRect);
    ASSERT_EQ (outline.size(), 1u);
    EXPECT_EQ (outline[0].fill.colour, Palette::outline);
    expectRect (outline[0].area, { 0.5f, 0.5f, 139.0f, 25.0f });
    EXPECT_FLOAT_EQ (outline[0].corner, 9.0f);
    EXPECT_FLOAT_EQ (outline[0].thickness, 1.0f);

    const auto chevron = context.ofKind (Op::Kind::strokePath);
    ASSERT_EQ (chevron.size(), 1u);
    EXPECT_EQ (chevron[0].fill.colour, Palette::accent);
    EXPECT_FLOAT_EQ (chevron[0].thickness, 1.6f);

    std::vector<juce::Point<float>> points;
    for (juce::Path::Iterator it (chevron[0].path); it.next();)
        if (it.elementType != juce::Path::Iterator::closePath)
            points.push_back ({ it.x1, it.y1 });

    // The chevron is an open stroke through three points, 8 px wide and 4 px deep and centred at x
    // 126. Close-path elements are skipped because they carry no point.
    const std::vector<juce::Point<float>> expected { { 122.0f, 11.0f }, { 126.0f, 15.0f }, { 130.0f, 11.0f } };
    EXPECT_EQ (points, expected);
}

TEST (VocalChainLook, ComboBoxTextLabelSitsBetweenCornerAndChevron)
{
    HuxLookAndFeel lookAndFeel;
    juce::ComboBox box;
    box.setLookAndFeel (&lookAndFeel);
    box.addItem ("1/8 dotted", 1);
    box.setSelectedId (1, juce::dontSendNotification);
    box.setBounds (0, 0, 140, 26);

    // The ComboBox creates its label as its only child. Bounds of (12, 1, 108, 24) end the label
    // at x 120, leaving the chevron's strip from 120 to 140 clear.
    ASSERT_EQ (box.getNumChildComponents(), 1);
    auto* label = dynamic_cast<juce::Label*> (box.getChildComponent (0));
    ASSERT_NE (label, nullptr);
    EXPECT_EQ (label->getBounds(), juce::Rectangle<int> (12, 1, 108, 24));
    EXPECT_FLOAT_EQ (label->getFont().getHeight(), 11.5f);
    EXPECT_FALSE (label->getFont().isBold());

    const auto font = lookAndFeel.getComboBoxFont (box);
    EXPECT_FLOAT_EQ (font.getHeight(), 11.5f);
    // The combo font must have the same typeface as makeFont gives for 11.5 non-bold.
    EXPECT_EQ (font.getTypefaceName(), makeFont (11.5f, false, 0.0f).getTypefaceName());

    // The label's text takes the look-and-feel's text colour.
    EXPECT_EQ (box.findColour (juce::ComboBox::textColourId), Palette::text);
    box.setLookAndFeel (nullptr);
}

TEST (VocalChainLook, ComboBoxOutlineLightsWhileTheMenuIsOpen)
{
    HuxLookAndFeel lookAndFeel;
    juce::ComboBox box;
    box.setLookAndFeel (&lookAndFeel);
    box.addItem ("Signature", 1);
    box.setBounds (0, 0, 140, 26);

    // Paints the whole box through a recorder and returns the first outline's colour, or a default
    // Colour when no outline was drawn.
    const auto outlineColour = [&]
    {
        juce::Image target (juce::Image::ARGB, 140, 26, true);
        Recorder context (target);
        juce::Graphics g (context);
        box.paintEntireComponent (g, false);
        const auto outlines = context.ofKind (Op::Kind::drawRoundedRect);
        return outlines.empty() ? juce::Colour() : outlines.front().fill.colour;
    };

    EXPECT_EQ (outlineColour(), Palette::outline);

    // A press opens the menu (the menu window itself comes later, from the message loop).
    box.mouseDown (mouseEventAt (box, 70.0f, 13.0f));
    ASSERT_TRUE (box.isPopupActive());
    EXPECT_EQ (outlineColour(), Palette::toggleOnBorder);

    // Hiding the popup clears the active flag, and the outline returns to its normal colour.
    box.hidePopup();
    EXPECT_FALSE (box.isPopupActive());
    EXPECT_EQ (outlineColour(), Palette::outline);
    box.setLookAndFeel (nullptr);
}
