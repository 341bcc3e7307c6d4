#pragma once

#include <juce_graphics/juce_graphics.h>

#include <functional>
#include <vector>

namespace artwork
{
    // One image of the kit: its file name in resources/, its exact pixel size and
    // how to paint it onto a transparent canvas of that size.
    struct Piece
    {
        const char* fileName;
        int width, height;
        std::function<void (juce::Graphics&, juce::Rectangle<float>)> paint;
    };

    std::vector<Piece> allPieces();

    // Renders one piece into a fresh, transparent ARGB image of its size.
    juce::Image render (const Piece& piece);

    // Writes the image as an 8-bit RGBA PNG, replacing any existing file.
    bool writePng (const juce::Image& image, const juce::File& file);
}
