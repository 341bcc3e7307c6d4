/*
 * Draws the kit's controls in one style: a rotary knob built from a 100-unit design scaled to its
 * slider and, when TALVANO_VOCAL_CHAIN_LOOK is set, horizontal sliders, combo boxes and their
 * prompt text. Per-slider choices are read from the slider's properties ("accent", "zero",
 * "compact") on every paint, so an owner changes a control's look by setting a property and
 * repainting. Colours that JUCE's own drawing still uses, such as the popup menu's, are registered
 * in the constructor.
 */
#include "ui/kit/HuxLookAndFeel.h"

HuxLookAndFeel::HuxLookAndFeel()
{
    // Background colours are set in every build; text and highlight colours only when the
    // vocal-chain look is on.
    setColour (juce::ComboBox::backgroundColourId, Palette::panelBottom);
   #if TALVANO_VOCAL_CHAIN_LOOK
    setColour (juce::ComboBox::textColourId, Palette::text);
   #endif
    setColour (juce::PopupMenu::backgroundColourId, Palette::panelTop);
   #if TALVANO_VOCAL_CHAIN_LOOK
    setColour (juce::PopupMenu::textColourId, Palette::text);
    setColour (juce::PopupMenu::highlightedBackgroundColourId, Palette::toggleOnBorder);
   #endif
}

HuxLookAndFeel::~HuxLookAndFeel() = default;

void HuxLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height,
                                       float sliderPosProportional, float rotaryStartAngle, float rotaryEndAngle,
                                       juce::Slider& slider)
{
    const auto& props = slider.getProperties();
    // Dial stores the accent as a colour string; a slider without it draws in Palette::accent, and
    // one without "zero" starts its arc at the sweep's start.
    const auto accent = juce::Colour::fromString (props.getWithDefault ("accent", Palette::accent.toString()).toString());
    const auto zero = (float) (double) props.getWithDefault ("zero", 0.0);

    // Scale of the 100-unit design, taken from the shorter side: an 80 × 60 slider gives s 0.6, a
    // track radius of 24.6 and a cap radius of 13.2.
    const float s  = (float) juce::jmin (width, height) / 100.0f;
    const float cx = (float) x + (float) width * 0.5f;
    const float cy = (float) y + (float) height * 0.5f;

    // Angles run clockwise from 12 o'clock, as JUCE's rotary parameters do.
    const auto pointAt = [cx, cy] (float angle, float radius)
    {
        return juce::Point<float> (cx + radius * std::sin (angle), cy - radius * std::cos (angle));
    };

    // With Dial's sweep from 1.25π to 2.75π, a position of 0.5 gives 2π, pointing straight up;
    // zeroAngle maps the "zero" proportion the same way.
    const float toAngle   = rotaryStartAngle + sliderPosProportional * (rotaryEndAngle - rotaryStartAngle);
    const float zeroAngle = rotaryStartAngle + zero * (rotaryEndAngle - rotaryStartAngle);
    const float trackRadius = 41.0f * s;
    const bool enabled = slider.isEnabled();

    const auto stroke = [] (float thickness)
    {
        return juce::PathStrokeType (thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
    };

    juce::Path track;
    // The unlit track covers the whole sweep, drawn 5 units thick under the value arc.
    track.addCentredArc (cx, cy, trackRadius, trackRadius, 0.0f, rotaryStartAngle, rotaryEndAngle, true);
    g.setColour (juce::Colour (0xff16203au));
    g.strokePath (track, stroke (5.0f * s));

    g.setColour (juce::Colour (0xff4a5878u));
    // Two small dots at radius 47.5, just outside the track, mark the ends of the sweep.
    for (const float angle : { rotaryStartAngle, rotaryEndAngle })
    {
        const auto p = pointAt (angle, 47.5f * s);
        g.fillEllipse (p.x - 1.6f * s, p.y - 1.6f * s, 3.2f * s, 3.2f * s);
    }

    // A disabled knob shows where it stands but not an active amount.
    if (enabled && std::abs (toAngle - zeroAngle) > 0.01f)
    {
        // The arc runs from the smaller to the larger angle, so a value below a bipolar dial's
        // zero lights the track between value and zero just as one above does; the 0.01-radian
        // test skips an arc too short to draw.
        juce::Path arc;
        arc.addCentredArc (cx, cy, trackRadius, trackRadius, 0.0f,
                           juce::jmin (zeroAngle, toAngle), juce::jmax (zeroAngle, toAngle), true);
        // The lit core is 4.6 units, slightly thinner than the 5-unit track under it.
        drawGlowStroke (g, arc, accent, 4.6f * s, 1.0f);
    }

    // The knob body's radius is 30 units; its dark shadow disc is drawn first, shifted 2 units
    // down.
    const float k = 30.0f * s;

    g.setColour (juce::Colour (0xb2050810u));
    g.fillEllipse (cx - k, cy - k + 2.0f * s, 2.0f * k, 2.0f * k);

    // Radial fill lit from above left, then a rim whose linear gradient runs light to dark across
    // the diagonal.
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff37425fu), cx - 0.3f * k, cy - 0.5f * k,
                                             juce::Colour (0xff0b0f1bu), cx + 0.6f * k, cy + k, true));
    g.fillEllipse (cx - k, cy - k, 2.0f * k, 2.0f * k);

    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff5b6a90u), cx - k, cy - k,
                                             juce::Colour (0xff0a0e19u), cx + k, cy + k, false));
    g.drawEllipse (cx - k, cy - k, 2.0f * k, 2.0f * k, 2.0f * s);

    // The cap sits inside the body with radius 22 units and a top-to-bottom gradient.
    const float c = 22.0f * s;
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff202a42u), cx, cy - c,
                                             juce::Colour (0xff0d1220u), cx, cy + c, false));
    g.fillEllipse (cx - c, cy - c, 2.0f * c, 2.0f * c);
    // The cap's edge stays a hairline at every size.
    g.setColour (juce::Colour (0xff0a0e19u));
    g.drawEllipse (cx - c, cy - c, 2.0f * c, 2.0f * c, 1.0f);

    juce::Path pointer;
    // The pointer runs from radius 11 to 25 units, starting inside the cap and crossing its edge
    // onto the body; a disabled knob draws it in Palette::textDisabled.
    pointer.startNewSubPath (pointAt (toAngle, 11.0f * s));
    pointer.lineTo (pointAt (toAngle, 25.0f * s));
    g.setColour (enabled ? juce::Colour (0xffeaf8ffu) : Palette::textDisabled);
    g.strokePath (pointer, stroke (3.0f * s));
}

#if TALVANO_VOCAL_CHAIN_LOOK
//==============================================================================
bool isCompactSlider (const juce::Slider& slider)
{
    // A slider without the property counts as not compact.
    return (bool) slider.getProperties().getWithDefault ("compact", false);
}

int HuxLookAndFeel::getSliderThumbRadius (juce::Slider& slider)
{
    // JUCE insets a horizontal slider by this on both sides: a bar without a
    // thumb uses its whole width, a thumb's centre stays 11 px from either end.
    return isCompactSlider (slider) ? 0 : 11;
}

void HuxLookAndFeel::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height,
                                       float sliderPos, float /*minSliderPos*/, float /*maxSliderPos*/,
                                       juce::Slider::SliderStyle style, juce::Slider& slider)
{
    // Only horizontal bars exist in the vocal-chain editor.
    if (style != juce::Slider::LinearHorizontal)
        return;

    // A regular slider gets a track and thumb; a compact one is a filled bar with its value
    // printed on it.
    const float fx = (float) x, fy = (float) y, fw = (float) width, fh = (float) height;

    if (isCompactSlider (slider))
    {
        // Inset by half a pixel so the 1 px outline lands on pixel centres; jmax keeps a tiny
        // slider from producing a negative size.
        const juce::Rectangle<float> b (fx + 0.5f, fy + 0.5f, juce::jmax (0.0f, fw - 1.0f), juce::jmax (0.0f, fh - 1.0f));

        juce::Path track;
        track.addRoundedRectangle (b, 8.0f);
        g.setColour (Palette::well);
        g.fillPath (track);

        {
            // The value fill is a rounded bar of its own; the clip keeps its
            // anti-aliased right end from spilling past the track.
            juce::Graphics::ScopedSaveState state (g);
            g.reduceClipRegion (track.getBounds().toNearestInt());

            // Never narrower than its corners, so the minimum still shows a cap.
            juce::Path fill;
            // E.g. b.x 10.5 and sliderPos 12: the right edge is raised to 18.5, giving an 8-wide
            // fill that matches the corner radius.
            fill.addRoundedRectangle (b.withRight (juce::jmax (sliderPos, b.getX() + 8.0f)), 8.0f);
            g.setGradientFill (juce::ColourGradient (juce::Colour (0xff16465eu), 0.0f, b.getY(),
                                                     juce::Colour (0xff0f3144u), 0.0f, b.getBottom(), false));
            g.fillPath (fill);
        }

        g.setColour (Palette::outline);
        g.drawRoundedRectangle (b, 8.0f, 1.0f);

        g.setColour (Palette::valueText);
        g.setFont (makeValueFont (11.0f));
        // The compact bar prints its own value, centred in the bar, in the monospaced value font.
        g.drawText (slider.getTextFromValue (slider.getValue()), b, juce::Justification::centred, true);
        return;
    }

    // Regular track: 12 px high, centred on the slider's middle and inset 3 px at each side; its
    // outline sits half a pixel further in.
    const float cy = fy + fh / 2.0f;
    const float s = sliderPos;

    g.setColour (Palette::well);
    g.fillRoundedRectangle (juce::Rectangle<float> (fx + 3.0f, cy - 6.0f, juce::jmax (0.0f, fw - 6.0f), 12.0f), 6.0f);
    g.setColour (Palette::outline);
    g.drawRoundedRectangle (juce::Rectangle<float> (fx + 3.5f, cy - 5.5f, juce::jmax (0.0f, fw - 7.0f), 11.0f), 6.0f, 1.0f);

    // A disabled slider shows where it stands but not an active amount.
    if (slider.isEnabled())
    {
        // The fill spans fx+5 to the thumb's centre and is at least 6 px wide.
        const auto f = juce::Rectangle<float>::leftTopRightBottom (fx + 5.0f, cy - 4.0f, juce::jmax (s, fx + 11.0f), cy + 4.0f);

        // A faint halo (alpha 0x1a, about 10%) 3 px wider than the fill on each side and 14 px
        // tall.
        g.setColour (Palette::accentViolet.withAlpha ((juce::uint8) 0x1a));
        g.fillRoundedRectangle (juce::Rectangle<float> (f.getX() - 3.0f, cy - 7.0f, juce::jmax (0.0f, f.getWidth() + 6.0f), 14.0f), 7.0f);

        // The gradient spans the whole track, so a short fill stays violet.
        g.setGradientFill (juce::ColourGradient (Palette::accentViolet, fx + 3.0f, 0.0f,
                                                 Palette::accent, fx + fw - 3.0f, 0.0f, false));
        g.fillRoundedRectangle (f, 4.0f);
    }

    // An 18 px thumb centred on sliderPos, drawn over the fill with a shadow 1.5 px lower, a
    // gradient body, a rim and a bright 4.4 px centre dot.
    const juce::Rectangle<float> thumb (s - 9.0f, cy - 9.0f, 18.0f, 18.0f);

    g.setColour (juce::Colour (0xb2050810u));
    g.fillEllipse (thumb.translated (0.0f, 1.5f));

    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff37425fu), s - 2.7f, cy - 4.5f,
                                             juce::Colour (0xff0b0f1bu), s + 5.4f, cy + 9.0f, true));
    g.fillEllipse (thumb);

    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff5b6a90u), s - 9.0f, cy - 9.0f,
                                             juce::Colour (0xff0a0e19u), s + 9.0f, cy + 9.0f, false));
    g.drawEllipse (thumb, 1.6f);

    g.setColour (juce::Colour (0xffeaf8ffu));
    g.fillEllipse (s - 2.2f, cy - 2.2f, 4.4f, 4.4f);
}

void HuxLookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool /*isButtonDown*/,
                                   int /*buttonX*/, int /*buttonY*/, int /*buttonW*/, int /*buttonH*/,
                                   juce::ComboBox& box)
{
    // One pixel narrower and offset by half a pixel so the 1 px border fits inside the bounds on
    // pixel centres; jmax guards a zero-size box.
    const float w = (float) juce::jmax (0, width - 1);
    const float h = (float) juce::jmax (0, height - 1);
    const juce::Rectangle<float> body (0.5f, 0.5f, w, h);

    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff121b2eu), 0.0f, 0.5f,
                                             juce::Colour (0xff0c1322u), 0.0f, h + 0.5f, false));
    g.fillRoundedRectangle (body, 9.0f);

    // The border takes the toggle-on colour while the popup is open.
    g.setColour (box.isPopupActive() ? Palette::toggleOnBorder : Palette::outline);
    g.drawRoundedRectangle (body, 9.0f, 1.0f);

    // The chevron spans 10 to 18 px from the right edge and 4 px vertically, centred on the box's
    // middle.
    const float right = (float) width, middle = (float) height / 2.0f;
    juce::Path chevron;
    chevron.startNewSubPath (right - 18.0f, middle - 2.0f);
    chevron.lineTo (right - 14.0f, middle + 2.0f);
    chevron.lineTo (right - 10.0f, middle - 2.0f);
    g.setColour (Palette::accent);
    g.strokePath (chevron, juce::PathStrokeType (1.6f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

juce::Font HuxLookAndFeel::getComboBoxFont (juce::ComboBox&)
{
    return makeFont (11.5f, false, 0.0f);
}

void HuxLookAndFeel::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    // The text starts inside the rounded corner and stops short of the chevron.
    label.setBounds (12, 1, box.getWidth() - 32, box.getHeight() - 2);
    // The label stops 20 px from the right, 2 px before the chevron begins; the font is set again
    // so label text matches getComboBoxFont.
    label.setFont (getComboBoxFont (box));
}

void HuxLookAndFeel::drawComboBoxTextWhenNothingSelected (juce::Graphics& g, juce::ComboBox& box, juce::Label& label)
{
    // JUCE's version lays the prompt out in the label's local bounds, i.e. from the
    // box's own corner; it belongs where a chosen item's text appears, inside the
    // label placed by positionComboBoxText, in the caption colour so it reads as a prompt.
    const auto area = getLabelBorderSize (label).subtractedFrom (label.getBounds());

    g.setColour (Palette::labelText);
    g.setFont (getComboBoxFont (box));
    // One line, shrinking horizontally as far as the label allows, as a chosen item's text would.
    g.drawFittedText (box.getTextWhenNothingSelected(), area, label.getJustificationType(), 1,
                      label.getMinimumHorizontalScale());
}
#endif
