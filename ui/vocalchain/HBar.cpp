#include "ui/vocalchain/HBar.h"

#include "ui/kit/HuxLookAndFeel.h"

namespace
{
    constexpr int labelRow = 18;
    constexpr int sliderHeight = 24;
}

HBar::HBar (juce::AudioProcessorValueTreeState& state, const char* parameterID, const juce::String& labelText,
            bool isCompact)
    : label (labelText), compact (isCompact)
{
    slider.setSliderStyle (juce::Slider::LinearHorizontal);
    slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    slider.setScrollWheelEnabled (true);
    // Set before the first paint: the look-and-feel picks the bar's form from it.
    slider.getProperties().set ("compact", compact);

    // An unknown ID would leave the attachment without a parameter to dereference;
    // the bar then stays unattached rather than taking the editor down.
    if (state.getParameter (parameterID) != nullptr)
        attachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (state, parameterID, slider);
    else
    {
        jassertfalse;
    }

    // The label row shows the value, so the whole control follows the slider.
    slider.onValueChange = [this] { repaint(); };
    addAndMakeVisible (slider);
}

HBar::~HBar()
{
    // Detach before the slider goes, so the attachment never talks to a dead slider.
    attachment.reset();
}

void HBar::setLabelImage (juce::Image image)
{
    labelImage = std::move (image);
    repaint();
}

void HBar::resized()
{
    if (compact)
    {
        slider.setBounds (getLocalBounds());
        return;
    }

    const int h = getHeight();
    const int r = juce::jmin (h, labelRow);
    slider.setBounds (0, r + (h - r - sliderHeight) / 2, getWidth(), sliderHeight);
}

void HBar::paint (juce::Graphics& g)
{
    // The look-and-feel draws the compact bar and its value.
    if (compact)
        return;

    const float w = (float) getWidth();
    const float r = (float) juce::jmin (getHeight(), labelRow);
    const juce::Rectangle<float> row (0.0f, 0.0f, w, r);

    if (labelImage.isValid())
    {
        // A fixed box, so the caption keeps its size whatever the bar's width.
        juce::Graphics::ScopedSaveState state (g);
        drawImageFitted (g, labelImage, { 0.0f, 0.0f, 200.0f, 12.0f }, 1.0f, getPosition().toFloat(),
                         juce::RectanglePlacement::xLeft | juce::RectanglePlacement::yMid);
    }
    else
    {
        g.setColour (Palette::labelText);
        g.setFont (makeFont (10.0f, true, 0.2f));
        g.drawText (label, row, juce::Justification::topLeft, true);
    }

    g.setColour (Palette::valueText);
    g.setFont (makeValueFont (12.0f));
    g.drawText (slider.getTextFromValue (slider.getValue()), row, juce::Justification::topRight, true);
}
