#pragma once

#include "engine/vocoder/LumtaroProcessor.h"
#include "ui/vocoder/SegmentedControl.h"

#include <juce_gui_basics/juce_gui_basics.h>

// The layered dark frame around the band display: three one-pixel rings reaching
// 6 px outside `area`, then the well itself.
void drawPanelFrame (juce::Graphics& g, juce::Rectangle<float> area, float cornerSize);

// LED bars of the filter bank's band envelopes, with falling peak ticks, a few
// centre-frequency labels and the band-count selector bound to "bands". The bars
// follow the count the engine publishes, not the parameter, so a new selection
// shows only once the engine has switched.
class BandDisplay : public juce::Component,
                    public juce::Timer
{
public:
    explicit BandDisplay (LumtaroProcessor& processorToUse);
    ~BandDisplay() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void timerCallback() override;

    LumtaroProcessor& processor;
    SegmentedControl selector;
    juce::ParameterAttachment bandsAttachment;
    int bandCount = 16;
    float levels[32] {};
    float peaks[32] {};

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BandDisplay)
};
