#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace pictures
{
    // The audio runs as a host would run it, in blocks of a common size, and the
    // editors are ticked by hand once per 33 ms of audio (three blocks), the period
    // of their display timers. Nothing waits on a clock, so the pictures come out
    // the same on every run and every machine with the same fonts.
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 528;
    constexpr int blocksPerTick = 3;
    constexpr int samplesPerTick = blockSize * blocksPerTick;   // 33 ms

    constexpr double secondsOf (int ticks) { return ticks * samplesPerTick / sampleRate; }

    // Plays `ticks` display ticks of the synthetic voice, on both input channels
    // (the instrument's are its side-chain): `processBlock` gets each block's
    // buffer with the voice in it, the block's MIDI (empty until it adds some),
    // the tick and the block's first sample; `tick` runs after the tick's third block.
    void playVoice (int ticks,
                    const std::function<void (juce::AudioBuffer<float>&, juce::MidiBuffer&, int tick, int firstSample)>& processBlock,
                    const std::function<void (int tick)>& tick);

    // The component at its own size, painted as it would be in its window.
    juce::Image snapshot (juce::Component& component);

    // Writes a PNG through a temporary file, so a failed run never leaves a
    // half-written picture behind. Prints what it did; false on failure.
    bool writePicture (const juce::Image& image, const char* path);

    // Checks that the scene shows what the picture is meant to show; when it
    // does not (a changed timing or threshold left the editor idle), says which
    // part is missing so no empty-looking picture replaces a good one.
    bool shows (bool condition, const char* what);

    // How both tools end: the editor's picture is written only when the scene
    // shows the product at work. Returns the tool's exit code.
    int finish (juce::Component& editor, bool showsItAtWork, const char* path);

    // The command-line contract both picture tools share: one argument, the PNG
    // to write. Returns the path, or null after printing the usage.
    const char* outputPathFrom (int argc, char** argv, const char* toolName);
}
