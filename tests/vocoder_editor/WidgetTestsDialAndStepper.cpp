/*
 * Tests the InlineDial and Stepper widgets against the parameter tree of a freshly built
 * LumtaroProcessor, so every test starts from the parameters' defaults. Construction tests read
 * the slider and stepper state directly. Layout and paint tests capture the draw calls through a
 * recording context and also scan its pixels. Interaction tests call the mouse handlers with
 * synthetic events and check both the widget and its parameter, including the begin, value and end
 * gestures the parameter sends. A final gallery test places both widgets on one canvas with
 * HuxLookAndFeel and compares the render with a golden image.
 */
#include "engine/vocoder/LumtaroProcessor.h"
#include "tests/common/UiTestSupport.h"
#include "ui/kit/Palette.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "ui/kit/HuxLookAndFeel.h"
#include "ui/vocoder/InlineDial.h"
#include "ui/vocoder/Stepper.h"

using testutil::Operation;

namespace
{
    // The widget painted on the editor's background gradient, at its own size plus a margin.
    juce::Image onBackground (juce::Component& component, int margin = 6)
    {
        // The canvas grows by the margin on every side and the component is drawn offset by that
        // margin; a 138 x 52 dial with the default margin of 6 gives a 150 x 64 image. The
        // gradient runs from backgroundTop to backgroundBottom.
        return testutil::onGradient (component, component.getWidth() + 2 * margin, component.getHeight() + 2 * margin,
                                     { margin, margin }, Palette::backgroundTop, Palette::backgroundBottom);
    }

    juce::RangedAudioParameter& parameter (LumtaroProcessor& p, const char* id)
    {
        // The result of getParameter is dereferenced without a check, so the id must exist in the
        // processor's tree.
        return *p.parameters.getParameter (id);
    }
}

//==============================================================================
TEST (WidgetInlineDial, SliderIsSetUpAsTheHeaderKnob)
{
    LumtaroProcessor processor;
    InlineDial dial (processor.parameters, "level", "LEVEL", Palette::accent);

    const auto& s = dial.slider;
    EXPECT_EQ (s.getSliderStyle(), juce::Slider::RotaryVerticalDrag);
    EXPECT_EQ (s.getTextBoxPosition(), juce::Slider::NoTextBox);
    // A start of 1.25 pi and an end of 2.75 pi give a sweep of 1.5 pi (270 degrees); the gap is
    // where the two angles meet.
    EXPECT_FLOAT_EQ (s.getRotaryParameters().startAngleRadians, juce::MathConstants<float>::pi * 1.25f);
    EXPECT_FLOAT_EQ (s.getRotaryParameters().endAngleRadians, juce::MathConstants<float>::pi * 2.75f);
    EXPECT_TRUE (s.getRotaryParameters().stopAtEnd);
    // 160 pixels of vertical drag cover the full range, which the drag test below checks end to
    // end.
    EXPECT_EQ (s.getMouseDragSensitivity(), 160);
    EXPECT_EQ (s.getProperties()["accent"].toString(), "ff4fd8ff");
    // The zero property is the normalised position of 0 dB within the -24..12 range: (0 - (-24)) /
    // 36 = 24/36, about 0.667.
    EXPECT_NEAR ((double) s.getProperties()["zero"], 24.0 / 36.0, 1e-6);
    EXPECT_TRUE (s.isVisible());
    EXPECT_EQ (s.getParentComponent(), &dial);
    EXPECT_EQ (dial.label, "LEVEL");
    ASSERT_NE (dial.attachment, nullptr);
    EXPECT_DOUBLE_EQ (s.getMinimum(), -24.0);
    EXPECT_DOUBLE_EQ (s.getMaximum(), 12.0);
    EXPECT_DOUBLE_EQ (s.getValue(), 0.0);
}

TEST (WidgetInlineDial, ZeroIsAlwaysSetEvenForAUnipolarRange)
{
    LumtaroProcessor processor;
    InlineDial dial (processor.parameters, "mix", "MIX", Palette::accentViolet);
    // The key itself must exist, because a missing key reads as a void var that also converts to
    // 0.0; the contains check tells the two cases apart.
    EXPECT_TRUE (dial.slider.getProperties().contains ("zero"));
    EXPECT_DOUBLE_EQ ((double) dial.slider.getProperties()["zero"], 0.0);
    EXPECT_EQ (dial.slider.getProperties()["accent"].toString(), "ff9a8bff");
}

TEST (WidgetInlineDial, KnobSitsLeftAndVerticallyCentred)
{
    LumtaroProcessor processor;
    InlineDial dial (processor.parameters, "level", "LEVEL", Palette::accent);

    dial.setSize (138, 52);
    // The knob is a 52-pixel square at the left edge, and its y is (height - 52) / 2 in integer
    // arithmetic: 52 gives 0, and 61 gives 9 / 2 = 4.
    EXPECT_EQ (dial.slider.getBounds(), juce::Rectangle<int> (0, 0, 52, 52));
    dial.setSize (138, 61);
    EXPECT_EQ (dial.slider.getBounds(), juce::Rectangle<int> (0, 4, 52, 52));
    dial.setSize (138, 45);   // (45 - 52) / 2 truncates toward zero: -3
    EXPECT_EQ (dial.slider.getBounds(), juce::Rectangle<int> (0, -3, 52, 52));
}

TEST (WidgetInlineDial, CaptionAndReadOutSitAroundTheCentreLine)
{
    LumtaroProcessor processor;
    InlineDial dial (processor.parameters, "level", "LEVEL", Palette::accent);
    dial.setSize (138, 52);

    juce::Image image (juce::Image::ARGB, 138, 52, true);
    testutil::RecordingContext context (image);
    {
        juce::Graphics g (context);
        dial.paint (g);
    }
    // Only the dial's own paint is called, not its children, so the knob draws nothing here and
    // the two glyph runs are the caption and then the read-out.
    const auto glyphs = ofKind (context.operations, Operation::Kind::glyphs);
    ASSERT_EQ (glyphs.size(), 2u);
    EXPECT_FLOAT_EQ (glyphs[0].font.getHeight(), 10.0f);
    EXPECT_EQ (glyphs[0].fill.colour, Palette::labelText);
    EXPECT_FLOAT_EQ (glyphs[1].font.getHeight(), 12.0f);
    EXPECT_EQ (glyphs[1].fill.colour, Palette::valueText);

    // Caption ink lies in (62, 3.5, 76, 18) near its bottom; read-out ink in (62, 30.5, 76, 18) near its top.
    int captionTop = 99, captionBottom = -1, valueTop = 99, valueBottom = -1, leftMost = 999;
    // Any pixel with an alpha above 40 counts as ink. Rows above 26, half the height of 52, belong
    // to the caption and the rows below belong to the read-out, so each text's vertical extent can
    // be checked separately.
    for (int y = 0; y < 52; ++y)
        for (int x = 0; x < 138; ++x)
            if (image.getPixelAt (x, y).getAlpha() > 40)
            {
                leftMost = juce::jmin (leftMost, x);
                if (y < 26) { captionTop = juce::jmin (captionTop, y); captionBottom = juce::jmax (captionBottom, y); }
                else        { valueTop = juce::jmin (valueTop, y); valueBottom = juce::jmax (valueBottom, y); }
            }

    // Because the knob is not painted, the leftmost ink must be text, and it must start to the
    // right of the 52-pixel knob column at about x = 62. The ranges leave a few pixels of slack
    // for font rasterisation.
    EXPECT_GE (leftMost, 62);
    EXPECT_LE (leftMost, 64);
    EXPECT_GE (captionTop, 4);
    EXPECT_LE (captionBottom, 21);
    EXPECT_GE (captionBottom, 17);
    EXPECT_GE (valueTop, 30);
    EXPECT_LE (valueTop, 34);
    EXPECT_LE (valueBottom, 48);
}

TEST (WidgetInlineDial, ReadOutIsTheParametersTextAndFollowsTheKnob)
{
    LumtaroProcessor processor;
    InlineDial dial (processor.parameters, "level", "LEVEL", Palette::accent);
    dial.setSize (138, 52);

    auto& level = parameter (processor, "level");
    // The slider's text comes from the attachment, so it must match the parameter's own text both
    // before and after a change.
    EXPECT_EQ (dial.slider.getTextFromValue (dial.slider.getValue()), level.getCurrentValueAsText());

    // The counter is declared after the dial so that it removes its hook before the dial is
    // destroyed.
    testutil::RepaintCounter repaints (dial);
    // A synchronous notification makes the attachment push -6 to the parameter before the next
    // line reads it back.
    dial.slider.setValue (-6.0, juce::sendNotificationSync);
    EXPECT_GE (repaints.count, 1);
    // The parameter stores a normalised value, so convertFrom0to1 maps it back to dB before the
    // comparison.
    EXPECT_NEAR (level.convertFrom0to1 (level.getValue()), -6.0f, 1e-4f);
    EXPECT_EQ (dial.slider.getTextFromValue (dial.slider.getValue()), level.getCurrentValueAsText());
}

TEST (WidgetInlineDial, DraggingOneHundredAndSixtyPixelsSweepsTheWholeRange)
{
    LumtaroProcessor processor;
    InlineDial dial (processor.parameters, "level", "LEVEL", Palette::accent);
    dial.setSize (138, 52);
    // Dropping the attachment lets the drag change only the slider, and the slider starts at the
    // minimum of -24 without sending a notification.
    dial.attachment.reset();
    dial.slider.setValue (-24.0, juce::dontSendNotification);

    auto& s = dial.slider;
    const auto now = juce::Time::getCurrentTime();
    auto event = [&] (float y, bool dragged)
    {
        // Every event keeps (26, 200) as the mouse-down position, so each drag is measured from
        // the original press.
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), { 26.0f, y }, juce::ModifierKeys::leftButtonModifier,
                                 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &s, &s, now, { 26.0f, 200.0f }, now, 1, dragged);
    };
    s.mouseDown (event (200.0f, false));
    s.mouseDrag (event (120.0f, true));
    // 80 pixels up is half of the 160-pixel sensitivity, so -24 + 36 / 2 = -6; the tolerance of
    // 0.3 allows for the drag arithmetic.
    EXPECT_NEAR (s.getValue(), -6.0, 0.3);   // half of 160 px: half of 36 dB
    s.mouseDrag (event (40.0f, true));
    // The full 160 pixels reach the maximum of 12.
    EXPECT_NEAR (s.getValue(), 12.0, 1e-6);
    s.mouseUp (event (40.0f, true));
}

//==============================================================================
TEST (WidgetStepper, ConstructionTakesTheParametersValue)
{
    LumtaroProcessor processor;
    // The value is set before the stepper exists, so the constructor has to read 5 from the
    // parameter.
    testutil::setFromHost (parameter (processor, "voices"), 5.0f);

    Stepper stepper (processor.parameters, "voices", "VOICES");
    EXPECT_EQ (stepper.label, "VOICES");
    EXPECT_EQ (stepper.parameter, &parameter (processor, "voices"));
    EXPECT_EQ (stepper.value, 5);
    // The button rectangles stay empty until a size is set.
    EXPECT_TRUE (stepper.minusBounds.isEmpty());
    EXPECT_TRUE (stepper.plusBounds.isEmpty());
    EXPECT_TRUE (stepper.getMouseCursor() == juce::MouseCursor (juce::MouseCursor::PointingHandCursor));

    LumtaroProcessor fresh;
    Stepper byDefault (fresh.parameters, "voices", "VOICES");
    // In a fresh processor, voices has a default of 3.
    EXPECT_EQ (byDefault.value, 3);
}

TEST (WidgetStepper, EditorInstanceGeometry)
{
    LumtaroProcessor processor;
    Stepper stepper (processor.parameters, "voices", "VOICES");
    stepper.setSize (104, 38);

    // In a 104 x 38 stepper the buttons are 24-pixel squares that touch the bottom edge (14 + 24 =
    // 38). Each leaves 14 pixels to the outer edge (90 + 14 = 104), and a 28-pixel gap between
    // them holds the value.
    EXPECT_EQ (stepper.minusBounds, juce::Rectangle<float> (14.0f, 14.0f, 24.0f, 24.0f));
    EXPECT_EQ (stepper.plusBounds, juce::Rectangle<float> (66.0f, 14.0f, 24.0f, 24.0f));

    juce::Image image (juce::Image::ARGB, 104, 38, true);
    testutil::RecordingContext context (image);
    {
        juce::Graphics g (context);
        stepper.paint (g);
    }
    const auto& ops = context.operations;

    const auto fills = ofKind (ops, Operation::Kind::fillRoundedRect);
    ASSERT_EQ (fills.size(), 2u);
    EXPECT_EQ (fills[0].area, stepper.minusBounds);
    EXPECT_EQ (fills[1].area, stepper.plusBounds);
    EXPECT_FLOAT_EQ (fills[0].corner, 7.0f);
    EXPECT_EQ (fills[0].fill.colour, juce::Colour (0xff0d1424u));

    const auto outlines = ofKind (ops, Operation::Kind::drawRoundedRect);
    ASSERT_EQ (outlines.size(), 2u);
    // The outlines sit half a pixel inside each button and are one pixel narrower (14.5 and 23
    // against 14 and 24), so a one-pixel stroke lies on whole pixels.
    EXPECT_EQ (outlines[0].area, juce::Rectangle<float> (14.5f, 14.5f, 23.0f, 23.0f));
    EXPECT_EQ (outlines[1].area, juce::Rectangle<float> (66.5f, 14.5f, 23.0f, 23.0f));
    EXPECT_EQ (outlines[0].fill.colour, Palette::outline);

    const auto lines = ofKind (ops, Operation::Kind::line);
    ASSERT_EQ (lines.size(), 3u);
    // Each sign is 8 pixels long and centred on its button: minus at (26, 26), which is 14 + 12 on
    // both axes, and plus at (78, 26), which is a horizontal stroke followed by a vertical one.
    EXPECT_EQ (lines[0].line, juce::Line<float> (22.0f, 26.0f, 30.0f, 26.0f));
    EXPECT_EQ (lines[1].line, juce::Line<float> (74.0f, 26.0f, 82.0f, 26.0f));
    EXPECT_EQ (lines[2].line, juce::Line<float> (78.0f, 22.0f, 78.0f, 30.0f));
    for (const auto& l : lines)
    {
        EXPECT_FLOAT_EQ (l.thickness, 1.6f);
        EXPECT_EQ (l.fill.colour, Palette::text);
    }

    const auto glyphs = ofKind (ops, Operation::Kind::glyphs);
    ASSERT_EQ (glyphs.size(), 2u);
    // The 9.5-pixel run is the label and the 14-pixel run is the number.
    EXPECT_FLOAT_EQ (glyphs[0].font.getHeight(), 9.5f);
    EXPECT_EQ (glyphs[0].fill.colour, Palette::labelText);
    EXPECT_FLOAT_EQ (glyphs[1].font.getHeight(), 14.0f);
    EXPECT_EQ (glyphs[1].fill.colour, Palette::valueText);
}

TEST (WidgetStepper, MinusSendsOneGestureAndTheValueFollowsThroughTheAttachment)
{
    LumtaroProcessor processor;
    Stepper stepper (processor.parameters, "voices", "VOICES");
    stepper.setSize (104, 38);
    auto& voices = parameter (processor, "voices");
    testutil::GestureLog gestures (voices);

    // (20, 20) lies inside the minus button. One press sends exactly one begin, one value change
    // and one end. The stepper's value reaches 2 only through the parameter's callback.
    stepper.mouseDown (testutil::mouseEventAt (stepper, 20.0f, 20.0f));

    EXPECT_EQ (gestures.begins, 1);
    EXPECT_EQ (gestures.ends, 1);
    EXPECT_EQ (gestures.values, 1);
    EXPECT_EQ (juce::roundToInt (voices.convertFrom0to1 (voices.getValue())), 2);
    EXPECT_EQ (stepper.value, 2);

    stepper.mouseDown (testutil::mouseEventAt (stepper, 70.0f, 20.0f));
    // (89.9, 37.9) is just inside the plus button's bottom-right corner. Two presses on plus take
    // the value from 2 through 3 to 4, which makes three gestures in all.
    stepper.mouseDown (testutil::mouseEventAt (stepper, 89.9f, 37.9f));
    EXPECT_EQ (stepper.value, 4);
    EXPECT_EQ (gestures.begins, 3);
}

TEST (WidgetStepper, StepsBeyondTheRangeSendNothing)
{
    LumtaroProcessor processor;
    Stepper stepper (processor.parameters, "voices", "VOICES");
    stepper.setSize (104, 38);
    auto& voices = parameter (processor, "voices");

    // At 7, a press on plus sends nothing at all: no begin, no end and no value change.
    testutil::setFromHost (voices, 7.0f);
    EXPECT_EQ (stepper.value, 7);
    {
        testutil::GestureLog gestures (voices);
        stepper.mouseDown (testutil::mouseEventAt (stepper, 70.0f, 20.0f));
        EXPECT_EQ (gestures.begins + gestures.ends + gestures.values, 0);
        EXPECT_EQ (stepper.value, 7);
    }

    // At 2, a press on minus is likewise silent.
    testutil::setFromHost (voices, 2.0f);
    EXPECT_EQ (stepper.value, 2);
    {
        testutil::GestureLog gestures (voices);
        stepper.mouseDown (testutil::mouseEventAt (stepper, 20.0f, 20.0f));
        EXPECT_EQ (gestures.begins + gestures.ends + gestures.values, 0);
        EXPECT_EQ (stepper.value, 2);
    }
}

TEST (WidgetStepper, PressesOutsideTheButtonsAreIgnored)
{
    LumtaroProcessor processor;
    Stepper stepper (processor.parameters, "voices", "VOICES");
    stepper.setSize (104, 38);
    testutil::GestureLog gestures (parameter (processor, "voices"));

    // Hits are half-open: 38 = 14 + 24 and 90 = 66 + 24 lie outside, while the left and top edges
    // at 14 lie inside.
    const juce::Point<float> misses[] = { { 38.0f, 20.0f },   // right edge of minus
                                          { 50.0f, 20.0f },   // value box
                                          { 90.0f, 20.0f },   // right edge of plus
                                          { 20.0f, 13.9f },   // above minus
                                          { 20.0f, 38.0f },   // bottom edge
                                          { 5.0f, 5.0f } };
    for (const auto& p : misses)
        stepper.mouseDown (testutil::mouseEventAt (stepper, p.x, p.y));

    EXPECT_EQ (gestures.begins + gestures.values, 0);
    // The value keeps the default of 3.
    EXPECT_EQ (stepper.value, 3);

    // The left and top edges are inside.
    stepper.mouseDown (testutil::mouseEventAt (stepper, 14.0f, 14.0f));
    EXPECT_EQ (stepper.value, 2);
}

TEST (WidgetStepper, HostChangesShowWithoutAClickAndRoundHalvesAwayFromZero)
{
    LumtaroProcessor processor;
    Stepper stepper (processor.parameters, "voices", "VOICES");
    stepper.setSize (104, 38);
    auto& voices = parameter (processor, "voices");

    testutil::RepaintCounter repaints (stepper);
    // The host change reaches the stepper through its parameter callback alone, and that callback
    // also triggers a repaint.
    testutil::setFromHost (voices, 5.0f);
    EXPECT_EQ (stepper.value, 5);
    EXPECT_GE (repaints.count, 1);

    // The callback itself rounds halves away from zero (seen through a continuous parameter).

    testutil::ParameterHost holder (juce::AudioProcessorValueTreeState::ParameterLayout {
        std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "x", 1 }, "X", juce::NormalisableRange<float> (2.0f, 7.0f), 3.0f) });

    // A continuous 2..7 float parameter with a default of 3 lets values that are not whole numbers
    // reach the stepper's callback: 4.5 becomes 5, 2.4 becomes 2 and 3.5 becomes 4.
    Stepper continuous (holder.parameters, "x", "X");
    auto& x = *holder.parameters.getParameter ("x");
    testutil::setFromHost (x, 4.5f);
    EXPECT_EQ (continuous.value, 5);
    testutil::setFromHost (x, 2.4f);
    EXPECT_EQ (continuous.value, 2);
    testutil::setFromHost (x, 3.5f);
    EXPECT_EQ (continuous.value, 4);
}

//==============================================================================
TEST (WidgetDialAndStepper, GalleryHeaderDialAndVoicesStepper)
{
    LumtaroProcessor processor;
    // The look-and-feel is declared before the canvas, so it outlives it, and it is detached from
    // the canvas before the test ends.
    HuxLookAndFeel lookAndFeel;

    juce::Component canvas;
    canvas.setLookAndFeel (&lookAndFeel);
    canvas.setSize (280, 64);

    InlineDial dial (processor.parameters, "level", "LEVEL", Palette::accent);
    dial.setBounds (6, 6, 138, 52);
    canvas.addAndMakeVisible (dial);
    // The parameters are set after the widgets are attached, so the render shows the host values
    // of -6.5 dB and 4 voices.
    testutil::setFromHost (parameter (processor, "level"), -6.5f);

    Stepper stepper (processor.parameters, "voices", "VOICES");
    stepper.setBounds (160, 14, 104, 38);
    canvas.addAndMakeVisible (stepper);
    testutil::setFromHost (parameter (processor, "voices"), 4.0f);

    // A margin of 0 makes the image exactly the canvas size of 280 x 64.
    testutil::checkAgainstGolden (onBackground (canvas, 0), "lumtaro_widget_dial_and_stepper");
    canvas.setLookAndFeel (nullptr);
}
