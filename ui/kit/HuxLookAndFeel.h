#pragma once

// Chief header of the UI kit: editors include this one file and get the
// look-and-feel together with every shared widget, helper and colour.

#include <juce_gui_basics/juce_gui_basics.h>

#include "ui/kit/Palette.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/Glow.h"

// The look-and-feel both editors install on themselves. Rotary knobs are a
// 100-unit design scaled to the slider; the owning control picks the arc colour
// and the arc's start through the slider properties "accent" and "zero".
class HuxLookAndFeel : public juce::LookAndFeel_V4
{
public:
    HuxLookAndFeel();
    ~HuxLookAndFeel() override;

    void drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height,
                           float sliderPosProportional, float rotaryStartAngle, float rotaryEndAngle,
                           juce::Slider& slider) override;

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
