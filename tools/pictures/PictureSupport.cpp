/*
 * Shared plumbing for the picture tools. playVoice feeds the synthetic voice block by block
 * through the caller's processing callback and runs the display tick after each group of blocks.
 * finish then takes a snapshot of the editor and writes it only if the caller's scene check, built
 * from shows, passed. The PNG goes through a temporary file, which replaces the target only after
 * a complete write.
 */
#include "tools/pictures/PictureSupport.h"

#include "tools/pictures/SyntheticVoice.h"

#include <iostream>

namespace pictures
{
void playVoice (int ticks,
                const std::function<void (juce::AudioBuffer<float>&, juce::MidiBuffer&, int, int)>& processBlock,
                const std::function<void (int)>& tick)
{
    const auto voice = syntheticVoice (sampleRate, secondsOf (ticks));
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;

    for (int t = 0; t < ticks; ++t)
    {
        for (int b = 0; b < blocksPerTick; ++b)
        {
            // Example: tick 2, block 1 starts at 2 × 1584 + 528 = 3696.
            const int firstSample = t * samplesPerTick + b * blockSize;
            for (int ch = 0; ch < 2; ++ch)
                buffer.copyFrom (ch, 0, voice.data() + firstSample, blockSize);
            // The buffer is cleared before every block, so events a callback added for one block
            // are not sent again with the next.
            midi.clear();
            processBlock (buffer, midi, t, firstSample);
        }

        // This runs once all three blocks of the tick are processed, so the display sees the whole
        // 33 ms of audio.
        tick (t);
    }
}

juce::Image snapshot (juce::Component& component)
{
    return component.createComponentSnapshot (component.getLocalBounds(), true, 1.0f);
}

bool writePicture (const juce::Image& image, const char* path)
{
    const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (path);

    if (! file.getParentDirectory().createDirectory())
    {
        std::cerr << "cannot create " << file.getParentDirectory().getFullPathName() << "\n";
        return false;
    }

    juce::TemporaryFile temporary (file);
    {
        juce::FileOutputStream out (temporary.getFile());
        juce::PNGImageFormat png;

        if (! out.openedOk() || ! png.writeImageToStream (image, out) || ! out.getStatus().wasOk())
        {
            std::cerr << "cannot write " << temporary.getFile().getFullPathName() << "\n";
            return false;
        }
    }

    if (! temporary.overwriteTargetFileWithTemporary())
    {
        std::cerr << "cannot replace " << file.getFullPathName() << "\n";
        return false;
    }

    std::cout << "wrote " << file.getFullPathName() << " (" << image.getWidth() << " x " << image.getHeight() << ")\n";
    return true;
}

bool shows (bool condition, const char* what)
{
    if (! condition)
        std::cerr << "not writing the picture: it would not show " << what << "\n";
    return condition;
}

int finish (juce::Component& editor, bool showsItAtWork, const char* path)
{
    // Short-circuit: when the scene check fails, no snapshot is taken and the existing picture
    // stays untouched, with exit code 1.
    return showsItAtWork && writePicture (snapshot (editor), path) ? 0 : 1;
}

const char* outputPathFrom (int argc, char** argv, const char* toolName)
{
    if (argc == 2)
        return argv[1];

    std::cerr << "usage: " << toolName << " <picture.png>\n";
    return nullptr;
}
}
