#include "ui/vocoder/LumtaroEditor.h"

#include "engine/vocoder/LumtaroParameters.h"
#include "ui/vocoder/IconPainters.h"

#include <LumtaroImages.h>

namespace
{
    constexpr int canvasWidth = 920;
    constexpr int minimumWidth = 644, minimumHeight = 448;
    constexpr int maximumWidth = 2024, maximumHeight = 1408;
    constexpr int tickPeriodMs = 33;
    constexpr float headerHeight = 64.0f;

    constexpr float revealStep = 0.14f;
    constexpr float meterDecay = 0.85f;
    constexpr float signalThreshold = 0.01f;
    constexpr int lampHoldTicks = 6;
    constexpr int warningAfterTicks = 45;
    constexpr int signalTicksCap = 1000;

    const juce::Identifier uiWidthProperty ("uiWidth");
    const juce::Identifier uiKeysProperty ("uiKeys");
}

LumtaroEditor::LumtaroEditor (LumtaroProcessor& processorToEdit)
    : juce::AudioProcessorEditor (processorToEdit),
      vocoderProcessor (processorToEdit),
      levelDial (processorToEdit.parameters, LumtaroParameters::level, "LEVEL", Palette::accent),
      keyboardToggle ("Keyboard", drawKeyboardIcon),
      bandDisplay (processorToEdit),
      soloToggle ("SOLO", true),
      unisonToggle ("UNISON", false),
      carrierSelector ({ { "Saw", drawSawIcon }, { "Super Saw", drawSuperSawIcon }, { "Square", drawSquareIcon } }, false),
      carrierAttachment (*processorToEdit.parameters.getParameter (LumtaroParameters::carrier),
                         [this] (float value)
                         {
                             // Host changes move the selection directly, so nothing is echoed back as a gesture.
                             const int index = juce::roundToInt (value);

                             if (index != carrierSelector.selected)
                             {
                                 carrierSelector.selected = index;
                                 carrierSelector.repaint();
                             }

                             updateCarrierControls();
                         },
                         nullptr),
      voicesStepper (processorToEdit.parameters, LumtaroParameters::voices, "VOICES"),
      pwmDial (processorToEdit.parameters, LumtaroParameters::pwm, "PWM", Palette::accent, false, 1),
      clarityDial (processorToEdit.parameters, LumtaroParameters::clarity, "CLARITY", Palette::accent, false, 0),
      formantDial (processorToEdit.parameters, LumtaroParameters::formant, "FORMANT", Palette::accent, true, 0),
      mixDial (processorToEdit.parameters, LumtaroParameters::mix, "MIX", Palette::accentViolet, false, 0),
      widthDial (processorToEdit.parameters, LumtaroParameters::width, "WIDTH", Palette::accent, false, 0),
      sustainToggle ("SUSTAIN", false),
      keyboard (processorToEdit.keyboardState, juce::KeyboardComponentBase::horizontalKeyboard)
{
    auto& parameters = vocoderProcessor.parameters;

    setLookAndFeel (&editorLookAndFeel);

    titleImage = juce::ImageCache::getFromMemory (LumtaroImages::lumtaro_logo_png, LumtaroImages::lumtaro_logo_pngSize);

    addAndMakeVisible (content);

    content.addAndMakeVisible (brand);
    brand.setBounds (262, 19, 116, 28);

    // Insertion order is also the stacking order: the keyboard row ends on top.
    for (auto* child : std::initializer_list<juce::Component*> { &levelDial, &keyboardToggle, &bandDisplay, &soloToggle,
                                                                 &unisonToggle, &carrierSelector, &voicesStepper, &pwmDial,
                                                                 &clarityDial, &formantDial, &mixDial, &widthDial,
                                                                 &sustainToggle, &keyboard })
        content.addAndMakeVisible (child);

    using ButtonAttachment = juce::AudioProcessorValueTreeState::ButtonAttachment;
    soloAttachment = std::make_unique<ButtonAttachment> (parameters, LumtaroParameters::carrierSolo, soloToggle);
    unisonAttachment = std::make_unique<ButtonAttachment> (parameters, LumtaroParameters::unison, unisonToggle);
    sustainAttachment = std::make_unique<ButtonAttachment> (parameters, LumtaroParameters::sustain, sustainToggle);

    // The attachment sets the toggle with a synchronous click, so host automation
    // of UNISON reaches the VOICES stepper through here as well.
    unisonToggle.onClick = [this] { updateCarrierControls(); };
    soloToggle.setTooltip ("Hear only the carrier");

    carrierSelector.onChange = [this] (int index) { carrierAttachment.setValueAsCompleteGesture ((float) index); };

    // The PWM knob is small enough that a value line would crowd it.
    pwmDial.showValue = false;
    pwmDial.resized();
    pwmDial.repaint();

    // Runs the carrier callback now, after UNISON is attached, so the carrier
    // controls start out right.
    carrierAttachment.sendInitialUpdate();

    keyboard.setColour (juce::MidiKeyboardComponent::whiteNoteColourId, juce::Colour (0xff0a0f1au));
    keyboard.setColour (juce::MidiKeyboardComponent::blackNoteColourId, juce::Colour (0xff080b14u));
    keyboard.setColour (juce::MidiKeyboardComponent::keySeparatorLineColourId, juce::Colour (0xff0a0f1au));
    keyboard.setColour (juce::MidiKeyboardComponent::shadowColourId, juce::Colours::transparentBlack);
    keyboard.setAvailableRange (48, 83);
    keyboard.setScrollButtonsVisible (false);
    // Typing in the host must never play notes.
    keyboard.setWantsKeyboardFocus (false);

    keyboardToggle.onClick = [this] { setKeyboardShown (keyboardToggle.getToggleState()); };

    content.addAndMakeVisible (logoHit);
    logoHit.setBounds (24, 18, 224, 30);
    logoHit.setTooltip ("About LUMTARO");

    aboutPanel = std::make_unique<AboutPanel> (
        titleImage,
        juce::ImageCache::getFromMemory (TalvanoImages::talvano_stacked_png, TalvanoImages::talvano_stacked_pngSize),
        juce::String (juce::AudioProcessor::getWrapperTypeDescription (vocoderProcessor.wrapperType)),
        WebAddresses::lumtaroPageShort, WebAddresses::lumtaroPage);
    content.addChildComponent (*aboutPanel);
    aboutPanel->setBounds (0, 0, 920, 640);

    logoHit.onClick = [this]
    {
        aboutPanel->setVisible (true);
        aboutPanel->toFront (true);
        // Escape closes the panel, so it needs the focus.
        aboutPanel->grabKeyboardFocus();
    };

    sizeConstrainer.setFixedAspectRatio (1.4375);
    sizeConstrainer.setSizeLimits (minimumWidth, minimumHeight, maximumWidth, maximumHeight);
    setConstrainer (&sizeConstrainer);
    setResizable (true, true);

    const int width = juce::jlimit (minimumWidth, maximumWidth, (int) parameters.state.getProperty (uiWidthProperty, canvasWidth));

    // The row opens in its final state: no animation when the window appears.
    const bool shown = (bool) parameters.state.getProperty (uiKeysProperty, false);
    keyboardTarget = keyboardReveal = shown ? 1.0f : 0.0f;
    keyboardToggle.setToggleState (shown, juce::dontSendNotification);

    setSize (width, juce::roundToInt (width * 640.0 / 920.0));
    startTimer (tickPeriodMs);
}

LumtaroEditor::~LumtaroEditor()
{
    setConstrainer (nullptr);
    setLookAndFeel (nullptr);
}

void LumtaroEditor::parentHierarchyChanged()
{
    // The soft shadows and glows are tuned for the software renderer; other
    // engines draw them differently.
    if (auto* peer = getPeer())
        if (peer->getCurrentRenderingEngine() != 0)
            peer->setCurrentRenderingEngine (0);
}

void LumtaroEditor::resized()
{
    const int width = getWidth();

    // A window collapsed to nothing (some hosts pass through a zero size while
    // they build their frame) has no scale to give the canvas; a zero scale
    // would make its transform singular, and storing 0 would lose the user's size.
    if (width <= 0)
        return;

    content.setBounds (0, 0, 920, 640);
    content.setTransform (juce::AffineTransform::scale ((float) width / (float) canvasWidth));

    layoutChildren();

    vocoderProcessor.parameters.state.setProperty (uiWidthProperty, width, nullptr);
    repaint();
}

void LumtaroEditor::timerCallback()
{
    if (! juce::approximatelyEqual (keyboardReveal, keyboardTarget))
    {
        keyboardReveal = keyboardTarget > keyboardReveal ? juce::jmin (keyboardReveal + revealStep, keyboardTarget)
                                                         : juce::jmax (keyboardReveal - revealStep, keyboardTarget);
        layoutChildren();
        repaint();
    }

    meterLevel = juce::jmax (meterLevel * meterDecay, vocoderProcessor.modulatorPeak.load());

    const int noteCount = (int) vocoderProcessor.noteOnCounter.load();

    if (noteCount != lastNoteCount)
    {
        lastNoteCount = noteCount;
        midiHoldTicks = lampHoldTicks;
        midiSeen = true;
    }
    else if (midiHoldTicks > 0)
    {
        --midiHoldTicks;
    }

    signalTicks = meterLevel > signalThreshold ? juce::jmin (signalTicks + 1, signalTicksCap) : 0;
    showNoMidiWarning = ! midiSeen && signalTicks > warningAfterTicks;

    // Only the header strip with the meter, the lamp and the warning changes per tick.
    const int width = getWidth();
    repaint (0, 0, width, juce::roundToInt ((float) width / (float) canvasWidth * headerHeight));
}

void LumtaroEditor::setKeyboardShown (bool shown)
{
    keyboardTarget = shown ? 1.0f : 0.0f;
    keyboardToggle.setToggleState (shown, juce::dontSendNotification);
    vocoderProcessor.parameters.state.setProperty (uiKeysProperty, shown, nullptr);
}
