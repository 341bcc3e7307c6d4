#pragma once

#include <juce_graphics/juce_graphics.h>

// The one colour set both editors are painted with. Values are fixed ARGB so the
// two plug-ins stay identical; a colour used at a single spot stays a literal there.
namespace Palette
{
    inline const juce::Colour accent           { 0xff4fd8ffu };
    inline const juce::Colour accentViolet     { 0xff9a8bffu };
    inline const juce::Colour warning          { 0xffff9a3cu };
    inline const juce::Colour activity         { 0xff6bff94u };

    inline const juce::Colour backgroundTop    { 0xff121a2cu };
    inline const juce::Colour backgroundBottom { 0xff0b111du };
    inline const juce::Colour panelTop         { 0xff141d31u };
    inline const juce::Colour panelBottom      { 0xff0f1726u };
    inline const juce::Colour well             { 0xff070b14u };

    inline const juce::Colour outline          { 0xff26314bu };
    inline const juce::Colour cardBorder       { 0xff2d3a5au };
    inline const juce::Colour divider          { 0xff1b2540u };
    inline const juce::Colour toggleOnBorder   { 0xff17789au };

    inline const juce::Colour labelText        { 0xff8793adu };
    inline const juce::Colour valueText        { 0xccffffffu };
    inline const juce::Colour text             { 0xffe8eefbu };
    inline const juce::Colour textDisabled     { 0xff55617cu };
}
