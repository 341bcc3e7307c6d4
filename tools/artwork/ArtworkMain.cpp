/*
 * Renders every artwork piece and saves each as a PNG in the directory named on the command line.
 * It prints one line per file and exits with 1 if any write failed.
 */
#include "tools/artwork/Artwork.h"

#include <juce_events/juce_events.h>

#include <iostream>

// Usage: talvano_artwork <output directory>
// Writes every PNG of the kit into the directory (normally resources/).
int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: talvano_artwork <output directory>\n";
        return 2;
    }

    juce::ScopedJuceInitialiser_GUI juce;

    // A relative argument resolves against the working directory, and createDirectory also
    // succeeds when the directory already exists.
    const juce::File outputDir (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    if (! outputDir.createDirectory())
    {
        std::cerr << "cannot create " << outputDir.getFullPathName() << "\n";
        return 1;
    }

    int failures = 0;
    for (const auto& piece : artwork::allPieces())
    {
        const auto file = outputDir.getChildFile (piece.fileName);
        const bool ok = artwork::writePng (artwork::render (piece), file);
        std::cout << (ok ? "wrote " : "FAILED ") << file.getFullPathName()
                  << " (" << piece.width << " x " << piece.height << ")\n";
        // A failed piece does not stop the loop, so the remaining pieces are still written.
        failures += ok ? 0 : 1;
    }

    return failures == 0 ? 0 : 1;
}
