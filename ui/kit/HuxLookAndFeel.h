#pragma once

// Chief header of the UI kit: editors include this one file and get the
// look-and-feel together with every shared widget, helper and colour.

#include <juce_gui_basics/juce_gui_basics.h>

#include "ui/kit/Palette.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/Glow.h"

// The vocal-chain module builds the kit with linear-slider and combo-box drawing
// on top of the shared knobs; the vocoder modules have neither control and keep
// JUCE's own. Every file that includes this header in one binary must agree on it.
#ifndef TALVANO_VOCAL_CHAIN_LOOK
 #define TALVANO_VOCAL_CHAIN_LOOK 0
#endif

#if TALVANO_VOCAL_CHAIN_LOOK
// A slider drawn as a bare value bar rather than a track with a thumb: its owner
// sets the property "compact" (HBar does).
bool isCompactSlider (const juce::Slider& slider);
#endif

// The look-and-feel both editors install on themselves. Rotary knobs are a
// 100-unit design scaled to the slider; the owning control picks the arc colour
// and the arc's start through the slider properties "accent" and "zero".
class HuxLookAndFeel : public juce::LookAndFeel_V4
{
public:
    HuxLookAndFeel();
    ~HuxLookAndFeel() override;

   #if TALVANO_VOCAL_CHAIN_LOOK
    void drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height,
                           float sliderPos, float minSliderPos, float maxSliderPos,
                           juce::Slider::SliderStyle style, juce::Slider& slider) override;
    int getSliderThumbRadius (juce::Slider& slider) override;
   #endif

    void drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height,
                           float sliderPosProportional, float rotaryStartAngle, float rotaryEndAngle,
                           juce::Slider& slider) override;

   #if TALVANO_VOCAL_CHAIN_LOOK
    void drawComboBox (juce::Graphics& g, int width, int height, bool isButtonDown,
                       int buttonX, int buttonY, int buttonW, int buttonH, juce::ComboBox& box) override;
    juce::Font getComboBoxFont (juce::ComboBox& box) override;
    void positionComboBoxText (juce::ComboBox& box, juce::Label& label) override;
    void drawComboBoxTextWhenNothingSelected (juce::Graphics& g, juce::ComboBox& box, juce::Label& label) override;
   #endif

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HuxLookAndFeel)
};

#include "ui/kit/SoftShadow.h"
#include "ui/kit/ImageDrawing.h"
#include "ui/kit/EmbeddedImages.h"
#include "ui/kit/Dial.h"
#include "ui/kit/LogoHit.h"
#include "ui/kit/AboutPanel.h"
#include "ui/kit/TalvanoBrand.h"
#include "ui/kit/WebAddresses.h"
