#include "ui/kit/HuxLookAndFeel.h"

HuxLookAndFeel::HuxLookAndFeel()
{
    setColour (juce::ComboBox::backgroundColourId, Palette::panelBottom);
    setColour (juce::PopupMenu::backgroundColourId, Palette::panelTop);
}

HuxLookAndFeel::~HuxLookAndFeel() = default;

void HuxLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height,
                                       float sliderPosProportional, float rotaryStartAngle, float rotaryEndAngle,
                                       juce::Slider& slider)
{
    const auto& props = slider.getProperties();
    const auto accent = juce::Colour::fromString (props.getWithDefault ("accent", Palette::accent.toString()).toString());
    const auto zero = (float) (double) props.getWithDefault ("zero", 0.0);

    const float s  = (float) juce::jmin (width, height) / 100.0f;
    const float cx = (float) x + (float) width * 0.5f;
    const float cy = (float) y + (float) height * 0.5f;

    // Angles run clockwise from 12 o'clock, as JUCE's rotary parameters do.
    const auto pointAt = [cx, cy] (float angle, float radius)
    {
        return juce::Point<float> (cx + radius * std::sin (angle), cy - radius * std::cos (angle));
    };

    const float toAngle   = rotaryStartAngle + sliderPosProportional * (rotaryEndAngle - rotaryStartAngle);
    const float zeroAngle = rotaryStartAngle + zero * (rotaryEndAngle - rotaryStartAngle);
    const float trackRadius = 41.0f * s;
    const bool enabled = slider.isEnabled();

    const auto stroke = [] (float thickness)
    {
        return juce::PathStrokeType (thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
    };

    juce::Path track;
    track.addCentredArc (cx, cy, trackRadius, trackRadius, 0.0f, rotaryStartAngle, rotaryEndAngle, true);
    g.setColour (juce::Colour (0xff16203au));
    g.strokePath (track, stroke (5.0f * s));

    g.setColour (juce::Colour (0xff4a5878u));
    for (const float angle : { rotaryStartAngle, rotaryEndAngle })
    {
        const auto p = pointAt (angle, 47.5f * s);
        g.fillEllipse (p.x - 1.6f * s, p.y - 1.6f * s, 3.2f * s, 3.2f * s);
    }

    // A disabled knob shows where it stands but not an active amount.
    if (enabled && std::abs (toAngle - zeroAngle) > 0.01f)
    {
        juce::Path arc;
        arc.addCentredArc (cx, cy, trackRadius, trackRadius, 0.0f,
                           juce::jmin (zeroAngle, toAngle), juce::jmax (zeroAngle, toAngle), true);
        drawGlowStroke (g, arc, accent, 4.6f * s, 1.0f);
    }

    const float k = 30.0f * s;

    g.setColour (juce::Colour (0xb2050810u));
    g.fillEllipse (cx - k, cy - k + 2.0f * s, 2.0f * k, 2.0f * k);

    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff37425fu), cx - 0.3f * k, cy - 0.5f * k,
                                             juce::Colour (0xff0b0f1bu), cx + 0.6f * k, cy + k, true));
    g.fillEllipse (cx - k, cy - k, 2.0f * k, 2.0f * k);

    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff5b6a90u), cx - k, cy - k,
                                             juce::Colour (0xff0a0e19u), cx + k, cy + k, false));
    g.drawEllipse (cx - k, cy - k, 2.0f * k, 2.0f * k, 2.0f * s);

    const float c = 22.0f * s;
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff202a42u), cx, cy - c,
                                             juce::Colour (0xff0d1220u), cx, cy + c, false));
    g.fillEllipse (cx - c, cy - c, 2.0f * c, 2.0f * c);
    // The cap's edge stays a hairline at every size.
    g.setColour (juce::Colour (0xff0a0e19u));
    g.drawEllipse (cx - c, cy - c, 2.0f * c, 2.0f * c, 1.0f);

    juce::Path pointer;
    pointer.startNewSubPath (pointAt (toAngle, 11.0f * s));
    pointer.lineTo (pointAt (toAngle, 25.0f * s));
    g.setColour (enabled ? juce::Colour (0xffeaf8ffu) : Palette::textDisabled);
    g.strokePath (pointer, stroke (3.0f * s));
}
