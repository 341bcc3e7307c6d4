#include "engine/vocoder/LumtaroParameters.h"
#include "engine/vocoder/LumtaroProcessor.h"
#include "tools/pictures/PictureSupport.h"
#include "ui/vocoder/LumtaroEditor.h"

#include <algorithm>
#include <array>
#include <memory>

// Usage: talvano_picture_lumtaro <picture.png>
//
// The vocoder's window at work: the instrument build with its keyboard row open,
// the synthetic voice on the side-chain and two chords played from MIDI, the
// second struck a few ticks before the picture is taken, so the bands move, the
// meter reads the voice, the MIDI lamp is lit and the keys of the held chord are
// down on the on-screen keyboard.

namespace
{
    constexpr std::array<int, 4> firstChord { 53, 57, 60, 64 };        // Fmaj7
    constexpr std::array<int, 5> secondChord { 50, 58, 62, 65, 69 };   // Bbmaj7 over D

    constexpr int firstChordTick = 2;
    constexpr int secondChordTick = 40;
    // Three ticks after the second chord: the lamp is still lit (it holds for six)
    // and the picture falls in the middle of the third syllable's vowel.
    constexpr int pictureTick = secondChordTick + 3;

    template <size_t size>
    void addChord (juce::MidiBuffer& midi, const std::array<int, size>& notes, bool on)
    {
        for (const int note : notes)
            midi.addEvent (on ? juce::MidiMessage::noteOn (1, note, 0.8f) : juce::MidiMessage::noteOff (1, note), 0);
    }

    void setParameter (LumtaroProcessor& processor, const char* id, float value)
    {
        auto* parameter = processor.parameters.getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }

    bool showsTheVocoderAtWork (const LumtaroEditor& editor, LumtaroProcessor& processor)
    {
        const auto& bands = editor.bandDisplay;
        const auto litBars = std::count_if (bands.levels, bands.levels + bands.bandCount,
                                            [] (float level) { return level > 0.3f; });

        const bool chordDown = std::all_of (secondChord.begin(), secondChord.end(),
                                            [&] (int note) { return processor.keyboardState.isNoteOn (1, note); });
        const bool firstChordUp = std::none_of (firstChord.begin(), firstChord.end(),
                                                [&] (int note) { return processor.keyboardState.isNoteOn (1, note); });

        return pictures::shows (editor.keyboardReveal >= 1.0f, "the keyboard row")
            && pictures::shows (editor.meterLevel > 0.1f, "the modulator meter reading the voice")
            && pictures::shows (editor.midiHoldTicks > 0, "the MIDI lamp lit")
            && pictures::shows (litBars >= bands.bandCount / 2, "most band bars lit")
            && pictures::shows (chordDown && firstChordUp, "the held chord's keys, and only those, down");
    }
}

int main (int argc, char** argv)
{
    const auto* path = pictures::outputPathFrom (argc, argv, "talvano_picture_lumtaro");
    if (path == nullptr)
        return 2;

    juce::ScopedJuceInitialiser_GUI juce;

    LumtaroProcessor processor;
    setParameter (processor, LumtaroParameters::unison, 1.0f);
    processor.parameters.state.setProperty ("uiKeys", true, nullptr);
    processor.prepareToPlay (pictures::sampleRate, pictures::blockSize);

    auto editor = std::make_unique<LumtaroEditor> (processor);

    pictures::playVoice (pictureTick + 1,
        [&] (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi, int tick, int firstSample)
        {
            const bool tickStarts = firstSample == tick * pictures::samplesPerTick;
            if (tickStarts && tick == firstChordTick)
                addChord (midi, firstChord, true);
            if (tickStarts && tick == secondChordTick)
            {
                addChord (midi, firstChord, false);
                addChord (midi, secondChord, true);
            }

            processor.processBlock (buffer, midi);
        },
        [&] (int)
        {
            editor->timerCallback();
            editor->bandDisplay.timerCallback();
        });

    return pictures::finish (*editor, showsTheVocoderAtWork (*editor, processor), path);
}
