#pragma once

#include "engine/vocoder/LumtaroProcessor.h"
#include "ui/kit/HuxLookAndFeel.h"
#include "ui/vocoder/BandDisplay.h"
#include "ui/vocoder/HuxKeyboard.h"
#include "ui/vocoder/IconToggle.h"
#include "ui/vocoder/InlineDial.h"
#include "ui/vocoder/PillToggle.h"
#include "ui/vocoder/SegmentedControl.h"
#include "ui/vocoder/Stepper.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

// The plug-in window of both vocoder modules. Every control sits on one fixed
// 920 x 640 canvas (`content`) that is scaled uniformly to the window's width, so
// the layout is written once in design units and holds at any window size.
// The window width and whether the keyboard row is open are kept in the
// processor's parameter state, so they come back with a saved project.
class LumtaroEditor : public juce::AudioProcessorEditor,
                      public juce::Timer
{
public:
    explicit LumtaroEditor (LumtaroProcessor& processorToEdit);
    ~LumtaroEditor() override;

    void parentHierarchyChanged() override;
    void paint (juce::Graphics& g) override;
    void resized() override;
    void timerCallback() override;

    // Starts the keyboard row opening or closing; the timer animates it.
    void setKeyboardShown (bool shown);

    void layoutChildren();
    void updateCarrierControls();
    juce::Rectangle<int> getLowerPanelBounds() const;

    LumtaroProcessor& vocoderProcessor;
    HuxLookAndFeel editorLookAndFeel;
    juce::TooltipWindow tooltipWindow { this, 500 };
    juce::ComponentBoundsConstrainer sizeConstrainer;
    juce::Component content;
    juce::Image titleImage;
    TalvanoBrand brand;
    LogoHit logoHit;
    std::unique_ptr<AboutPanel> aboutPanel;
    float keyboardReveal = 1.0f;
    float keyboardTarget = 1.0f;
    InlineDial levelDial;
    IconToggle keyboardToggle;
    BandDisplay bandDisplay;
    PillToggle soloToggle;
    PillToggle unisonToggle;
    SegmentedControl carrierSelector;
    juce::ParameterAttachment carrierAttachment;
    Stepper voicesStepper;
    Dial pwmDial;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> soloAttachment;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> unisonAttachment;
    Dial clarityDial;
    Dial formantDial;
    Dial mixDial;
    Dial widthDial;
    PillToggle sustainToggle;
    HuxKeyboard keyboard;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> sustainAttachment;
    float meterLevel = 0.0f;
    int lastNoteCount = 0;
    int midiHoldTicks = 0;
    int signalTicks = 0;
    bool midiSeen = false;
    bool showNoMidiWarning = false;

private:
    // Top edge of the lower panel in design units; it follows the keyboard reveal.
    int lowerPanelTop() const;
    bool keyboardRowShown() const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LumtaroEditor)
};
