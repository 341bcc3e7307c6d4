/*
 * Checks the Dial component against a test processor's parameter tree: where its knob lands
 * between the caption and value bands, how its slider is set up and tagged with accent and zero
 * properties, how it tracks its parameter, and what its caption and value text paint. Each test
 * builds a fresh testutil::TestProcessor and a Dial from its parameters, an ID, a caption, an
 * accent, a bipolar flag and a compact argument. It then sets bounds, or calls resized after
 * changing showValue, before reading slider bounds or snapshot pixels.
 */
#include "KitTestSupport.h"

#include <gtest/gtest.h>

namespace
{
    // One layout expectation: the Dial's size, its compact argument and showValue flag, and the
    // slider bounds expected after setBounds. The name doubles as the test suffix.
    struct LayoutCase
    {
        const char* name;
        int width, height, compact;
        bool showValue;
        juce::Rectangle<int> knob;
    };

    // Normal case: 132 rows minus the 18-row caption and value bands leaves 96, so the knob is 96
    // square at x = (100 - 96) / 2 = 2, y = 18. With the value hidden it keeps 96 but centres in
    // the 114 rows below the caption: 18 + (114 - 96) / 2 = 27. Compact bands are 14 rows: 86 - 28
    // = 58 at x = 6. Narrow: width 40 limits it to 40 square at y = 18 + (96 - 40) / 2 = 46. Boxes
    // no taller than the caption collapse to zero size at x = 50.
    const LayoutCase layoutCases[] = {
        { "normal",                      100, 132, 0, true,  { 2, 18, 96, 96 } },
        { "compact",                      70,  86, 1, true,  { 6, 14, 58, 58 } },
        { "value hidden",                100, 132, 0, false, { 2, 27, 96, 96 } },
        { "compact value hidden",         70,  86, 1, false, { 6, 21, 58, 58 } },
        { "shorter than the caption",    100,  10, 0, true,  { 50, 10, 0, 0 } },
        { "exactly the caption height",  100,  18, 0, true,  { 50, 18, 0, 0 } },
        { "compact argument 2 is normal",100, 132, 2, true,  { 2, 18, 96, 96 } },
        { "normal bands in a small box",  70,  86, 0, true,  { 10, 18, 50, 50 } },
        { "narrow",                       40, 132, 0, true,  { 0, 46, 40, 40 } },
    };
}

class DialLayout : public ::testing::TestWithParam<LayoutCase> {};

TEST_P (DialLayout, KnobSitsBetweenTheTextBands)
{
    const auto& c = GetParam();
    testutil::TestProcessor processor;
    // Argument order is parameters, parameter ID, caption, accent, bipolar, compact.
    Dial dial (processor.parameters, "clarity", "CLARITY", Palette::accent, false, c.compact);
    dial.showValue = c.showValue;
    dial.setBounds (0, 0, c.width, c.height);

    EXPECT_EQ (dial.slider.getBounds(), c.knob);
    // Only compact argument 1 sets the compact flag, so 2 lays out like 0.
    EXPECT_EQ (dial.compact, c.compact == 1);
}

INSTANTIATE_TEST_SUITE_P (Dial, DialLayout, ::testing::ValuesIn (layoutCases),
                          [] (const auto& testInfo)
                          {
                              // Spaces become underscores so the case name can serve as a gtest
                              // parameter name.
                              return juce::String (testInfo.param.name).replaceCharacter (' ', '_').toStdString();
                          });

TEST (Dial, SliderIsSetUpAsTheKitsKnob)
{
    testutil::TestProcessor processor;
    Dial dial (processor.parameters, "clarity", "CLARITY", Palette::accentViolet, false, 0);

    const auto& s = dial.slider;
    EXPECT_EQ (s.getSliderStyle(), juce::Slider::RotaryVerticalDrag);
    EXPECT_EQ (s.getTextBoxPosition(), juce::Slider::NoTextBox);
    // 3.9269910 and 8.6393805 are 5π/4 and 11π/4, a sweep of 3π/2 that stopAtEnd keeps from
    // wrapping.
    EXPECT_FLOAT_EQ (s.getRotaryParameters().startAngleRadians, 3.9269910f);
    EXPECT_FLOAT_EQ (s.getRotaryParameters().endAngleRadians, 8.6393805f);
    EXPECT_TRUE (s.getRotaryParameters().stopAtEnd);
    EXPECT_EQ (s.getMouseDragSensitivity(), 190);
    EXPECT_TRUE (s.isScrollWheelEnabled());
    EXPECT_TRUE (s.isVisible());
    EXPECT_EQ (s.getParentComponent(), &dial);
    // The accent is stored as ARGB hex text, here Palette::accentViolet's 0xff9a8bff.
    EXPECT_EQ (s.getProperties()["accent"].toString(), "ff9a8bff");
    // A unipolar dial sets no zero property at all.
    EXPECT_FALSE (s.getProperties().contains ("zero"));
    EXPECT_EQ (dial.label, "CLARITY");
    EXPECT_TRUE (dial.showValue);
    EXPECT_NE (dial.attachment, nullptr);
}

TEST (Dial, DefaultAccentIsStoredAsItsHexText)
{
    testutil::TestProcessor processor;
    Dial dial (processor.parameters, "clarity", "CLARITY", Palette::accent, false, 0);
    EXPECT_EQ (dial.slider.getProperties()["accent"].toString(), "ff4fd8ff");
}

TEST (Dial, BipolarZeroIsTheNormalisedPositionOfZero)
{
    testutil::TestProcessor processor;
    Dial bipolar (processor.parameters, "formant", "FORMANT", Palette::accent, true, 0);
    Dial unipolar (processor.parameters, "formant", "FORMANT", Palette::accent, false, 0);

    ASSERT_TRUE (bipolar.slider.getProperties().contains ("zero"));
    EXPECT_TRUE (bipolar.slider.getProperties()["zero"].isDouble());
    // formant spans -12..12, so 0 sits halfway along the normalised track.
    EXPECT_DOUBLE_EQ ((double) bipolar.slider.getProperties()["zero"], 0.5);
    EXPECT_FALSE (unipolar.slider.getProperties().contains ("zero"));
}

TEST (Dial, BipolarZeroOutsideTheRangeIsHeldOnTheTrack)
{
    // 20..500 with a skew: 0 lies below the range, where the skewed mapping has no value.
    testutil::TestProcessor processor;
    Dial dial (processor.parameters, "lowCut", "LOW CUT", Palette::accent, true, 0);

    // The var converts to double. The range checks below hold it on the 0..1 track, not at a NaN
    // or infinite position.
    const double zero = dial.slider.getProperties()["zero"];
    EXPECT_TRUE (std::isfinite (zero));
    EXPECT_GE (zero, 0.0);
    EXPECT_LE (zero, 1.0);
}

TEST (Dial, FollowsTheParameterBothWays)
{
    testutil::TestProcessor processor;
    Dial dial (processor.parameters, "formant", "FORMANT", Palette::accent, true, 0);
    auto* parameter = processor.parameters.getParameter ("formant");

    EXPECT_DOUBLE_EQ (dial.slider.getMinimum(), -12.0);
    EXPECT_DOUBLE_EQ (dial.slider.getMaximum(), 12.0);

    // The host value is normalised, so 6 st is converted first; the slider, which works in real
    // units, must read 6 back.
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (6.0f));
    EXPECT_NEAR (dial.slider.getValue(), 6.0, 1.0e-4);

    // Synchronous notification makes the attachment update the parameter before the check reads
    // it.
    dial.slider.setValue (-3.0, juce::sendNotificationSync);
    EXPECT_NEAR (parameter->convertFrom0to1 (parameter->getValue()), -3.0f, 1.0e-4f);
}

TEST (Dial, ValueTextIsTheParametersOwnText)
{
    testutil::TestProcessor processor;
    Dial clarity (processor.parameters, "clarity", "CLARITY", Palette::accent, false, 0);
    Dial formant (processor.parameters, "formant", "FORMANT", Palette::accent, true, 0);

    auto* clarityParameter = processor.parameters.getParameter ("clarity");
    clarityParameter->setValueNotifyingHost (0.25f);
    // clarity's normalised 0.25 reads as the parameter's own text, "25%", not the slider's default
    // formatting.
    EXPECT_EQ (clarity.slider.getTextFromValue (clarity.slider.getValue()), "25%");

    auto* formantParameter = processor.parameters.getParameter ("formant");
    formantParameter->setValueNotifyingHost (formantParameter->convertTo0to1 (4.5f));
    EXPECT_EQ (formant.slider.getTextFromValue (formant.slider.getValue()), "+4.5 st");
}

TEST (Dial, ValueBandRepaintsWithTheValue)
{
    testutil::TestProcessor processor;
    Dial dial (processor.parameters, "clarity", "CLARITY", Palette::accent, false, 0);
    dial.setBounds (0, 0, 100, 132);
    // The value band can only repaint if a value-change callback is installed.
    ASSERT_TRUE (dial.slider.onValueChange != nullptr);

    auto* parameter = processor.parameters.getParameter ("clarity");
    parameter->setValueNotifyingHost (0.1f);
    const auto low = testutil::snapshot (dial);
    parameter->setValueNotifyingHost (0.9f);
    const auto high = testutil::snapshot (dial);

    // The bottom 18 rows of the 132-row dial, where the value text sits.
    const auto valueBand = juce::Rectangle<int> (0, 114, 100, 18);
    EXPECT_FALSE (testutil::sameImage (low.getClippedImage (valueBand), high.getClippedImage (valueBand)));

    // Hiding the value leaves the bottom band empty.
    dial.showValue = false;
    dial.resized();
    // Rows 128..131. With the value hidden the 96-px knob at y = 27 ends at row 123, so these rows
    // must be fully transparent.
    const auto hidden = testutil::snapshot (dial).getClippedImage ({ 0, 128, 100, 4 });
    EXPECT_TRUE (testutil::sameImage (hidden, juce::Image (juce::Image::ARGB, 100, 4, true)));
}

namespace
{
    // Horizontal extent of the caption's ink in the top band.
    juce::Range<int> captionInk (const juce::Image& image, int bandHeight)
    {
        // Starting left at the width and right at -1 means an image with no ink leaves both
        // unchanged.
        int left = image.getWidth(), right = -1;
        for (int y = 0; y < bandHeight; ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (image.getPixelAt (x, y).getAlpha() > 40)
                {
                    left = juce::jmin (left, x);
                    right = juce::jmax (right, x);
                }
        // Half-open range: the end is one past the rightmost inked column.
        return { left, right + 1 };
    }
}

TEST (Dial, CaptionIsTopLeftInNormalAndCentredInCompactLayout)
{
    testutil::TestProcessor processor;

    Dial normal (processor.parameters, "clarity", "MIX", Palette::accent, false, 0);
    normal.setBounds (0, 0, 100, 132);
    const auto normalInk = captionInk (testutil::snapshot (normal), 18);
    // The normal caption starts within 2 px of the left edge.
    EXPECT_LE (normalInk.getStart(), 2);

    Dial compact (processor.parameters, "clarity", "MIX", Palette::accent, false, 1);
    compact.setBounds (0, 0, 100, 86);
    const auto compactInk = captionInk (testutil::snapshot (compact), 14);
    // The midpoint of the compact caption's ink lies within 2 px of the 100-px dial's centre.
    EXPECT_NEAR ((compactInk.getStart() + compactInk.getEnd()) * 0.5, 50.0, 2.0);
}

TEST (Dial, LongCaptionEndsInsideTheDial)
{
    testutil::TestProcessor processor;
    Dial dial (processor.parameters, "clarity", "A VERY LONG CAPTION THAT DOES NOT FIT", Palette::accent, false, 0);
    dial.setBounds (0, 0, 60, 132);

    // The whole band fills with text, then the ellipsis stops it before the edge.
    const auto ink = captionInk (testutil::snapshot (dial), 18);
    // The ellipsised caption must stop inside the 60-px width while still filling most of it.
    EXPECT_LT (ink.getEnd(), 60);
    EXPECT_GT (ink.getEnd(), 45);
}

TEST (Dial, UnknownParameterLeavesTheKnobUnattached)
{
    testutil::TestProcessor processor;
    // With an unknown ID no attachment is made, yet the dial still lays out and paints at full
    // size.
    Dial dial (processor.parameters, "noSuchParameter", "GHOST", Palette::accent, true, 0);
    EXPECT_EQ (dial.attachment, nullptr);
    dial.setBounds (0, 0, 100, 132);
    EXPECT_EQ (testutil::snapshot (dial).getWidth(), 100);
}
