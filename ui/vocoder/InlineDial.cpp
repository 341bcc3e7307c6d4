/*
 * Builds a header knob bound to one parameter, with its caption and current value painted to its
 * right. The SliderAttachment keeps slider and parameter in step, each value change repaints the
 * whole component so the read-out follows, and the look-and-feel draws the knob from the "accent"
 * and "zero" properties set here.
 */
#include "InlineDial.h"

#include "ui/kit/Fonts.h"
#include "ui/kit/Palette.h"

InlineDial::InlineDial (juce::AudioProcessorValueTreeState& state, const juce::String& parameterID,
                        const juce::String& labelText, juce::Colour accent)
    : label (labelText)
{
    slider.setSliderStyle (juce::Slider::RotaryVerticalDrag);
    slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    // The arc runs from 1.25π to 2.75π, a 270° sweep that stops at both ends.
    slider.setRotaryParameters (juce::MathConstants<float>::pi * 1.25f, juce::MathConstants<float>::pi * 2.75f, true);
    // A 160 px drag covers the full range.
    slider.setMouseDragSensitivity (160);
    slider.getProperties().set ("accent", accent.toString());

    // Created before "zero" is computed, because the attachment gives the slider the parameter's
    // range and mapping.
    attachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (state, parameterID, slider);

    // Always set, so the value arc starts at the parameter's 0 (0 dB for "level").
    slider.getProperties().set ("zero", slider.getNormalisableRange().convertTo0to1 (0.0));

    // Repaints the whole component, not just the slider, because the value text is drawn in paint.
    slider.onValueChange = [this] { repaint(); };
    addAndMakeVisible (slider);
}

InlineDial::~InlineDial() = default;

void InlineDial::resized()
{
    // A 52 × 52 knob at the left, centred vertically; the text starts 10 px to its right.
    slider.setBounds (0, (getHeight() - 52) / 2, 52, 52);
}

void InlineDial::paint (juce::Graphics& g)
{
    const float w = (float) getWidth(), h = (float) getHeight();
    const float cy = h / 2.0f;

    g.setColour (Palette::labelText);
    g.setFont (makeFont (10.0f, true, 0.2f));
    // The caption ends 4.5 px above the centre line and the value starts 4.5 px below it.
    g.drawText (label, juce::Rectangle<float> (62.0f, cy - 22.5f, w - 62.0f, 18.0f), juce::Justification::bottomLeft, true);

    g.setColour (Palette::valueText);
    g.setFont (makeValueFont (12.0f));
    // The value text uses the slider's text conversion, so it matches the parameter's formatting.
    g.drawText (slider.getTextFromValue (slider.getValue()),
                juce::Rectangle<float> (62.0f, cy + 4.5f, w - 62.0f, 18.0f), juce::Justification::topLeft, true);
}
