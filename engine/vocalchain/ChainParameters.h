#pragma once

// One block's worth of Nerrin's parameter values, each in its own unit (the
// raw value, not the normalised 0..1 form). A default-constructed record holds
// the parameter defaults, which are also the "Signature" preset.
struct ChainParameters
{
    float comp = 0.55f;
    float drive = 0.3f;
    float air = 0.65f;
    float width = 0.5f;
    float delay = 0.28f;
    int delayDiv = 1;           // index into 1/8, 1/8 dotted, 1/4, 1/4 dotted, 1/2
    float reverb = 0.35f;
    float decay = 2.8f;         // seconds
    float output = 0.0f;        // dB
    float shimmer = 0.25f;
    bool delaySync = true;
    float delayMs = 350.0f;     // free echo time
    float tempo = 100.0f;       // BPM used when the host gives none
    float lowCut = 20.0f;       // Hz; 21 or below is off
    float highCut = 20000.0f;   // Hz; 19500 or above is off
    float mix = 1.0f;
    bool unison = false;
    bool toneOn = true;
    bool spaceOn = true;
    bool echoOn = true;
    bool verbOn = true;

    // Where the cut filters switch off. The engine bypasses them there, the
    // parameter texts read "Off" and the spectrum display shades nothing.
    static constexpr bool lowCutIsOn (float hz) noexcept { return hz > 21.0f; }
    static constexpr bool highCutIsOn (float hz) noexcept { return hz < 19500.0f; }
};
