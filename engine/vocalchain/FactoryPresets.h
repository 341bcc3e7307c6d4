#pragma once

#include "engine/vocalchain/ChainParameters.h"

#include <array>

struct FactoryPreset
{
    const char* name;
    ChainParameters values;
};

// Presets differ only in these ten fields; everything else keeps its default,
// because loading a preset leaves the user's switches, cuts and mix alone.
constexpr FactoryPreset makeFactoryPreset (const char* name, float comp, float drive, float air,
                                           float width, float delay, int delayDiv, float reverb,
                                           float decay, float output, float shimmer)
{
    ChainParameters v {};
    v.comp = comp;
    v.drive = drive;
    v.air = air;
    v.width = width;
    v.delay = delay;
    v.delayDiv = delayDiv;
    v.reverb = reverb;
    v.decay = decay;
    v.output = output;
    v.shimmer = shimmer;
    return { name, v };
}

inline constexpr std::array<FactoryPreset, 4> factoryPresets {{
    //                 name          comp   drive  air    width  delay  div  reverb decay  out   shimmer
    makeFactoryPreset ("Signature",  0.55f, 0.3f,  0.65f, 0.5f,  0.28f, 1,   0.35f, 2.8f,  0.0f, 0.25f),
    makeFactoryPreset ("Intimate",   0.6f,  0.2f,  0.5f,  0.25f, 0.1f,  1,   0.15f, 1.4f,  0.0f, 0.0f),
    makeFactoryPreset ("Stadium",    0.5f,  0.35f, 0.7f,  0.75f, 0.4f,  2,   0.6f,  4.5f,  0.0f, 0.45f),
    makeFactoryPreset ("Dark Moody", 0.5f,  0.45f, 0.3f,  0.5f,  0.3f,  3,   0.45f, 3.2f,  0.0f, 0.15f),
}};
