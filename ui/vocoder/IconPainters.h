#pragma once

#include "SegmentedControl.h"   // IconPainter

#include <juce_graphics/juce_graphics.h>

// The vocoder editor's small vector icons, each with the IconPainter signature: it sets
// the colour itself and draws around the box centre (the keyboard icon centres a fixed
// 18 x 14 frame in the box). None of them clips to the box.
void drawSawIcon (juce::Graphics& g, juce::Rectangle<float> box, juce::Colour colour);
void drawSuperSawIcon (juce::Graphics& g, juce::Rectangle<float> box, juce::Colour colour);
void drawSquareIcon (juce::Graphics& g, juce::Rectangle<float> box, juce::Colour colour);
void drawKeyboardIcon (juce::Graphics& g, juce::Rectangle<float> box, juce::Colour colour);
