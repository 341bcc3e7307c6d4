/*
 * Feeds an effect-variant processor a steady tone and holds a four-note chord from the first
 * block. It measures how much of the output's energy lies within half an octave of a chosen
 * frequency, and which analysis band publishes the loudest level. Formant 0 should leave the
 * energy at the tone's band. Formant 12 should move it an octave up while the loudest analysis
 * band stays the same.
 */
#include "LumtaroTestSupport.h"

#include <gtest/gtest.h>

#include <complex>

using namespace lumtaro_test;

namespace
{
    struct Result
    {
        double energyShare = 0; // share of the output's energy within half an octave of the centre
        int loudestBand = -1;   // of the published analysis levels
    };

    // A steady modulator tone at a band centre and a held carrier chord.
    Result vocode (double toneHz, double centreHz, float formant)
    {
        constexpr double rate = 48000.0;
        // 120 blocks of 512 give 61440 samples; only the last 16384 are analysed, long after the
        // chord starts at sample 0.
        constexpr int block = 512, blocks = 120, fftSize = 16384;

        auto p = std::make_unique<LumtaroProcessor> (LumtaroProcessor::Variant::effect);
        setParameter (*p, "bands", 3.0f); // 16 bands
        setParameter (*p, "formant", formant);
        setParameter (*p, "width", 1.0f);
        p->prepareToPlay (rate, block);

        std::vector<double> out;
        int t = 0;
        for (int b = 0; b < blocks; ++b)
        {
            juce::AudioBuffer<float> buffer (2, block);
            for (int i = 0; i < block; ++i, ++t)
            {
                const float v = sine (t, toneHz, rate, 0.5f);
                buffer.setSample (0, i, v);
                buffer.setSample (1, i, v);
            }
            juce::MidiBuffer midi;
            // Note-ons go only in block 0 and there are no note-offs, so the chord sounds for the
            // whole run.
            if (b == 0)
                for (int note : { 36, 43, 48, 55 })
                    midi.addEvent (juce::MidiMessage::noteOn (1, note, static_cast<juce::uint8> (110)), 0);
            p->processBlock (buffer, midi);
            for (int i = 0; i < block; ++i)
                out.push_back (0.5 * (buffer.getSample (0, i) + buffer.getSample (1, i)));
        }

        std::vector<std::complex<double>> spectrum (fftSize);
        // 61440 - 16384 = 45056, the first sample of the analysed tail.
        const size_t start = out.size() - fftSize;
        for (size_t i = 0; i < fftSize; ++i)
        {
            // The Hann window keeps a tone's energy in the bins near its frequency, so little of
            // it leaks outside the half-octave bounds.
            const double hann = 0.5 - 0.5 * std::cos (2.0 * M_PI * static_cast<double> (i) / fftSize);
            spectrum[i] = out[start + i] * hann;
        }
        fft (spectrum);

        double total = 0, inBand = 0;
        // Skips the DC bin and stops below Nyquist; each bin spans 48000 / 16384, about 2.93 Hz.
        for (size_t k = 1; k < fftSize / 2; ++k)
        {
            const double hz = static_cast<double> (k) * rate / fftSize, e = std::norm (spectrum[k]);
            total += e;
            // For a 1200 Hz centre this keeps bins between about 849 Hz and 1697 Hz.
            if (hz > centreHz / std::sqrt (2.0) && hz < centreHz * std::sqrt (2.0))
                inBand += e;
        }

        Result r;
        // A silent output gives a share of 0 rather than a division by zero.
        r.energyShare = total > 0 ? inBand / total : 0;
        float loudest = -1.0f;
        // With strict >, the lowest index wins a tie; the result stays -1 if no levels are
        // published.
        for (int i = 0; i < p->vocoderBank.bandLevelCount.load(); ++i)
            if (p->vocoderBank.bandLevels[static_cast<size_t> (i)].load() > loudest)
            {
                loudest = p->vocoderBank.bandLevels[static_cast<size_t> (i)].load();
                r.loudestBand = i;
            }
        return r;
    }
}

TEST (LumtaroBandEnergy, OutputEnergySitsAtTheModulatedBandAndFormantMovesOnlyTheCarrier)
{
    // Band 8 of 16 is centred at 120 Hz * 75^(8/15), about 1200 Hz.
    const double centre = 120.0 * std::pow (75.0, 8.0 / 15.0);

    const auto plain = vocode (centre, centre, 0.0f);
    EXPECT_EQ (plain.loudestBand, 8);
    EXPECT_GT (plain.energyShare, 0.7) << "energy around " << centre << " Hz";

    // An octave up: the carrier bands move, the analysis does not.
    const auto shifted = vocode (centre, 2.0 * centre, 12.0f);
    EXPECT_EQ (shifted.loudestBand, 8);
    EXPECT_GT (shifted.energyShare, 0.7) << "energy around " << 2.0 * centre << " Hz";
    // With formant 12, little energy should remain at the unshifted centre.
    EXPECT_LT (vocode (centre, centre, 12.0f).energyShare, 0.2);
}
