#pragma once

#include "engine/vocalchain/NerrinProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

// The output analyser: about thirty times a second a 2048-point FFT of the newest
// samples of the processor's output ring, smoothed and tilted by 4.5 dB per
// octave around 1 kHz, drawn on a 20 Hz to 20 kHz log axis with the ranges that
// the low and high cut remove shaded.
class SpectrumView : public juce::Component,
                     public juce::Timer
{
public:
    static constexpr int fftOrder = 11;
    static constexpr int fftSize = 1 << fftOrder;
    static constexpr int numBins = fftSize / 2 + 1;
    static constexpr float floorDb = -84.0f;
    static constexpr float rangeDb = 78.0f;

    explicit SpectrumView (NerrinProcessor& processorToShow);
    ~SpectrumView() override;

    void paint (juce::Graphics& g) override;
    void timerCallback() override;

    NerrinProcessor& processor;
    double sampleRate = 48000.0;
    // Everything a tick needs is allocated once here, so analysing allocates nothing.
    std::array<float, fftSize> window;
    std::array<float, fftSize> fftReal {};
    std::array<float, fftSize> fftImag {};
    std::array<int, fftSize> bitReverse;
    std::array<float, fftSize / 2> cosTable;
    std::array<float, fftSize / 2> negSinTable;
    std::array<float, numBins> displayDb;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SpectrumView)
};
