#include "ui/vocoder/LumtaroEditor.h"

#include <cmath>

// Geometry and drawing of the editor, all in design units of the 920 x 640 canvas
// except the background, which covers the window in pixels.

namespace
{
    constexpr int hiddenPanelTop = 442;
    constexpr float keyboardRowTravel = 104.0f;
    constexpr float keyboardShownThreshold = 0.98f;
    constexpr int lowerPanelHeight = 176;
}

int LumtaroEditor::lowerPanelTop() const
{
    return hiddenPanelTop - juce::roundToInt (keyboardReveal * keyboardRowTravel);
}

bool LumtaroEditor::keyboardRowShown() const
{
    // Compared in float: the eighth animation step must reach 1.0 before the row appears,
    // and the seventh lands just below 0.98.
    return keyboardReveal > keyboardShownThreshold;
}

juce::Rectangle<int> LumtaroEditor::getLowerPanelBounds() const
{
    return { 26, lowerPanelTop(), 868, lowerPanelHeight };
}

void LumtaroEditor::layoutChildren()
{
    const int y0 = lowerPanelTop();

    // The level dial hangs off the toggle's position, so the toggle goes first.
    keyboardToggle.setBounds (856, 14, 40, 36);
    levelDial.setBounds (keyboardToggle.getX() - 154, 6, 138, 52);
    bandDisplay.setBounds (18, 56, 884, y0 - 72);

    soloToggle.setBounds (238, y0 + 14, 66, 22);
    carrierSelector.setBounds (40, y0 + 42, 264, 38);
    unisonToggle.setBounds (40, y0 + 92, 112, 30);
    voicesStepper.setBounds (44, y0 + 126, 104, 38);
    pwmDial.setBounds (190, y0 + 90, 88, 76);

    clarityDial.setBounds (332, y0 + 12, 116, 152);
    formantDial.setBounds (476, y0 + 12, 116, 152);
    mixDial.setBounds (620, y0 + 12, 116, 152);
    widthDial.setBounds (764, y0 + 12, 116, 152);

    const bool rowShown = keyboardRowShown();
    sustainToggle.setVisible (rowShown);
    keyboard.setVisible (rowShown);
    sustainToggle.setBounds (26, 561, 96, 30);
    keyboard.setBounds (140, 540, 748, 72);

    // 21 white keys across the whole width; the keyboard re-lays itself out only
    // when this actually changes, so repeated layouts leave the keys alone.
    keyboard.setKeyWidth ((float) keyboard.getWidth() / 21.0f);
}

void LumtaroEditor::updateCarrierControls()
{
    const int carrier = carrierSelector.selected;
    const bool unisonOn = unisonToggle.getToggleState();

    // The super saw has its own fixed detune stack: unison settings mean nothing there.
    unisonToggle.setVisible (carrier != 1);
    voicesStepper.setVisible (carrier != 1);
    voicesStepper.setAlpha (unisonOn ? 1.0f : 0.3f);
    voicesStepper.setInterceptsMouseClicks (unisonOn, false);
    pwmDial.setVisible (carrier == 2);
}

void LumtaroEditor::paint (juce::Graphics& g)
{
    const float w = (float) getWidth(), h = (float) getHeight();

    g.setGradientFill (juce::ColourGradient (Palette::backgroundTop, 0.0f, 0.0f, Palette::backgroundBottom, 0.0f, h, false));
    g.fillAll();

    g.setGradientFill (juce::ColourGradient (juce::Colour (0x551a2b4au), 0.2f * w, 0.0f,
                                             juce::Colour (0x001a2b4au), 0.8f * w, 0.45f * h, true));
    g.fillAll();

    g.addTransform (content.getTransform());

    const float y0 = (float) lowerPanelTop();
    const auto labelFont = makeFont (10.0f, true, 0.2f);

    // Header.
    g.setColour (juce::Colour (0x1affffffu));
    g.drawLine (1.0f, 0.5f, 919.0f, 0.5f);

    drawImageFitted (g, titleImage, { 24.0f, 21.0f, 224.0f, 23.0f }, 1.0f, { 0.0f, 0.0f },
                     juce::RectanglePlacement::xLeft | juce::RectanglePlacement::yMid);

    g.setColour (Palette::labelText);
    g.setFont (labelFont);
    g.drawText ("MODULATOR", juce::Rectangle<float> (364.0f, 22.0f, 128.0f, 20.0f), juce::Justification::centredRight, true);

    const juce::Rectangle<float> meterTrack (502.0f, 28.5f, 116.0f, 7.0f);
    g.setColour (Palette::well);
    g.fillRoundedRectangle (meterTrack, 3.5f);
    g.setColour (Palette::outline);
    g.drawRoundedRectangle (meterTrack, 3.5f, 1.0f);

    const float decibels = meterLevel > 0.0f ? juce::jmax (-60.0f, 20.0f * std::log10 (meterLevel)) : -60.0f;
    const float meterFill = juce::jlimit (0.0f, 1.0f, (decibels + 60.0f) / 60.0f);

    if (meterFill > 0.01f)
    {
        // The gradient spans the whole track, so a short bar shows only its cool start.
        const auto hot = decibels > -6.0f ? Palette::warning : juce::Colour (0xff8be9ffu);
        g.setGradientFill (juce::ColourGradient (Palette::accent, 502.0f, 0.0f, hot, 618.0f, 0.0f, false));
        g.fillRoundedRectangle (502.0f, 28.5f, juce::jmax (0.0f, meterFill * 116.0f), 7.0f, 3.5f);
    }

    if (midiHoldTicks > 0)
    {
        drawGlowDot (g, { 642.0f, 32.0f }, 4.5f, Palette::activity, 0.5f);
    }
    else
    {
        g.setColour (juce::Colour (0xff1d2a26u));
        g.fillEllipse (637.5f, 27.5f, 9.0f, 9.0f);
    }

    g.setColour (Palette::labelText);
    g.setFont (labelFont);
    g.drawText ("MIDI", juce::Rectangle<float> (654.0f, 22.0f, 44.0f, 20.0f), juce::Justification::centredLeft, true);

    if (showNoMidiWarning)
    {
        g.setColour (Palette::warning);
        g.setFont (makeFont (10.5f, false, 0.0f));
        g.drawText ("No MIDI notes received. Route a MIDI track to this plugin.",
                    juce::Rectangle<float> (364.0f, 43.0f, 340.0f, 16.0f), juce::Justification::centredRight, true);
    }

    // Shadows go down before the panels that cast them.
    drawSoftShadow (g, bandDisplay.getBounds().toFloat().reduced (8.0f).expanded (6.0f), 22.0f, 16, 8.0f, 0.65f);
    drawSoftShadow (g, getLowerPanelBounds().toFloat(), 16.0f, 12, 6.0f, 0.58f);
    drawSoftShadow (g, keyboardToggle.getBounds().toFloat(), 11.0f, 6, 3.0f, 0.45f);

    // Lower panel.
    g.setGradientFill (juce::ColourGradient (Palette::panelTop, 0.0f, y0, Palette::panelBottom, 0.0f, y0 + 176.0f, false));
    g.fillRoundedRectangle (26.0f, y0, 868.0f, 176.0f, 16.0f);

    g.setColour (Palette::outline);
    g.drawRoundedRectangle (26.5f, y0 + 0.5f, 867.0f, 175.0f, 16.0f, 1.0f);

    g.setColour (juce::Colour (0x12ffffffu));
    g.drawLine (40.0f, y0 + 1.0f, 880.0f, y0 + 1.0f);

    // One divider between the carrier section and CLARITY, then one between each pair of large dials.
    g.setColour (Palette::divider);
    for (const float x : { 318.0f, 462.0f, 606.0f, 750.0f })
        g.drawLine (x, y0 + 1.0f, x, y0 + 175.0f);

    if (keyboardRowShown())
    {
        const juce::Rectangle<float> keyboardPanel (134.0f, 534.0f, 760.0f, 84.0f);
        drawSoftShadow (g, keyboardPanel, 12.0f, 10, 5.0f, 0.45f);
        g.setColour (Palette::well);
        g.fillRoundedRectangle (keyboardPanel, 12.0f);
        g.setColour (Palette::outline);
        g.drawRoundedRectangle (keyboardPanel.reduced (0.5f), 12.0f, 1.0f);
    }

    g.setColour (Palette::labelText);
    g.setFont (labelFont);
    g.drawText ("CARRIER", juce::Rectangle<float> (40.0f, y0 + 14.0f, 100.0f, 22.0f), juce::Justification::centredLeft, true);
}
