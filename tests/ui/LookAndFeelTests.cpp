/*
 * Checks HuxLookAndFeel's rotary knob by drawing it through a RecordingContext and inspecting the
 * logged strokes, ellipse fills and outlines, with a few pixel renders for colour. KnobDrawing
 * draws once in its constructor and then picks out stroke passes by thickness alone, which is how
 * the arc core, its halos, the track and the pointer are told apart. The slider properties "zero"
 * and "accent" steer the value arc. The parameterised KnobGeometry suite repeats the geometry
 * checks at other sizes and offsets, scaling each expected length by the shorter side over 100.
 */
#include "KitTestSupport.h"

#include <gtest/gtest.h>

using testutil::Operation;

namespace
{
    // Angles run clockwise from twelve o'clock, as the x = sin, y = −cos mapping below shows.
    // 1.25π is lower left and 2.75π is lower right, a sweep of 1.5π whose middle, position 0.5,
    // points straight up.
    constexpr float dialStart = juce::MathConstants<float>::pi * 1.25f;
    constexpr float dialEnd = juce::MathConstants<float>::pi * 2.75f;

    // Draws one knob as JUCE's Slider::paint would, recording every call.
    struct KnobDrawing
    {
        juce::Image target;
        std::unique_ptr<testutil::RecordingContext> context;

        // The target measures x + width by y + height, so an offset knob still lies inside it. A
        // new HuxLookAndFeel is made for each drawing, so nothing carries over between draws.
        KnobDrawing (juce::Slider& slider, float position, int width = 100, int height = 100, int x = 0, int y = 0)
            : target (juce::Image::ARGB, x + width, y + height, true),
              context (std::make_unique<testutil::RecordingContext> (target))
        {
            HuxLookAndFeel lookAndFeel;
            juce::Graphics g (*context);
            lookAndFeel.drawRotarySlider (g, x, y, width, height, position, dialStart, dialEnd, slider);
        }

        std::vector<Operation> strokesOfWidth (float width) const
        {
            std::vector<Operation> result;
            // Matching within 1e-3 absorbs float error in the scaled widths. Any passes that share
            // a width are all returned.
            for (const auto& op : context->ofKind (Operation::Kind::strokePath))
                if (std::abs (op.thickness - width) < 1.0e-3f)
                    result.push_back (op);
            return result;
        }

        // The value arc's solid core (the last of its four glow passes).
        std::vector<Operation> arcCores (float scale = 1.0f) const { return strokesOfWidth (4.6f * scale); }

        Operation pointer (float scale = 1.0f) const
        {
            // Exactly one stroke of width 3 × scale is expected. If none is found, the failure is
            // recorded and an empty Operation is returned so callers never index an empty vector.
            auto strokes = strokesOfWidth (3.0f * scale);
            EXPECT_EQ (strokes.size(), 1u);
            return strokes.empty() ? Operation {} : strokes.front();
        }
    };

    juce::Point<float> pointerStart (const Operation& pointer)
    {
        juce::Path::Iterator it (pointer.path);
        // A path without segments gives the origin.
        return it.next() ? juce::Point<float> (it.x1, it.y1) : juce::Point<float>();
    }

    juce::Point<float> pointerTip (const Operation& pointer)
    {
        juce::Point<float> last;
        // The tip is whatever point the iterator visits last.
        for (juce::Path::Iterator it (pointer.path); it.next();)
            last = { it.x1, it.y1 };
        return last;
    }
}

TEST (HuxLookAndFeel, ConstructorSetsTheComboAndPopupBackgrounds)
{
    HuxLookAndFeel lookAndFeel;
    EXPECT_EQ (lookAndFeel.findColour (juce::ComboBox::backgroundColourId), Palette::panelBottom);
    EXPECT_EQ (lookAndFeel.findColour (juce::PopupMenu::backgroundColourId), Palette::panelTop);
}

TEST (HuxLookAndFeel, SliderWithoutPropertiesUsesTheDefaultAccentFromTheStart)
{
    juce::Slider slider;
    KnobDrawing drawing (slider, 0.5f);

    const auto cores = drawing.arcCores();
    ASSERT_EQ (cores.size(), 1u);
    EXPECT_EQ (cores[0].fill.colour, Palette::accent);

    // From the start angle (lower left) to the top: the arc spans the left half
    // and reaches down to the start dot's height.
    const auto bounds = cores[0].path.getBounds();
    EXPECT_NEAR (bounds.getX(), 50.0f - 41.0f, 0.5f);
    EXPECT_NEAR (bounds.getRight(), 50.0f, 0.5f);
    // On radius 41 about (50, 50), the start angle lies 41·cos(π/4) ≈ 29 below the centre, which
    // gives the bottom of the arc's bounds.
    EXPECT_NEAR (bounds.getBottom(), 50.0f + 41.0f * std::cos (juce::MathConstants<float>::pi * 0.25f), 0.5f);

    // Three halos under the core, widest first.
    EXPECT_EQ (drawing.strokesOfWidth (4.6f * 3.4f).size(), 1u);
    EXPECT_EQ (drawing.strokesOfWidth (4.6f * 2.3f).size(), 1u);
    EXPECT_EQ (drawing.strokesOfWidth (4.6f * 1.5f).size(), 1u);
}

TEST (HuxLookAndFeel, TrackDotsKnobAndPointerFollowTheDesign)
{
    juce::Slider slider;
    KnobDrawing drawing (slider, 0.5f);

    const auto track = drawing.strokesOfWidth (5.0f);
    ASSERT_EQ (track.size(), 1u);
    EXPECT_EQ (track[0].fill.colour, juce::Colour (0xff16203au));

    const auto fills = drawing.context->ofKind (Operation::Kind::fillEllipse);
    ASSERT_EQ (fills.size(), 5u);   // two end dots, shadow, body, cap

    // The dots sit at radius 47.5, outside the track, whose 5-wide stroke at radius 41 ends at
    // 43.5.
    const auto startDot = juce::Point<float> (50.0f + 47.5f * std::sin (dialStart), 50.0f - 47.5f * std::cos (dialStart));
    EXPECT_EQ (fills[0].fill.colour, juce::Colour (0xff4a5878u));
    EXPECT_NEAR (fills[0].area.getCentreX(), startDot.x, 1.0e-3f);
    EXPECT_NEAR (fills[0].area.getCentreY(), startDot.y, 1.0e-3f);
    EXPECT_NEAR (fills[0].area.getWidth(), 3.2f, 1.0e-4f);

    EXPECT_EQ (fills[2].fill.colour, juce::Colour (0xb2050810u));
    // The shadow is the body's 60-wide circle moved 2 down, and the cap is a 44-wide circle on the
    // same centre.
    EXPECT_EQ (fills[2].area, juce::Rectangle<float> (20.0f, 22.0f, 60.0f, 60.0f));
    EXPECT_TRUE (fills[3].fill.isGradient() && fills[3].fill.gradient->isRadial);
    EXPECT_EQ (fills[3].area, juce::Rectangle<float> (20.0f, 20.0f, 60.0f, 60.0f));
    EXPECT_EQ (fills[4].area, juce::Rectangle<float> (28.0f, 28.0f, 44.0f, 44.0f));

    const auto outlines = drawing.context->ofKind (Operation::Kind::drawEllipse);
    ASSERT_EQ (outlines.size(), 2u);
    EXPECT_FLOAT_EQ (outlines[0].thickness, 2.0f);
    EXPECT_FLOAT_EQ (outlines[1].thickness, 1.0f);
    EXPECT_EQ (outlines[1].fill.colour, juce::Colour (0xff0a0e19u));

    EXPECT_EQ (drawing.pointer().fill.colour, juce::Colour (0xffeaf8ffu));
}

TEST (HuxLookAndFeel, NoValueArcAtTheZeroPoint)
{
    juce::Slider slider;
    slider.getProperties().set ("zero", 0.5);

    // A 1.5π sweep turns 0.002 of travel into about 0.0094 rad, inside the 0.01 dead zone, while
    // 0.003 gives about 0.0141 rad, just past it.
    for (const float position : { 0.5f, 0.5f + 0.002f })
    {
        KnobDrawing drawing (slider, position);
        EXPECT_TRUE (drawing.arcCores().empty()) << position;
        EXPECT_EQ (drawing.strokesOfWidth (3.0f).size(), 1u) << "the pointer is still drawn";
    }

    // Just past the 0.01 rad dead zone the arc appears.
    KnobDrawing drawing (slider, 0.5f + 0.003f);
    EXPECT_EQ (drawing.arcCores().size(), 1u);
}

TEST (HuxLookAndFeel, BipolarArcGrowsFromZeroToEitherSide)
{
    juce::Slider slider;
    slider.getProperties().set ("zero", 0.5);

    struct Case { float position; bool leftSide; };

    for (const auto c : { Case { 0.25f, true }, Case { 0.0f, true }, Case { 0.75f, false }, Case { 1.0f, false } })
    {
        SCOPED_TRACE (c.position);
        KnobDrawing drawing (slider, c.position);
        const auto cores = drawing.arcCores();
        ASSERT_EQ (cores.size(), 1u);

        const auto bounds = cores[0].path.getBounds();
        // The arc always touches the top (the zero point) and stays on one side.
        EXPECT_NEAR (bounds.getY(), 50.0f - 41.0f, 0.5f);

        if (c.leftSide)
            EXPECT_LE (bounds.getRight(), 50.0f + 0.5f);
        else
            EXPECT_GE (bounds.getX(), 50.0f - 0.5f);
    }
}

TEST (HuxLookAndFeel, DisabledKnobHasNoArcAndAGreyPointer)
{
    juce::Component parent;
    juce::Slider slider;
    parent.addChildComponent (slider);

    for (const bool disableParent : { false, true })
    {
        SCOPED_TRACE (disableParent);
        // The first pass disables only the slider, the second only its parent. The knob must look
        // disabled either way.
        parent.setEnabled (! disableParent);
        slider.setEnabled (disableParent);

        KnobDrawing drawing (slider, 0.8f);
        EXPECT_TRUE (drawing.arcCores().empty());
        EXPECT_EQ (drawing.pointer().fill.colour, Palette::textDisabled);
        EXPECT_EQ (drawing.strokesOfWidth (5.0f).size(), 1u);
        EXPECT_EQ (drawing.context->ofKind (Operation::Kind::fillEllipse).size(), 5u);

        // The pointer still follows the value.
        const auto tip = pointerTip (drawing.pointer());
        // At 0.8 the angle is 1.25π + 0.8 · 1.5π = 2.45π, the same as for an enabled knob.
        const float angle = dialStart + 0.8f * (dialEnd - dialStart);
        EXPECT_NEAR (tip.x, 50.0f + 25.0f * std::sin (angle), 1.0e-3f);
        EXPECT_NEAR (tip.y, 50.0f - 25.0f * std::cos (angle), 1.0e-3f);
    }
}

TEST (HuxLookAndFeel, NonSquareBoundsCentreTheKnobAndUseTheShorterSide)
{
    juce::Slider slider;
    // In a 200 × 100 box the shorter side is 100, so the scale stays 1 and the knob centres at x
    // 100.
    KnobDrawing drawing (slider, 1.0f, 200, 100);

    const auto track = drawing.strokesOfWidth (5.0f);
    ASSERT_EQ (track.size(), 1u);
    const auto bounds = track[0].path.getBounds();
    EXPECT_NEAR (bounds.getWidth(), 82.0f, 0.5f);
    EXPECT_NEAR (bounds.getCentreX(), 100.0f, 0.5f);
    EXPECT_NEAR (bounds.getY(), 50.0f - 41.0f, 0.5f);

    const auto fills = drawing.context->ofKind (Operation::Kind::fillEllipse);
    ASSERT_EQ (fills.size(), 5u);
    EXPECT_EQ (fills[3].area, juce::Rectangle<float> (70.0f, 20.0f, 60.0f, 60.0f));
}

TEST (HuxLookAndFeel, AccentWithoutHexDigitsMakesTheArcInvisible)
{
    juce::Slider plain, garbled, transparent;
    // "glow" contains no hex digit and is read as fully transparent, the same as "0".
    garbled.getProperties().set ("accent", "glow");
    transparent.getProperties().set ("accent", "0");

    KnobDrawing drawing (garbled, 1.0f);
    const auto cores = drawing.arcCores();
    ASSERT_EQ (cores.size(), 1u);
    EXPECT_EQ (cores[0].fill.colour.getARGB(), 0u);

    const auto paint = [] (juce::Slider& s)
    {
        return testutil::render (100, 100, [&s] (juce::Graphics& g)
        {
            HuxLookAndFeel lookAndFeel;
            lookAndFeel.drawRotarySlider (g, 0, 0, 100, 100, 1.0f, dialStart, dialEnd, s);
        });
    };

    EXPECT_TRUE (testutil::sameImage (paint (garbled), paint (transparent)));
    // A transparent arc must still differ from the default accent's arc.
    EXPECT_FALSE (testutil::sameImage (paint (garbled), paint (plain)));
}

TEST (HuxLookAndFeel, AccentPropertyColoursTheArcPixels)
{
    juce::Slider slider;
    slider.getProperties().set ("accent", Palette::accentViolet.toString());

    // At position 1.0 the arc ends at the lower right, so its full sweep passes 3 o'clock at x 91.
    // The 4.6-wide core spans about 88.7 to 93.3 there, covering pixel 90 completely.
    const auto image = testutil::render (100, 100, [&slider] (juce::Graphics& g)
    {
        HuxLookAndFeel lookAndFeel;
        lookAndFeel.drawRotarySlider (g, 0, 0, 100, 100, 1.0f, dialStart, dialEnd, slider);
    });

    // At 3 o'clock the core of the full arc covers the whole pixel.
    EXPECT_LE (testutil::channelDistance (testutil::pixel (image, 90, 50), Palette::accentViolet), 1);
}

TEST (HuxLookAndFeel, PointerDirectionAtMinimumMiddleAndMaximum)
{
    juce::Slider slider;

    struct Case { float position; float dx, dy; };   // unit direction of the pointer
    const float d = std::sqrt (0.5f);

    // At position 0 the angle 1.25π gives sin = −√0.5 and −cos = +√0.5, so the tip points lower
    // left. At position 1 the angle 2.75π gives (√0.5, √0.5), lower right. The tip sits at radius
    // 25, hence the division.
    for (const auto c : { Case { 0.0f, -d, d }, Case { 0.5f, 0.0f, -1.0f }, Case { 1.0f, d, d } })
    {
        SCOPED_TRACE (c.position);
        KnobDrawing drawing (slider, c.position);
        const auto tip = pointerTip (drawing.pointer());
        EXPECT_NEAR ((tip.x - 50.0f) / 25.0f, c.dx, 1.0e-4f);
        EXPECT_NEAR ((tip.y - 50.0f) / 25.0f, c.dy, 1.0e-4f);
    }
}

TEST (HuxLookAndFeel, ReadsThePropertiesAgainOnEveryPaint)
{
    juce::Slider slider;
    slider.getProperties().set ("accent", juce::Colour (0xffff0000u).toString());
    EXPECT_EQ (KnobDrawing (slider, 1.0f).arcCores().at (0).fill.colour, juce::Colour (0xffff0000u));

    // Each KnobDrawing makes a new look-and-feel, so the second colour can only come from reading
    // the property again.
    slider.getProperties().set ("accent", juce::Colour (0xff00ff00u).toString());
    EXPECT_EQ (KnobDrawing (slider, 1.0f).arcCores().at (0).fill.colour, juce::Colour (0xff00ff00u));
}

//==============================================================================
// The knob's parts measured against the 100-unit design at other sizes and
// offsets, so a missing scale factor or a point taken at the wrong angle or
// radius shows.
namespace
{
    struct KnobCase
    {
        int x, y, width, height;
        float position;
    };

    void expectPoint (juce::Point<float> actual, juce::Point<float> expected, const char* what)
    {
        EXPECT_NEAR (actual.x, expected.x, 1.0e-3f) << what;
        EXPECT_NEAR (actual.y, expected.y, 1.0e-3f) << what;
    }

    // The ASSERTs end this helper, not the test, when the fill is not a two-colour gradient, so
    // the calling test carries on to its later checks.
    void expectGradient (const Operation& op, juce::Colour from, juce::Point<float> fromPoint,
                         juce::Colour to, juce::Point<float> toPoint, bool radial, const char* what)
    {
        SCOPED_TRACE (what);
        ASSERT_TRUE (op.fill.isGradient());
        const auto& gradient = *op.fill.gradient;
        EXPECT_EQ (gradient.isRadial, radial);
        ASSERT_EQ (gradient.getNumColours(), 2);
        EXPECT_EQ (gradient.getColour (0), from);
        EXPECT_EQ (gradient.getColour (1), to);
        expectPoint (gradient.point1, fromPoint, "first point");
        expectPoint (gradient.point2, toPoint, "second point");
    }
}

class KnobGeometry : public ::testing::TestWithParam<KnobCase> {};

TEST_P (KnobGeometry, EndDotsGradientsAndPointerSitWhereTheDesignPutsThem)
{
    const auto& c = GetParam();
    juce::Slider slider;
    KnobDrawing drawing (slider, c.position, c.width, c.height, c.x, c.y);

    // For the 200 × 58 case at (0, 20), s is 0.58 and the centre is (100, 49).
    const float s = (float) juce::jmin (c.width, c.height) / 100.0f;
    const float cx = (float) c.x + (float) c.width * 0.5f, cy = (float) c.y + (float) c.height * 0.5f;
    const auto at = [cx, cy] (float angle, float radius)
    {
        return juce::Point<float> (cx + radius * std::sin (angle), cy - radius * std::cos (angle));
    };

    const auto fills = drawing.context->ofKind (Operation::Kind::fillEllipse);
    ASSERT_EQ (fills.size(), 5u);   // start dot, end dot, shadow, body, cap

    // One dot just outside each end of the track.
    const float dotAngles[] = { dialStart, dialEnd };
    for (int i = 0; i < 2; ++i)
    {
        SCOPED_TRACE (i == 0 ? "start dot" : "end dot");
        EXPECT_EQ (fills[(size_t) i].fill.colour, juce::Colour (0xff4a5878u));
        expectPoint (fills[(size_t) i].area.getCentre(), at (dotAngles[i], 47.5f * s), "centre");
        EXPECT_NEAR (fills[(size_t) i].area.getWidth(), 3.2f * s, 1.0e-4f);
        EXPECT_NEAR (fills[(size_t) i].area.getHeight(), 3.2f * s, 1.0e-4f);
    }

    // The body radius k is the rim's half size, and cap is the cap's radius, both scaled by s.
    const float k = 30.0f * s, cap = 22.0f * s;
    expectGradient (fills[3], juce::Colour (0xff37425fu), { cx - 0.3f * k, cy - 0.5f * k },
                    juce::Colour (0xff0b0f1bu), { cx + 0.6f * k, cy + k }, true, "body");
    expectGradient (fills[4], juce::Colour (0xff202a42u), { cx, cy - cap },
                    juce::Colour (0xff0d1220u), { cx, cy + cap }, false, "cap");

    const auto outlines = drawing.context->ofKind (Operation::Kind::drawEllipse);
    ASSERT_EQ (outlines.size(), 2u);
    expectGradient (outlines[0], juce::Colour (0xff5b6a90u), { cx - k, cy - k },
                    juce::Colour (0xff0a0e19u), { cx + k, cy + k }, false, "rim");
    EXPECT_NEAR (outlines[0].thickness, 2.0f * s, 1.0e-4f);
    EXPECT_EQ (outlines[0].area, juce::Rectangle<float> (cx - k, cy - k, 2.0f * k, 2.0f * k));

    // The pointer is a short stroke between two radii on the value's angle; it
    // neither starts at the centre nor reaches the rim.
    const auto pointer = drawing.pointer (s);
    const float angle = dialStart + c.position * (dialEnd - dialStart);
    expectPoint (pointerStart (pointer), at (angle, 11.0f * s), "pointer start");
    expectPoint (pointerTip (pointer), at (angle, 25.0f * s), "pointer tip");
}

// The cases cover a plain square, a tall offset box, a square that is not 100 wide, and a wide
// offset box, at positions 0.5, 0, 0.8 and 1.
INSTANTIATE_TEST_SUITE_P (HuxLookAndFeel, KnobGeometry, ::testing::Values (
    KnobCase { 0, 0, 100, 100, 0.5f },
    KnobCase { 10, 5, 60, 90, 0.0f },
    KnobCase { 7, 3, 96, 96, 0.8f },
    KnobCase { 0, 20, 200, 58, 1.0f }));
