/*
 * Tests HBar, a horizontal parameter slider with a caption row, and DotToggle, a lamp-and-label
 * toggle button. Each is built against a processor's parameter state, painted into a recording
 * context, and checked through its recorded operations, their bounds and colours, and some pixels.
 * Binding is tested both ways: a parameter set through the host-notifying call must move the
 * control, and moving the control must change the raw parameter value. Title images embedded as
 * binary data serve as captions and icons. Gallery tests render whole panels over the editor's
 * background gradient and compare them with stored reference images.
 */
#include "ui/vocalchain/DotToggle.h"
#include "ui/vocalchain/HBar.h"
#include "ui/kit/HuxLookAndFeel.h"
#include "engine/vocalchain/NerrinProcessor.h"

#include "tests/common/UiTestSupport.h"

#include <NerrinImages.h>
#include <gtest/gtest.h>

// HBar and DotToggle: layout, drawing (recorded as the context receives it),
// parameter binding and a few reference renders.

namespace
{
    using Op = testutil::Operation;
    using Recorder = testutil::RecordingContext;
    using testutil::checkAgainstGolden;
    using testutil::mouseEventAt;
    using testutil::record;

    // The component painted at its place over the editor's background colours.
    juce::Image onBackground (juce::Component& component, int width, int height)
    {
        return testutil::onGradient (component, width, height, component.getPosition(), Palette::panelTop, Palette::panelBottom);
    }

    // JUCE's image cache decodes the PNG and keeps the result keyed by its data, so calling the
    // helpers again doesn't decode the same image twice.
    juce::Image embedded (const char* data, int size) { return juce::ImageCache::getFromMemory (data, size); }

    juce::Image toneImage()  { return embedded (NerrinImages::title_tone_png,  NerrinImages::title_tone_pngSize); }
    juce::Image spaceImage() { return embedded (NerrinImages::title_space_png, NerrinImages::title_space_pngSize); }
    juce::Image echoImage()  { return embedded (NerrinImages::title_echo_png,  NerrinImages::title_echo_pngSize); }
    juce::Image verbImage()  { return embedded (NerrinImages::title_verb_png,  NerrinImages::title_verb_pngSize); }
    juce::Image mixImage()   { return embedded (NerrinImages::title_mix_png,   NerrinImages::title_mix_pngSize); }

    // Reads the parameter's current value in its own units, not the normalised 0..1 range.
    float raw (NerrinProcessor& processor, const char* id)
    {
        return processor.parameters.getRawParameterValue (id)->load();
    }

    // Goes through the host-notifying call after normalising the value, so any attachment
    // listening to the parameter sees the change.
    void setParameter (NerrinProcessor& processor, const char* id, float rawValue)
    {
        auto* parameter = processor.parameters.getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (rawValue));
    }
}

//==============================================================================
TEST (HBar, ConstructionSetsUpAHorizontalSliderBoundToItsParameter)
{
    NerrinProcessor processor;

    for (const bool compact : { false, true })
    {
        SCOPED_TRACE (compact);
        HBar bar (processor.parameters, "mix", "MIX", compact);

        EXPECT_EQ (bar.slider.getSliderStyle(), juce::Slider::LinearHorizontal);
        EXPECT_EQ (bar.slider.getTextBoxPosition(), juce::Slider::NoTextBox);
        EXPECT_TRUE (bar.slider.isScrollWheelEnabled());
        EXPECT_TRUE (bar.slider.isVisible());
        EXPECT_EQ (bar.slider.getParentComponent(), &bar);
        // The default passed is the opposite of the expected value, so a missing property fails
        // the check rather than passing by chance.
        EXPECT_EQ ((bool) bar.slider.getProperties().getWithDefault ("compact", ! compact), compact);
        EXPECT_EQ (bar.compact, compact);
        EXPECT_EQ (bar.label, "MIX");
        EXPECT_FALSE (bar.labelImage.isValid());
        ASSERT_NE (bar.attachment, nullptr);
        // The attachment copies the parameter's current value into the slider when it is made.
        EXPECT_FLOAT_EQ ((float) bar.slider.getValue(), raw (processor, "mix"));
        // Bars keep the default cursor; only button-like controls show the hand.
        EXPECT_EQ (bar.getMouseCursor(), juce::MouseCursor());
    }
}

TEST (HBar, SliderAndParameterFollowEachOther)
{
    NerrinProcessor processor;
    HBar bar (processor.parameters, "delayMs", {}, true);

    // The change reaches the slider at once, and the slider formats 750 as "750 ms".
    setParameter (processor, "delayMs", 750.0f);
    EXPECT_NEAR (bar.slider.getValue(), 750.0, 1.0e-3);
    EXPECT_EQ (bar.slider.getTextFromValue (bar.slider.getValue()), "750 ms");

    // A synchronous notification carries the slider's change through the attachment to the
    // parameter before the check runs.
    bar.slider.setValue (300.0, juce::sendNotificationSync);
    EXPECT_NEAR (raw (processor, "delayMs"), 300.0f, 1.0e-3f);
}

TEST (HBar, UnknownParameterLeavesTheBarUnattached)
{
    NerrinProcessor processor;
    // An unknown id gives no attachment, yet layout and setting the slider must still work.
    HBar bar (processor.parameters, "noSuchParameter", "X", false);
    EXPECT_EQ (bar.attachment, nullptr);
    bar.setBounds (0, 0, 176, 44);
    EXPECT_NO_FATAL_FAILURE (bar.slider.setValue (0.5));
}

TEST (HBar, LayoutOfBothForms)
{
    NerrinProcessor processor;

    struct Case { bool compact; int w, h; juce::Rectangle<int> slider; };
    // Full form: the label row is 18 px, or the whole height if that is less, and the 24-px slider
    // is centred in what remains, y = row + (h - row - 24) / 2 in integer arithmetic; at h 44 that
    // is 18 + 1 = 19. The compact form fills the whole bar.
    const Case cases[] = {
        { false, 176, 44, { 0, 19, 176, 24 } },   // the editor's MIX bar
        { false, 176, 30, { 0, 12, 176, 24 } },   // 18 + (30 - 18 - 24) / 2, truncated toward zero
        { false, 176, 31, { 0, 13, 176, 24 } },   // 18 + (-11) / 2 = 18 - 5
        { false, 100, 10, { 0, -2, 100, 24 } },   // label row shrinks to the height
        { false, 176, 60, { 0, 27, 176, 24 } },
        { true,  108, 24, { 0, 0, 108, 24 } },
        { true,  140, 26, { 0, 0, 140, 26 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.w) + "x" + juce::String (c.h) + (c.compact ? " compact" : ""));
        HBar bar (processor.parameters, "mix", "MIX", c.compact);
        bar.setBounds (0, 0, c.w, c.h);
        EXPECT_EQ (bar.slider.getBounds(), c.slider);
    }
}

TEST (HBar, CompactBarPaintsNothingOfItsOwn)
{
    NerrinProcessor processor;
    HBar bar (processor.parameters, "tempo", {}, true);
    bar.setBounds (0, 0, 108, 24);

    const auto ops = record (108, 24, [&] (juce::Graphics& g) { bar.paint (g); });
    // The compact bar has no caption row, so its own paint records no operation; the slider is a
    // child and paints separately.
    EXPECT_TRUE (ops.empty());
}

TEST (HBar, FullBarWritesCaptionAndValueInTheLabelRow)
{
    NerrinProcessor processor;
    HBar bar (processor.parameters, "mix", "MIX", false);
    bar.setBounds (570, 368, 176, 44);
    // The value text for 0.37 is read back from the slider below, and its length must match the
    // glyph count.
    setParameter (processor, "mix", 0.37f);

    const auto ops = record (176, 44, [&] (juce::Graphics& g) { bar.paint (g); });
    const auto text = ofKind (ops, Op::Kind::glyphs);
    ASSERT_EQ (text.size(), 2u);
    EXPECT_TRUE (ofKind (ops, Op::Kind::drawImage).empty());

    const auto caption = text[0];
    EXPECT_EQ (caption.fill.colour, Palette::labelText);
    EXPECT_FLOAT_EQ (caption.font.getHeight(), 10.0f);
    EXPECT_TRUE (caption.font.isBold());
    EXPECT_FLOAT_EQ (caption.font.getExtraKerningFactor(), 0.2f);
    EXPECT_EQ ((int) caption.glyphs.size(), 3);

    const auto value = text[1];
    const auto valueText = bar.slider.getTextFromValue (bar.slider.getValue());
    EXPECT_EQ (value.fill.colour, Palette::valueText);
    EXPECT_EQ (value.font.getTypefaceName(), juce::Font::getDefaultMonospacedFontName());
    EXPECT_FLOAT_EQ (value.font.getHeight(), 12.0f);
    EXPECT_FALSE (value.font.isBold());
    EXPECT_EQ ((int) value.glyphs.size(), valueText.length());

    // Caption at the top left of the row, value at its top right.
    const auto firstGlyph = [] (const juce::Font& font, const juce::String& s, juce::Justification j)
    {
        juce::GlyphArrangement glyphs;
        glyphs.addCurtailedLineOfText (font, s, 0.0f, 0.0f, 176.0f, true);
        glyphs.justifyGlyphs (0, glyphs.getNumGlyphs(), 0.0f, 0.0f, 176.0f, 18.0f, j);
        return juce::Point<float> (glyphs.getGlyph (0).getLeft(), glyphs.getGlyph (0).getBaselineY());
    };
    const auto captionAt = firstGlyph (caption.font, "MIX", juce::Justification::topLeft);
    const auto valueAt = firstGlyph (value.font, valueText, juce::Justification::topRight);
    EXPECT_NEAR (caption.positions.front().x, captionAt.x, 0.01f);
    EXPECT_NEAR (caption.positions.front().y, captionAt.y, 0.01f);
    EXPECT_NEAR (value.positions.front().x, valueAt.x, 0.01f);
    EXPECT_NEAR (value.positions.front().y, valueAt.y, 0.01f);

    // Pixels: caption at the top left, value at the top right, nothing below the row.
    juce::Image image (juce::Image::ARGB, 176, 44, true);
    {
        juce::Graphics g (image);
        bar.paint (g);
    }
    const auto inkIn = [&] (juce::Rectangle<int> area)
    {
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (image.getPixelAt (x, y).getAlpha() > 0)
                    return true;
        return false;
    };
    // Ink must appear in the row's left 40 px and right 40 px and nowhere below it: bar.paint
    // draws no slider, which is a child component.
    EXPECT_TRUE (inkIn ({ 0, 0, 40, 18 }));
    EXPECT_TRUE (inkIn ({ 136, 0, 40, 18 }));
    EXPECT_FALSE (inkIn ({ 0, 18, 176, 26 }));
}

TEST (HBar, CaptionImageReplacesTheTextInAFixedBox)
{
    NerrinProcessor processor;

    // The image box doesn't depend on the bar's width, so narrow, default and wide bars all place
    // the image the same way.
    for (const int width : { 176, 120, 400 })
    {
        SCOPED_TRACE (width);
        HBar bar (processor.parameters, "mix", "MIX", false);
        bar.setBounds (0, 0, width, 44);
        bar.setLabelImage (mixImage());
        EXPECT_TRUE (bar.labelImage.isValid());

        const auto ops = record (width, 44, [&] (juce::Graphics& g) { bar.paint (g); });
        EXPECT_EQ (ofKind (ops, Op::Kind::glyphs).size(), 1u) << "only the value text";

        const auto images = ofKind (ops, Op::Kind::drawImage);
        ASSERT_EQ (images.size(), 1u);
        // 420 x 122 fitted into 200 x 12: 12 high, 41.3 wide, at the left.
        const auto area = images[0].area;
        EXPECT_NEAR (area.getX(), 0.0f, 0.5f);
        EXPECT_NEAR (area.getY(), 0.0f, 0.5f);
        EXPECT_NEAR (area.getHeight(), 12.0f, 0.5f);
        EXPECT_NEAR (area.getWidth(), 12.0f * 420.0f / 122.0f, 1.0f);
        EXPECT_FLOAT_EQ (images[0].opacity, 1.0f);
    }
}

//==============================================================================
TEST (DotToggle, ConstructionMakesAPointingHandToggle)
{
    DotToggle toggle ("TONE", toneImage());
    EXPECT_EQ (toggle.getButtonText(), "TONE");
    EXPECT_EQ (toggle.getName(), "TONE");
    // Clicking flips the state by itself, and the pointing hand marks the toggle as clickable.
    EXPECT_TRUE (toggle.getClickingTogglesState());
    EXPECT_TRUE (toggle.icon.isValid());
    EXPECT_FALSE (toggle.getToggleState());
    EXPECT_EQ (toggle.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::PointingHandCursor));

    // An empty image leaves the toggle showing its text.
    DotToggle text ("SYNC", {});
    EXPECT_FALSE (text.icon.isValid());
}

TEST (DotToggle, IdealWidthFollowsIconOrText)
{
    struct Case { const char* name; juce::Image image; int width; };
    const Case cases[] = {
        { "TONE",  toneImage(),  84 },
        { "SPACE", spaceImage(), 88 },
        { "ECHO",  echoImage(),  80 },
        { "VERB",  verbImage(),  82 },
    };

    for (const auto& c : cases)
    {
        DotToggle toggle (c.name, c.image);
        EXPECT_EQ (toggle.getIdealWidth(), c.width) << c.name;
    }

    // Text toggles are expected to be the text width plus 18 px, rounded, plus 6, measured with
    // the same bold 10-px font with 0.12 kerning that the toggle draws with.
    for (const char* name : { "SYNC", "UNISON" })
    {
        DotToggle toggle (name, {});
        juce::GlyphArrangement glyphs;
        glyphs.addLineOfText (makeFont (10.0f, true, 0.12f), name, 0.0f, 0.0f);
        const float textWidth = glyphs.getBoundingBox (0, -1, true).getWidth();
        EXPECT_GT (textWidth, 10.0f);
        EXPECT_EQ (toggle.getIdealWidth(), juce::roundToInt (textWidth + 18.0f) + 6) << name;
    }

    // Wider text, wider toggle.
    DotToggle shortOne ("SYNC", {}), longOne ("UNISON", {});
    EXPECT_GT (longOne.getIdealWidth(), shortOne.getIdealWidth());
}

TEST (DotToggle, LampFollowsStateAndHover)
{
    struct Case { bool on; bool hover; };

    for (const auto c : { Case { false, false }, Case { false, true }, Case { true, false }, Case { true, true } })
    {
        SCOPED_TRACE (juce::String (c.on ? "on" : "off") + (c.hover ? " hover" : ""));
        DotToggle toggle ("SYNC", {});
        toggle.setBounds (0, 0, 60, 22);
        toggle.setToggleState (c.on, juce::dontSendNotification);

        const auto ops = record (60, 22, [&] (juce::Graphics& g) { toggle.paintButton (g, c.hover, false); });
        const auto discs = ofKind (ops, Op::Kind::fillEllipse);

        if (c.on)
        {
            // Glow then the solid accent disc, both centred on (6, 11).
            ASSERT_EQ (discs.size(), 2u);
            ASSERT_TRUE (discs[0].fill.isGradient());
            // The glow's radius, 8.64, is 2.4 times the lamp's 3.6-px radius, centred on the same
            // point: 6 px from the left and halfway down the 22-px height.
            EXPECT_NEAR (discs[0].area.getWidth(), 2.0f * 8.64f, 1.0e-3f);
            EXPECT_NEAR (discs[0].area.getCentreX(), 6.0f, 1.0e-4f);
            EXPECT_NEAR (discs[0].area.getCentreY(), 11.0f, 1.0e-4f);
            // Accent at alpha 76 in the middle, fading out at the rim.
            const auto& glow = *discs[0].fill.gradient;
            EXPECT_TRUE (glow.isRadial);
            EXPECT_EQ (glow.getColour (0), Palette::accent.withAlpha ((juce::uint8) 76));
            EXPECT_EQ (glow.getColour (1).getAlpha(), 0);
            EXPECT_EQ (glow.point1, juce::Point<float> (6.0f, 11.0f));
            EXPECT_NEAR (glow.point1.getDistanceFrom (glow.point2), 8.64f, 1.0e-3f);
            EXPECT_EQ (discs[1].fill.colour, Palette::accent);
            EXPECT_NEAR (discs[1].area.getCentreX(), 6.0f, 1.0e-4f);
            EXPECT_NEAR (discs[1].area.getCentreY(), 11.0f, 1.0e-4f);
            EXPECT_NEAR (discs[1].area.getWidth(), 7.2f, 1.0e-4f);
        }
        else
        {
            ASSERT_EQ (discs.size(), 1u);
            // When off, a single 7.2-px disc whose left edge is 6 - 3.6 = 2.4, in one of two fixed
            // colours depending on hover.
            EXPECT_EQ (discs[0].fill.colour, juce::Colour (c.hover ? 0xff3a4a6cu : 0xff26324bu));
            EXPECT_NEAR (discs[0].area.getX(), 2.4f, 1.0e-4f);
            EXPECT_NEAR (discs[0].area.getY(), 11.0f - 3.6f, 1.0e-4f);
            EXPECT_NEAR (discs[0].area.getWidth(), 7.2f, 1.0e-4f);
        }

        const auto text = ofKind (ops, Op::Kind::glyphs);
        ASSERT_EQ (text.size(), 1u);
        // The name is white when on, the text colour on hover, and the label colour otherwise.
        const auto expected = c.on ? juce::Colour (0xffffffffu) : (c.hover ? Palette::text : Palette::labelText);
        EXPECT_EQ (text[0].fill.colour, expected);
        EXPECT_FLOAT_EQ (text[0].font.getHeight(), 10.0f);
        EXPECT_TRUE (text[0].font.isBold());
        EXPECT_FLOAT_EQ (text[0].font.getExtraKerningFactor(), 0.12f);
        EXPECT_TRUE (ofKind (ops, Op::Kind::drawImage).empty());
    }
}

TEST (DotToggle, IconReplacesTheTextAndDimsWhenOff)
{
    struct Case { bool on; bool hover; float opacity; };

    // An icon draws at half opacity when off, at 0.7 when off and hovered, and fully when on.
    for (const auto c : { Case { false, false, 0.5f }, Case { false, true, 0.7f }, Case { true, false, 1.0f }, Case { true, true, 1.0f } })
    {
        SCOPED_TRACE (juce::String (c.on ? "on" : "off") + (c.hover ? " hover" : ""));
        DotToggle toggle ("TONE", toneImage());
        toggle.setBounds (42, 90, toggle.getIdealWidth(), 22);
        toggle.setToggleState (c.on, juce::dontSendNotification);

        // 84 px is the tone toggle's ideal width, checked in the width test.
        const auto ops = record (84, 22, [&] (juce::Graphics& g) { toggle.paintButton (g, c.hover, false); });
        EXPECT_TRUE (ofKind (ops, Op::Kind::glyphs).empty()) << "an icon toggle never shows its name";

        const auto images = ofKind (ops, Op::Kind::drawImage);
        ASSERT_EQ (images.size(), 1u);
        EXPECT_FLOAT_EQ (images[0].opacity, c.opacity);
        // 11 px high at the image's aspect, from x 18, centred on the lamp.
        // Snapped to whole pixels of the window: at y 90, the top 95.5 lands on 96.
        const auto area = images[0].area;
        EXPECT_NEAR (area.getX(), 18.0f, 0.01f);
        EXPECT_NEAR (area.getY(), 6.0f, 0.01f);
        EXPECT_NEAR (area.getHeight(), 11.0f, 0.5f);
        // 11 px high at a 420:75 aspect comes to about 61.6 px wide.
        EXPECT_NEAR (area.getWidth(), 11.0f * 420.0f / 75.0f, 1.0f);
    }
}

TEST (DotToggle, ClickFlipsTheBoundParameter)
{
    NerrinProcessor processor;
    DotToggle toggle ("ECHO", echoImage());
    toggle.setBounds (0, 0, toggle.getIdealWidth(), 22);
    toggle.setVisible (true);   // a hidden button ignores the mouse
    // The attachment binds the toggle to "echoOn" both ways and first sets the toggle from the
    // parameter, which the check below confirms.
    juce::AudioProcessorValueTreeState::ButtonAttachment attachment (processor.parameters, "echoOn", toggle);

    const bool initially = raw (processor, "echoOn") > 0.5f;
    EXPECT_EQ (toggle.getToggleState(), initially);

    int clicks = 0;
    toggle.onClick = [&] { ++clicks; };

    // Calling through juce::Component's public virtual handlers reaches the button's own mouse
    // handling; a press and release at the same point inside the toggle count as one click.
    auto& asComponent = static_cast<juce::Component&> (toggle);
    asComponent.mouseDown (mouseEventAt (toggle, 10.0f, 11.0f));
    asComponent.mouseUp (mouseEventAt (toggle, 10.0f, 11.0f));
    EXPECT_EQ (clicks, 1);
    EXPECT_EQ (toggle.getToggleState(), ! initially);
    EXPECT_EQ (raw (processor, "echoOn") > 0.5f, ! initially);

    // Host automation comes back through the attachment.
    setParameter (processor, "echoOn", initially ? 1.0f : 0.0f);
    EXPECT_EQ (toggle.getToggleState(), initially);
}

//==============================================================================
TEST (WidgetGallery, BarsMatchTheReference)
{
    NerrinProcessor processor;
    // The panel's look-and-feel is inherited by the bars added to it; it is cleared again at the
    // end so the panel no longer refers to it.
    HuxLookAndFeel lookAndFeel;
    setParameter (processor, "mix", 0.62f);
    setParameter (processor, "delayMs", 380.0f);
    setParameter (processor, "tempo", 40.0f);

    juce::Component panel;
    panel.setLookAndFeel (&lookAndFeel);
    panel.setBounds (0, 0, 420, 150);

    HBar mixText (processor.parameters, "mix", "MIX", false);
    HBar mixImageBar (processor.parameters, "mix", "MIX", false);
    HBar time (processor.parameters, "delayMs", {}, true);
    HBar tempo (processor.parameters, "tempo", {}, true);
    HBar disabled (processor.parameters, "mix", "MIX", false);
    mixImageBar.setLabelImage (mixImage());
    // A disabled full bar is included so the reference also covers the disabled drawing.
    disabled.setEnabled (false);

    mixText.setBounds (12, 12, 176, 44);
    mixImageBar.setBounds (220, 12, 176, 44);
    time.setBounds (12, 80, 140, 26);
    tempo.setBounds (170, 80, 108, 24);
    disabled.setBounds (12, 110, 176, 30);
    for (auto* c : std::initializer_list<juce::Component*> { &mixText, &mixImageBar, &time, &tempo, &disabled })
        panel.addAndMakeVisible (c);

    checkAgainstGolden (onBackground (panel, 420, 150), "nerrin_widget_bars");
    panel.setLookAndFeel (nullptr);
}

TEST (WidgetGallery, TogglesMatchTheReference)
{
    juce::Component panel;
    panel.setBounds (0, 0, 380, 60);

    DotToggle tone ("TONE", toneImage()), space ("SPACE", spaceImage()), echo ("ECHO", echoImage()), verb ("VERB", verbImage());
    DotToggle sync ("SYNC", {}), unison ("UNISON", {});
    tone.setToggleState (true, juce::dontSendNotification);
    echo.setToggleState (true, juce::dontSendNotification);
    sync.setToggleState (true, juce::dontSendNotification);

    // The icon toggles sit in a row at their ideal widths, 8 px apart, and the two text toggles go
    // on a second row.
    int x = 8;
    for (auto* t : { &tone, &space, &echo, &verb })
    {
        t->setBounds (x, 6, t->getIdealWidth(), 22);
        x += t->getIdealWidth() + 8;
        panel.addAndMakeVisible (t);
    }
    sync.setBounds (8, 32, sync.getIdealWidth(), 22);
    // Starts at 8 + sync's width + 12, leaving a 12-px gap after sync.
    unison.setBounds (20 + sync.getIdealWidth(), 32, unison.getIdealWidth(), 22);
    panel.addAndMakeVisible (sync);
    panel.addAndMakeVisible (unison);

    checkAgainstGolden (onBackground (panel, 380, 60), "nerrin_widget_toggles");
}

TEST (WidgetGallery, ComboBoxMatchesTheReference)
{
    HuxLookAndFeel lookAndFeel;
    juce::Component panel;
    panel.setLookAndFeel (&lookAndFeel);
    panel.setBounds (0, 0, 340, 46);

    juce::ComboBox division, preset;
    division.addItemList ({ "1/8", "1/8 dotted", "1/4", "1/4 dotted", "1/2" }, 1);
    // Item IDs start at 1, so ID 2 selects "1/8 dotted".
    division.setSelectedId (2, juce::dontSendNotification);
    // The preset box has nothing selected, so it shows the placeholder text instead of its one
    // item.
    preset.setTextWhenNothingSelected ("Choose...");
    preset.addItem ("Signature", 1);
    division.setBounds (10, 10, 140, 26);
    preset.setBounds (162, 9, 168, 28);
    panel.addAndMakeVisible (division);
    panel.addAndMakeVisible (preset);

    checkAgainstGolden (onBackground (panel, 340, 46), "nerrin_widget_combo_boxes");
    // Cleared before lookAndFeel, declared earlier, is destroyed after the panel.
    panel.setLookAndFeel (nullptr);
}
