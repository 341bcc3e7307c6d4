#pragma once

#include <juce_audio_utils/juce_audio_utils.h>

// The editor's on-screen keyboard. Key layout, mouse handling and the note state
// are JUCE's; only the look differs: dark rounded keys, cyan when down, no note
// names. Colours, range and focus behaviour are set by the owning editor.
class HuxKeyboard : public juce::MidiKeyboardComponent
{
public:
    HuxKeyboard (juce::MidiKeyboardState& stateToUse, Orientation orientationToUse = horizontalKeyboard);
    ~HuxKeyboard() override;

    void drawWhiteNote (int midiNoteNumber, juce::Graphics& g, juce::Rectangle<float> area,
                        bool isDown, bool isOver, juce::Colour lineColour, juce::Colour textColour) override;
    void drawBlackNote (int midiNoteNumber, juce::Graphics& g, juce::Rectangle<float> area,
                        bool isDown, bool isOver, juce::Colour noteFillColour) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HuxKeyboard)
};
