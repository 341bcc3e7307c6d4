#include "engine/vocalchain/NerrinProcessor.h"
#include "tools/pictures/PictureSupport.h"
#include "ui/vocalchain/NerrinEditor.h"

#include <algorithm>
#include <memory>

// Usage: talvano_picture_nerrin <picture.png>
//
// Nerrin's window at work: the first factory preset on the synthetic voice, the
// spectrum display showing the chain's real output.

namespace
{
    // Early in the third syllable's vowel: the display shows its harmonics and
    // formants while still holding the hiss that led into it (levels fall slowly).
    constexpr int pictureTick = 38;
    constexpr int editorTickEvery = 3;   // the editor's own timer runs at 100 ms

    bool showsTheChainAtWork (const NerrinEditor& editor)
    {
        const auto& levels = editor.spectrum.displayDb;
        const auto aboveFloor = [&levels] (size_t from, size_t to)
        {
            return std::count_if (levels.begin() + static_cast<std::ptrdiff_t> (from),
                                  levels.begin() + static_cast<std::ptrdiff_t> (to),
                                  [] (float db) { return db > SpectrumView::floorDb + 18.0f; });
        };

        // Bins are 23.4 Hz apart at 48 kHz: 8 to 128 hold the voice's body (190 Hz
        // to 3 kHz), 192 to 640 its hiss (4.5 to 15 kHz), which a vowel alone
        // leaves on the floor.
        return pictures::shows (aboveFloor (8, 128) > 80, "the voice's body in the spectrum")
            && pictures::shows (aboveFloor (192, 640) > 300, "the voice's sibilance in the spectrum")
            && pictures::shows (editor.presetBox.getSelectedId() > 0, "a preset's name in the preset box");
    }
}

int main (int argc, char** argv)
{
    const auto* path = pictures::outputPathFrom (argc, argv, "talvano_picture_nerrin");
    if (path == nullptr)
        return 2;

    juce::ScopedJuceInitialiser_GUI juce;

    NerrinProcessor processor;
    processor.loadPreset (0);
    processor.prepareToPlay (pictures::sampleRate, pictures::blockSize);

    auto editor = std::make_unique<NerrinEditor> (processor);

    pictures::playVoice (pictureTick + 1,
        [&] (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi, int, int)
        {
            processor.processBlock (buffer, midi);
        },
        [&] (int tick)
        {
            editor->spectrum.timerCallback();
            if (tick % editorTickEvery == 0)
                editor->timerCallback();
        });

    return pictures::finish (*editor, showsTheChainAtWork (*editor), path);
}
