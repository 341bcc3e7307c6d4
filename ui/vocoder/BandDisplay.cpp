/*
 * Shows the vocoder filter bank's band levels as segmented LED bars with falling peak markers, and
 * hosts a selector bound to the "bands" parameter. A timer takes one snapshot of the published
 * count and levels, clears the bars when the count changes, and eases levels and peaks toward the
 * snapshot. paint then lays out bandCount bars inside the framed well that drawPanelFrame draws.
 * The selector and the parameter talk through a ParameterAttachment: host changes move the
 * selection directly, and clicks go out as complete gestures.
 */
#include "ui/vocoder/BandDisplay.h"

#include "ui/kit/Fonts.h"
#include "ui/kit/Palette.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace
{
    // Matches the 32-entry levels and peaks arrays and the largest choice the selector offers.
    constexpr int maxBars = 32;
    constexpr int segmentsPerBar = 18;

    // Halves away from zero; roundToInt would send 0.5 to the even neighbour.
    int roundHalfAway (float value) noexcept
    {
        return static_cast<int> (std::round (value));
    }

    std::vector<SegmentedControl::Item> makeBandItems()
    {
        std::vector<SegmentedControl::Item> items;

        // Six choices; the item index is the choice index, so "32" is index 5.
        for (const auto* text : { "4", "8", "12", "16", "20", "32" })
            items.push_back ({ text, {} });

        return items;
    }

    juce::String frequencyText (int bandIndex, int numBands)
    {
        // The filter bank's centre-frequency law: 120 Hz to 9 kHz, log-spaced.
        const auto exponent = numBands <= 1 ? 0.0 : (double) bandIndex / (double) (numBands - 1);
        // With 16 bands, band 8 gives 8/15 as the exponent; 75 to that power is about 10, so the
        // band reads 1200 Hz, shown as "1.2k Hz".
        const auto hz = 120.0 * std::pow (75.0, exponent);

        if (hz >= 1000.0)
            return juce::String (hz / 1000.0, 1) + "k Hz";

        return juce::String (juce::roundToInt (hz)) + " Hz";
    }
}

void drawPanelFrame (juce::Graphics& g, juce::Rectangle<float> area, float cornerSize)
{
    const auto ring = [&] (juce::Colour colour, float grow)
    {
        g.setColour (colour);
        // Each ring's radius grows with it so the rings stay concentric, and the 0.5 px reduction
        // keeps the 1 px stroke on pixel centres.
        g.drawRoundedRectangle (area.expanded (grow).reduced (0.5f), cornerSize + grow, 1.0f);
    };

    ring (juce::Colour (0xff0a0f1a), 6.0f);
    ring (Palette::cardBorder, 5.0f);
    ring (juce::Colour (0xff111a2c), 4.0f);

    g.setColour (juce::Colour (0xff111a2c));
    // The well is filled over this block, so only a 4 px band of this colour is left around it.
    g.fillRoundedRectangle (area.expanded (4.0f), cornerSize + 4.0f);

    g.setColour (Palette::well);
    g.fillRoundedRectangle (area, cornerSize);
}

//==============================================================================
BandDisplay::BandDisplay (LumtaroProcessor& processorToUse)
    : processor (processorToUse),
      selector (makeBandItems(), true),
      bandsAttachment (*processorToUse.parameters.getParameter ("bands"),
                       [this] (float value)
                       {
                           // The item index is the choice index. Written directly so that
                           // host changes do not echo back as a gesture through onChange.
                           const auto index = roundHalfAway (value);

                           // Skips the repaint when the host sends the choice that is already
                           // shown.
                           if (index != selector.selected)
                           {
                               selector.selected = index;
                               selector.repaint();
                           }
                       },
                       nullptr)
{
    // A user selection is sent to the parameter as one complete gesture, using the item index as
    // the value.
    selector.onChange = [this] (int index) { bandsAttachment.setValueAsCompleteGesture ((float) index); };
    addAndMakeVisible (selector);
    // Runs the callback once with the current value so the selector starts out matching the
    // parameter.
    bandsAttachment.sendInitialUpdate();
    startTimer (33);
}

BandDisplay::~BandDisplay() = default;

void BandDisplay::resized()
{
    // Right edge of the inner well. The selector ends 14 px inside it.
    const auto innerRight = static_cast<int> (8.0f + juce::jmax (0.0f, (float) getWidth() - 16.0f));
    selector.setBounds (innerRight - 190, 20, 176, 26);
}

void BandDisplay::timerCallback()
{
    auto& bank = processor.vocoderBank;
    // Clamped to 32 so every index below stays inside levels and peaks.
    const auto n = juce::jmin (bank.bandLevelCount.load (std::memory_order_relaxed), maxBars);

    // Nothing is published before the processor's first block.
    if (n <= 0)
        return;

    // One snapshot per tick: the audio thread may rewrite the levels meanwhile.
    std::array<float, maxBars> published {};

    for (int i = 0; i < n; ++i)
        published[(size_t) i] = bank.bandLevels[(size_t) i].load (std::memory_order_relaxed);

    if (n != bandCount)
    {
        // Old bars belong to other frequencies; the new ones rise from silence.
        bandCount = n;
        // Peaks are cleared too, so no marker from the old layout hangs over a new band.
        std::fill (std::begin (levels), std::end (levels), 0.0f);
        std::fill (std::begin (peaks), std::end (peaks), 0.0f);
    }

    for (int i = 0; i < n; ++i)
    {
        // -62 dB .. -22 dB onto the 18 segments. Written so that a NaN lands on 0.
        auto target = (20.0f * std::log10 (published[(size_t) i] + 1e-9f) + 62.0f) / 40.0f;
        // A NaN fails the comparison and becomes 0.
        target = target > 0.0f ? juce::jmin (target, 1.0f) : 0.0f;

        auto& level = levels[i];
        // Rises by 55% of the gap per tick and falls by 14%.
        level += (target - level) * (target > level ? 0.55f : 0.14f);
        // A peak falls 0.012 per tick, about 0.36 a second at this rate, and never drops below the
        // level.
        peaks[i] = juce::jmax (peaks[i] - 0.012f, level);
    }

    repaint();
}

void BandDisplay::paint (juce::Graphics& g)
{
    const auto W = juce::jmax (0.0f, (float) getWidth() - 16.0f);
    const auto H = juce::jmax (0.0f, (float) getHeight() - 16.0f);
    const juce::Rectangle<float> inner (8.0f, 8.0f, W, H);

    drawPanelFrame (g, inner, 16.0f);

    const auto n = bandCount;
    const auto gap = n <= 8 ? 12.0f : n <= 12 ? 9.0f : n <= 20 ? 6.0f : 3.0f;
    // 52 px are kept clear: 34 on the left, where barX starts, and 18 on the right. bandCount is
    // never 0, because it starts at 16 and only positive counts are stored.
    const auto barWidth = (W - 52.0f - (float) (n - 1) * gap) / (float) n;
    const auto stride = barWidth + gap;
    // 34 px above and 32 px below are reserved; the rest is split into 18 segments.
    const auto pitch = (H - 34.0f - 32.0f) / (float) segmentsPerBar;
    const auto base = H + 8.0f - 32.0f;

    const auto barX = [&] (int i) { return 34.0f + (float) i * stride; };
    // Each segment is pitch − 3 tall from this top, which leaves a 3 px gap between segments.
    const auto segmentTop = [&] (int j) { return base - (float) (j + 1) * pitch + 1.5f; };

    g.setGradientFill (juce::ColourGradient (juce::Colour (0x00ff6e46), 0.0f, base - 60.0f,
                                             juce::Colour (0x12ff6e46), 0.0f, base, false));
    g.fillRect (juce::Rectangle<float> (8.0f, base - 60.0f, W, 60.0f));

    for (int i = 0; i < n; ++i)
    {
        const auto x = barX (i);
        // A level of 0.5 lights 9 segments.
        const auto lit = juce::jlimit (0, segmentsPerBar, roundHalfAway (levels[i] * (float) segmentsPerBar));

        if (lit > 0)
        {
            g.setColour (juce::Colour (0x1aff6e46));
            g.fillRoundedRectangle (x - 3.0f, base - (float) lit * pitch - 2.0f, barWidth + 6.0f, (float) lit * pitch + 4.0f, 4.0f);
        }

        for (int j = 0; j < segmentsPerBar; ++j)
        {
            if (j < lit)
            {
                // Orange at the bottom to pink at the top.
                const auto t = (float) j / 17.0f;
                // Green falls from 158 to 82 and blue rises from 52 to 136 across the 18 segments.
                g.setColour (juce::Colour::fromFloatRGBA (1.0f, (158.0f - 76.0f * t) / 255.0f, (52.0f + 84.0f * t) / 255.0f, 1.0f));
            }
            else
            {
                g.setColour (juce::Colour (0xff121a2c));
            }

            g.fillRoundedRectangle (x, segmentTop (j), barWidth, pitch - 3.0f, 2.0f);
        }

        // Below 0.04 a peak shows no marker.
        if (peaks[i] > 0.04f)
        {
            // A peak of 0.5 gives round(9) − 1 = 8, which is the top lit segment when the level is
            // at its peak.
            const auto k = juce::jlimit (0, segmentsPerBar - 1, roundHalfAway (peaks[i] * (float) segmentsPerBar) - 1);
            const auto y = segmentTop (k);

            g.setColour (juce::Colour (0x40c4f3ff));
            g.fillRoundedRectangle (x - 1.5f, y - 1.5f, barWidth + 3.0f, pitch, 3.0f);
            g.setColour (juce::Colour (0xffc4f3ff));
            g.fillRoundedRectangle (x, y, barWidth, pitch - 3.0f, 2.0f);
        }
    }

    g.setColour (juce::Colour (0xff5d6a87));
    g.setFont (makeValueFont (10.0f));

    const auto drawLabel = [&] (int index)
    {
        g.drawText (frequencyText (index, n),
                    juce::Rectangle<float> (barX (index) + barWidth * 0.5f - 35.0f, H - 14.0f, 70.0f, 14.0f),
                    juce::Justification::centred, true);
    };

    // First, middle and last band, each at most once: with one or two bands they coincide.
    const auto middle = (n - 1) / 2;
    drawLabel (0);

    if (middle != 0 && middle != n - 1)
        drawLabel (middle);

    if (n - 1 != 0)
        drawLabel (n - 1);

    g.setColour (Palette::labelText);
    g.setFont (makeFont (10.0f, true, 0.2f));
    // Right-aligned so the caption ends 8 px left of the selector.
    g.drawText ("BANDS", juce::Rectangle<float> ((float) selector.getX() - 68.0f, (float) selector.getY(), 60.0f, 26.0f),
                juce::Justification::centredRight, true);

    // A faint white sheen over the top 42% of the well, drawn last over the bars.
    g.setGradientFill (juce::ColourGradient (juce::Colour (0x0effffff), 8.0f, 8.0f,
                                             juce::Colour (0x00ffffff), 8.0f, 8.0f + 0.42f * H, false));
    g.fillRoundedRectangle (inner, 16.0f);
}
