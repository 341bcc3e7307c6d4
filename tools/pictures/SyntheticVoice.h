#pragma once

#include <vector>

namespace pictures
{
    // A short sung phrase made from first principles, so the pictures show the
    // editors reacting to something that sounds like a voice rather than to a
    // test tone: a glottal pulse train through moving vowel formants, syllable by
    // syllable, with sibilants between some of them. Its noise comes from a
    // fixed seed, so every run gives the same samples.
    //
    // `seconds` of mono audio at `sampleRate`; the phrase repeats every
    // phraseSeconds. Peaks are normalised to -6 dBFS.
    std::vector<float> syntheticVoice (double sampleRate, double seconds);

    constexpr double phraseSeconds = 3.2;
}
