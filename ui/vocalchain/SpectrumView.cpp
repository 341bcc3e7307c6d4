/*
 * Runs a radix-2 FFT over the processor's newest output samples on a UI timer and paints the
 * result as a log-frequency curve. The constructor precomputes the Hann window, the bit-reversal
 * permutation and the twiddle tables. Each timer tick copies the ring into bit-reversed order,
 * runs the in-place butterflies, turns each bin into a tilted dB level, eases displayDb toward it
 * and then asks for a repaint. paint only reads displayDb and sampleRate, and before the first
 * tick the curve lies at floorDb. It also reads the low and high cut parameters on each paint to
 * shade the ranges they remove.
 */
#include "ui/vocalchain/SpectrumView.h"

#include "engine/vocalchain/ChainParameters.h"
#include "ui/kit/HuxLookAndFeel.h"

#include <cmath>

namespace
{
    constexpr float twoPi = 6.2831855f;
    constexpr float topMargin = 4.0f;
    constexpr float labelRow = 12.0f;
    // Left edge of the axis; xOf spans three decades above it, so the plot runs from 20 Hz to 20
    // kHz.
    constexpr float lowestHz = 20.0f;
}

SpectrumView::SpectrumView (NerrinProcessor& processorToShow)
    : processor (processorToShow)
{
    for (int i = 0; i < fftSize; ++i)
    {
        // Symmetric Hann: the last value equals the first.
        window[(size_t) i] = 0.5f - 0.5f * std::cos ((float) i * twoPi / (float) (fftSize - 1));

        // Mirrors the fftOrder low bits of i. For example, i = 3 sets bits 10 and 9, which gives
        // 1536.
        int reversed = 0;
        for (int bit = 0; bit < fftOrder; ++bit)
            reversed |= ((i >> bit) & 1) << (fftOrder - 1 - bit);
        bitReverse[(size_t) i] = reversed;
    }

    // Half a table is enough: a butterfly reads index k * step, and k < size / 2 keeps that below
    // fftSize / 2.
    for (int i = 0; i < fftSize / 2; ++i)
    {
        const float angle = (float) i * twoPi / (float) fftSize;
        cosTable[(size_t) i] = std::cos (angle);
        // The sine is stored negated, so the butterflies multiply by e^(-i·angle), which is the
        // forward transform.
        negSinTable[(size_t) i] = -std::sin (angle);
    }

    // Starting at the floor makes the first frames rise from the bottom through the attack
    // smoothing.
    displayDb.fill (floorDb);
    // A 33 ms period gives about thirty analyses a second.
    startTimer (33);
}

SpectrumView::~SpectrumView()
{
    stopTimer();
}

void SpectrumView::timerCallback()
{
    // This is re-read each tick, so binHz follows a change of rate.
    sampleRate = processor.currentSampleRate.load();

    // The acquire pairs with the audio thread's release after each block; the ring
    // elements themselves may be mid-block, which only smears one frame.
    const int writeIndex = processor.spectrumWriteIndex.load (std::memory_order_acquire);

    for (int i = 0; i < fftSize; ++i)
    {
        // Takes the fftSize samples that end just before writeIndex, oldest first; the AND wraps
        // the index into the ring, also when the difference is negative.
        const auto index = (size_t) ((writeIndex - fftSize + i) & NerrinProcessor::spectrumMask);
        const float s = processor.spectrumFifo[index].load (std::memory_order_relaxed);
        // Storing into the bit-reversed slot lets the butterflies below run in place and leave the
        // bins in natural order.
        const auto target = (size_t) bitReverse[(size_t) i];
        fftReal[target] = s * window[(size_t) i];
        fftImag[target] = 0.0f;
    }

    // Iterative decimation in time, with eleven stages of sizes 2, 4 and so on up to 2048.
    for (int size = 2; size <= fftSize; size *= 2)
    {
        const int half = size / 2;
        // Stride into the twiddle tables: 1 at the last stage, 1024 at the first, where k is only
        // ever 0.
        const int step = fftSize / size;

        for (int group = 0; group < fftSize; group += size)
            for (int k = 0; k < half; ++k)
            {
                const float c = cosTable[(size_t) (k * step)];
                const float s = negSinTable[(size_t) (k * step)];
                const auto a = (size_t) (group + k);
                const auto b = a + (size_t) half;

                // (tr, ti) is element b multiplied by the twiddle c + i·s.
                const float tr = c * fftReal[b] - s * fftImag[b];
                const float ti = s * fftReal[b] + c * fftImag[b];
                // b is built from the old value of a, so a must be overwritten only after both b
                // lines.
                fftReal[b] = fftReal[a] - tr;
                fftImag[b] = fftImag[a] - ti;
                fftReal[a] = fftReal[a] + tr;
                fftImag[a] = fftImag[a] + ti;
            }
    }

    // At 48 kHz each bin is 48000 / 2048 ≈ 23.4 Hz wide.
    const auto binHz = (float) (sampleRate / fftSize);

    for (int k = 0; k < numBins; ++k)
    {
        const auto i = (size_t) k;
        const float magnitude = std::sqrt (fftReal[i] * fftReal[i] + fftImag[i] * fftImag[i]);
        // A full-scale sine on a bin centre reads 0 dB through the Hann window.
        const float amplitude = magnitude * 4.0f / (float) fftSize;
        // Voice and music fall off towards the top; the tilt levels them out.
        const float level = 20.0f * std::log10 (juce::jmax (amplitude, 0.000001f))
                          + 4.5f * std::log2 (juce::jmax ((float) k * binHz, lowestHz) / 1000.0f);
        // The tilt adds 4.5 × 3 = 13.5 dB at 8 kHz and takes 13.5 dB off at 125 Hz. Bin 0 counts
        // as 20 Hz so log2 stays finite. Silence reads −120 dB before the tilt and is held at −84.
        const float target = juce::jmax (level, floorDb);

        // Fast attack, slow release, so peaks are seen and the curve does not flicker.
        auto& shown = displayDb[i];
        // If shown is −60 and target is −20, one tick moves shown to −36; a fall covers only 12%
        // of the gap.
        shown += (target - shown) * (target > shown ? 0.6f : 0.12f);
    }

    repaint();
}

void SpectrumView::paint (juce::Graphics& g)
{
    const float w = (float) getWidth(), h = (float) getHeight();

    g.setColour (Palette::well);
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, 10.0f);

    juce::Graphics::ScopedSaveState state (g);
    juce::Path shape;
    shape.addRoundedRectangle (0.0f, 0.0f, w, h, 10.0f);
    // Clipping to the rounded shape keeps the fill, the curve and the shading inside the rounded
    // corners.
    g.reduceClipRegion (shape);

    // Leaves 4 px above and below, then a 12 px row at the bottom for the grid labels.
    auto plot = getLocalBounds().toFloat().reduced (0.0f, topMargin);
    plot.removeFromBottom (labelRow);
    const float plotX = plot.getX(), plotW = plot.getWidth();
    const float plotH = plot.getHeight(), plotBottom = plot.getBottom();

    const auto xOf = [plotX, plotW] (float f)
    {
        // Maps 20 Hz to the left edge, 20 kHz to the right edge and 632 Hz to the middle;
        // frequencies outside that range fall off the plot and are clipped.
        return plotX + std::log (f / lowestHz) / std::log (1000.0f) * plotW;
    };
    const auto yOf = [plotBottom, plotH] (float v)
    {
        // Maps floorDb (−84) to the bottom and −6 dB to the top, and clamps anything beyond.
        return plotBottom - plotH * juce::jlimit (0.0f, 1.0f, (v - floorDb) / rangeDb);
    };

    g.setFont (juce::Font (juce::FontOptions (juce::Font::getDefaultMonospacedFontName(), 8.5f, juce::Font::plain)));

    struct GridLine { float hz; const char* text; };
    for (const auto line : { GridLine { 100.0f, "100" }, GridLine { 1000.0f, "1k" }, GridLine { 10000.0f, "10k" } })
    {
        g.setColour (Palette::divider);
        const float x = xOf (line.hz);
        g.drawVerticalLine (juce::roundToInt (x), topMargin, plotBottom);
        g.setColour (Palette::textDisabled);
        g.drawText (line.text, juce::Rectangle<float> (x - 14.0f, plotBottom + 1.0f, 28.0f, 11.0f),
                    juce::Justification::centred, true);
    }

    // One point per two pixels, so the cost follows the width, not the FFT size.
    const int n = juce::jmax (2, (int) (plotW / 2.0f));
    const auto binHz = (float) (sampleRate / fftSize);
    juce::Path curve;

    for (int i = 0; i <= n; ++i)
    {
        // The points are log-spaced to match xOf, and f1 is the next point's frequency. The loop
        // includes i = n, so the last f0 is 20 kHz.
        const float f0 = lowestHz * std::pow (1000.0f, (float) i / (float) n);
        const float f1 = lowestHz * std::pow (1000.0f, (float) (i + 1) / (float) n);
        const float lo = f0 / binHz;
        const float hi = juce::jmax (f1 / binHz, lo);
        float v = floorDb;

        // At 48 kHz the lowest points, near 20 Hz, span less than one 23.4 Hz bin, so they take
        // this branch.
        if (hi - lo < 1.0f)
        {
            // Less than a bin wide (the low end): interpolate between neighbours.
            const int j = juce::jlimit (0, numBins - 2, (int) lo);
            const float d0 = displayDb[(size_t) j], d1 = displayDb[(size_t) j + 1];
            v = d0 + (d1 - d0) * (lo - (float) j);
        }
        else
        {
            // Several bins per point (the high end): keep the peak among them.
            const int last = juce::jmin ((int) hi, numBins - 1);
            for (int j = juce::jmax ((int) lo, 0); j <= last; ++j)
                v = juce::jmax (v, displayDb[(size_t) j]);
        }

        const juce::Point<float> point (plotX + (float) i * plotW / (float) n, yOf (v));

        if (i == 0)
            curve.startNewSubPath (point);
        else
            curve.lineTo (point);
    }

    // A copy of the curve, closed down to the bottom corners, for the gradient fill underneath it.
    juce::Path area (curve);
    area.lineTo (plotX + plotW, plotBottom);
    area.lineTo (plotX, plotBottom);
    area.closeSubPath();
    g.setGradientFill (juce::ColourGradient (Palette::accent.withAlpha ((juce::uint8) 0x61), 0.0f, topMargin,
                                             Palette::accent.withAlpha ((juce::uint8) 0x05), 0.0f, plotBottom, false));
    g.fillPath (area);

    drawGlowStroke (g, curve, Palette::accent, 1.4f, 0.8f);

    // Read on every paint, which the timer drives, so the shading follows parameter changes within
    // a tick.
    const float lowCut = processor.parameters.getRawParameterValue ("lowCut")->load();
    const float highCut = processor.parameters.getRawParameterValue ("highCut")->load();
    const auto shade = Palette::accentViolet.withAlpha ((juce::uint8) 0x29);

    if (ChainParameters::lowCutIsOn (lowCut))
    {
        const float xl = xOf (lowCut);
        g.setColour (shade);
        // Shades from the plot's left edge up to the cutoff; jmax keeps the width at zero when the
        // cutoff maps left of the plot.
        g.fillRect (juce::Rectangle<float> (juce::jmin (plotX, xl), topMargin, juce::jmax (xl - plotX, 0.0f), plotH));
        g.setColour (Palette::accentViolet);
        g.drawLine (xl, topMargin, xl, plotBottom, 1.4f);
    }

    if (ChainParameters::highCutIsOn (highCut))
    {
        const float xh = xOf (highCut);
        g.setColour (shade);
        // Shades from the cutoff to the right edge, with the same clamp on width.
        g.fillRect (juce::Rectangle<float> (xh, topMargin, juce::jmax (plotX + plotW - xh, 0.0f), plotH));
        g.setColour (Palette::accentViolet);
        g.drawLine (xh, topMargin, xh, plotBottom, 1.4f);
    }

    g.setColour (Palette::outline);
    // The half-pixel inset puts the 1 px outline on pixel centres.
    g.drawRoundedRectangle (0.5f, 0.5f, juce::jmax (0.0f, w - 1.0f), juce::jmax (0.0f, h - 1.0f), 10.0f, 1.0f);
}
