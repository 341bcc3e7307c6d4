#pragma once

#include "engine/vocalchain/NerrinProcessor.h"
#include "ui/kit/HuxLookAndFeel.h"
#include "ui/vocalchain/DotToggle.h"
#include "ui/vocalchain/HBar.h"
#include "ui/vocalchain/SpectrumView.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

// The vocal-chain module's window. Every control lives on one 960 x 462 design
// canvas that is scaled uniformly with the window width, so the layout is written
// once in design units. Controls talk to the processor only through parameter
// attachments and loadPreset; the editor keeps no parameter values of its own.
class NerrinEditor final : public juce::AudioProcessorEditor,
                           public juce::Timer
{
public:
    explicit NerrinEditor (NerrinProcessor& owner);
    ~NerrinEditor() override;

    void parentHierarchyChanged() override;
    void paint (juce::Graphics& g) override;
    void resized() override;
    void timerCallback() override;

    static constexpr int designWidth = 960;
    static constexpr int designHeight = 462;

    // Members are public so hosts of the editor (and its tests) can inspect the
    // controls; their order is the construction order, and destruction in reverse
    // releases every attachment before the control it binds.
    NerrinProcessor& processor;
    HuxLookAndFeel lookAndFeel;
    juce::Component content;
    juce::ComponentBoundsConstrainer constrainer;
    juce::Image logo;
    TalvanoBrand brand;
    LogoHit logoHit;
    std::unique_ptr<AboutPanel> aboutPanel;

    DotToggle toneToggle, spaceToggle, echoToggle, verbToggle, syncToggle, unisonToggle;

    using ButtonAttachment = juce::AudioProcessorValueTreeState::ButtonAttachment;
    std::unique_ptr<ButtonAttachment> toneAttachment, spaceAttachment, echoAttachment, verbAttachment,
                                      syncAttachment, unisonAttachment;

    Dial compDial, driveDial, airDial, widthDial, delayDial, reverbDial, decayDial, shimmerDial,
         lowCutDial, highCutDial, outputDial;

    SpectrumView spectrum;

    HBar mixBar, delayTimeBar, tempoBar;

    juce::ComboBox delayDivBox, presetBox;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ComboBoxAttachment> delayDivAttachment;

    juce::Rectangle<float> tempoCaptionArea, presetCaptionArea;
    bool hostTempoKnown = false;

    // Tooltips of the toggles and the logo need a window of their own inside a
    // plug-in, where nothing else provides one.
    juce::TooltipWindow tooltipWindow { this, 500 };

private:
    void updateControls();
    void layoutControls();
    void selectMatchingPreset();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NerrinEditor)
};
