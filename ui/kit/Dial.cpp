#include "ui/kit/Dial.h"

#include "ui/kit/Fonts.h"
#include "ui/kit/Palette.h"

namespace
{
    int textBand (bool compact) noexcept { return compact ? 14 : 18; }
}

Dial::Dial (juce::AudioProcessorValueTreeState& state, const char* parameterID, const juce::String& labelText,
            juce::Colour accent, bool bipolar, int compactLayout)
    : label (labelText), compact (compactLayout == 1)
{
    slider.setSliderStyle (juce::Slider::RotaryVerticalDrag);
    slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    // A 270° sweep from lower left over the top to lower right.
    slider.setRotaryParameters (juce::MathConstants<float>::pi * 1.25f, juce::MathConstants<float>::pi * 2.75f, true);
    slider.setMouseDragSensitivity (190);
    slider.setScrollWheelEnabled (true);
    slider.getProperties().set ("accent", accent.toString());

    // An unknown ID would leave the attachment without a parameter to dereference;
    // the knob then stays unattached rather than taking the editor down.
    if (state.getParameter (parameterID) != nullptr)
        attachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (state, parameterID, slider);
    else
    {
        jassertfalse;
    }

    if (bipolar)
    {
        // The look-and-feel reads "zero" as a position on the track, so a range
        // without a 0 in it puts the arc's start at the nearer end, not off the track.
        const auto zero = slider.getNormalisableRange().convertTo0to1 (0.0);
        slider.getProperties().set ("zero", std::isfinite (zero) ? juce::jlimit (0.0, 1.0, zero) : 0.0);
    }

    slider.onValueChange = [this] { repaint(); };
    addAndMakeVisible (slider);
}

Dial::~Dial()
{
    // Detach before the slider goes, so the attachment never talks to a dead slider.
    attachment.reset();
}

void Dial::resized()
{
    const int w = getWidth(), h = getHeight();
    const int band = textBand (compact);

    const int labelH = juce::jmin (h, band);
    int rest = h - labelH;

    if (showValue)
        rest -= juce::jmin (rest, band);

    const int side = juce::jmin (w, rest, compact ? 58 : 96);
    slider.setBounds ((w - side) / 2, labelH + (rest - side) / 2, side, side);
}

void Dial::paint (juce::Graphics& g)
{
    const float w = (float) getWidth(), h = (float) getHeight();
    const float band = (float) textBand (compact);
    const float labelH = juce::jmin (h, band);

    g.setColour (Palette::labelText);
    g.setFont (makeFont (compact ? 9.5f : 10.0f, true, 0.2f));
    g.drawText (label, juce::Rectangle<float> (0.0f, 0.0f, w, labelH),
                compact ? juce::Justification::centred : juce::Justification::topLeft, true);

    if (showValue)
    {
        const float valueH = juce::jmin (h - labelH, band);
        g.setColour (Palette::valueText);
        g.setFont (makeValueFont (compact ? 11.0f : 12.0f));
        g.drawText (slider.getTextFromValue (slider.getValue()), juce::Rectangle<float> (0.0f, h - valueH, w, valueH),
                    juce::Justification::centred, true);
    }
}
