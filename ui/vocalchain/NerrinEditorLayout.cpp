/*
 * Places every editor control at fixed coordinates on the 960 x 462 design canvas and paints the
 * background behind them. The upper panel holds the four section toggles and eight dials in one
 * row. The lower panel holds the filters, spectrum, mix bar and output. paint fills the whole
 * window first, then switches to design units for the logo, captions, shadows, panels and
 * dividers.
 */
#include "ui/vocalchain/NerrinEditor.h"

namespace
{
    const juce::Rectangle<float> upperPanel { 24.0f, 76.0f, 912.0f, 250.0f };
    const juce::Rectangle<float> lowerPanel { 24.0f, 340.0f, 912.0f, 100.0f };
    constexpr float panelCorner = 16.0f;

    void placeDial (Dial& dial, int x)
    {
        // Every upper dial is 100 x 132 at y 122, so only x varies.
        dial.setBounds (x, 122, 100, 132);
    }

    void placeToggle (DotToggle& toggle, int x, int y)
    {
        // The width comes from getIdealWidth, so each toggle is exactly as wide as its lamp and
        // caption.
        toggle.setBounds (x, y, toggle.getIdealWidth(), 22);
    }

    void drawPanelBody (juce::Graphics& g, const juce::Rectangle<float>& panel)
    {
        g.setGradientFill (juce::ColourGradient (Palette::panelTop, 0.0f, panel.getY(),
                                                 Palette::panelBottom, 0.0f, panel.getBottom(), false));
        g.fillRoundedRectangle (panel, panelCorner);

        g.setColour (Palette::outline);
        g.drawRoundedRectangle (panel.reduced (0.5f), panelCorner, 1.0f);

        g.setColour (juce::Colour (0x12ffffffu));
        // A faint highlight 1 px below the top edge, inset 14 px on each side to stay clear of the
        // 16 px corners.
        g.drawLine (panel.getX() + 14.0f, panel.getY() + 1.0f, panel.getRight() - 14.0f, panel.getY() + 1.0f);
    }
}

void NerrinEditor::layoutControls()
{
    presetBox.setBounds (768, 18, 168, 28);
    // Captions are derived from their controls. The preset caption spans 702 to 758 before the box
    // at 768. The tempo bar sits at 570 with its caption at 496 to 562. paint draws the text into
    // these stored areas.
    presetCaptionArea = juce::Rectangle<int> (presetBox.getX() - 66, 18, 56, 28).toFloat();
    tempoBar.setBounds (presetBox.getX() - 198, 20, 108, 24);
    tempoCaptionArea = juce::Rectangle<int> (tempoBar.getX() - 74, 18, 66, 28).toFloat();

    placeToggle (toneToggle, 42, 90);
    placeToggle (spaceToggle, 354, 90);
    placeToggle (echoToggle, 486, 90);
    placeToggle (verbToggle, 654, 90);
    placeToggle (syncToggle, 486, 264);

    placeDial (compDial, 30);
    placeDial (driveDial, 130);
    placeDial (airDial, 230);
    placeDial (widthDial, 352);
    placeDial (delayDial, 502);
    placeDial (reverbDial, 636);
    placeDial (decayDial, 736);
    placeDial (shimmerDial, 836);

    placeToggle (unisonToggle, 354, 264);

    // The note-value box and the free-time bar share one spot; SYNC decides
    // which of the two is visible.
    delayDivBox.setBounds (482, 290, 140, 26);
    delayTimeBar.setBounds (delayDivBox.getBounds());

    lowCutDial.setBounds (50, 347, 92, 86);
    highCutDial.setBounds (150, 347, 92, 86);
    spectrum.setBounds (276, 350, 258, 80);
    mixBar.setBounds (570, 368, 176, 44);
    outputDial.setBounds (794, 347, 92, 86);
}

void NerrinEditor::paint (juce::Graphics& g)
{
    const float w = static_cast<float> (getWidth());
    const float h = static_cast<float> (getHeight());

    g.setGradientFill (juce::ColourGradient (Palette::backgroundTop, 0.0f, 0.0f, Palette::backgroundBottom, 0.0f, h, false));
    g.fillAll();

    g.setGradientFill (juce::ColourGradient (juce::Colour (0x551a2b4au), 0.2f * w, 0.0f,
                                             juce::Colour (0x001a2b4au), 0.8f * w, 0.45f * h, true));
    g.fillAll();

    // From here on in design units, so the background scales with the controls.
    g.addTransform (content.getTransform());

    g.setColour (juce::Colour (0x1affffffu));
    g.drawLine (1.0f, 0.5f, 959.0f, 0.5f, 1.0f);

    g.setOpacity (1.0f);
    drawImageFitted (g, logo, { 26.0f, 17.0f, 200.0f, 30.0f }, 1.0f, { 0.0f, 0.0f },
                     juce::RectanglePlacement::xLeft | juce::RectanglePlacement::yMid);

    g.setColour (Palette::labelText);
    g.setFont (makeFont (10.0f, true, 0.2f));
    // Drawn only while the tempo bar is shown, matching updateControls.
    if (! hostTempoKnown)
        g.drawText ("TEMPO", tempoCaptionArea, juce::Justification::centredRight, true);
    g.drawText ("PRESET", presetCaptionArea, juce::Justification::centredRight, true);

    // Both shadows first, so neither panel is darkened by the other's shadow.
    for (const auto& panel : { upperPanel, lowerPanel })
        drawSoftShadow (g, panel, panelCorner, 12, 6.0f, 0.58f);

    for (const auto& panel : { upperPanel, lowerPanel })
        drawPanelBody (g, panel);

    g.setColour (Palette::divider);
    // Section separators stay inside each panel: 77 to 325 within the upper panel's 76 to 326, and
    // 341 to 439 within the lower panel's 340 to 440.
    for (const float x : { 336.0f, 468.0f, 636.0f })
        g.drawLine (x, 77.0f, x, 325.0f);
    for (const float x : { 260.0f, 550.0f, 764.0f })
        g.drawLine (x, 341.0f, x, 439.0f);
}
