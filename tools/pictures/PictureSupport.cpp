#include "tools/pictures/PictureSupport.h"

#include <iostream>

namespace pictures
{
void runTicks (int ticks, const std::function<void (int, int)>& processBlock, const std::function<void (int)>& tick)
{
    for (int t = 0; t < ticks; ++t)
    {
        for (int b = 0; b < blocksPerTick; ++b)
            processBlock (t, t * samplesPerTick + b * blockSize);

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

const char* outputPathFrom (int argc, char** argv, const char* toolName)
{
    if (argc == 2)
        return argv[1];

    std::cerr << "usage: " << toolName << " <picture.png>\n";
    return nullptr;
}
}
