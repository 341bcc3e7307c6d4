#include "ui/vocoder/LumtaroEditor.h"

#include "engine/vocoder/LumtaroParameters.h"

#include "tests/common/UiTestSupport.h"

#include <gtest/gtest.h>

// The editor's own painting, read back from software-rendered snapshots, and
// whole-window renders compared with the references in golden/. Run with
// UPDATE_GOLDEN=1 to accept the current renders as the new references.

namespace
{
    using testutil::channelDistance;
    using testutil::snapshot;

    // Pixels in the area close to the colour.
    int countNear (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour, int tolerance)
    {
        int count = 0;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (channelDistance (image.getPixelAt (x, y), colour) <= tolerance)
                    ++count;
        return count;
    }

    void mask (juce::Image& image, juce::Rectangle<int> area)
    {
        juce::Graphics g (image);
        g.setColour (juce::Colours::magenta);
        g.fillRect (area);
    }

    // `masked` covers what changes from build to build (the about panel's date).
    void checkAgainstGolden (juce::Image render, const juce::String& name, juce::Rectangle<int> masked = {})
    {
        if (! masked.isEmpty())
            mask (render, masked);

        testutil::checkAgainstGolden (render, name);
    }

    void setFromHost (LumtaroProcessor& processor, const char* id, float denormalised)
    {
        auto* p = processor.parameters.getParameter (id);
        ASSERT_NE (p, nullptr);
        p->setValueNotifyingHost (p->convertTo0to1 (denormalised));
    }

    const juce::Colour meterCool { 0xff8be9ffu };
}

//==============================================================================
TEST (LumtaroEditorPainting, MeterFillFollowsTheLevelInDecibels)
{
    LumtaroProcessor processor;
    auto editor = std::make_unique<LumtaroEditor> (processor);

    struct Case { float level; int filledUpTo; juce::Colour nearEnd; };
    // Full scale fills the 116-unit track and ends hot; -6.02 dB fills about 104.4
    // units and still ends cool (the test is above -6 dB); -60 dB draws nothing.
    const Case cases[] = {
        { 1.0f,   616, Palette::warning },
        { 0.5f,   604, meterCool },
        { 0.001f, 0,   {} },
        { 0.0f,   0,   {} },
    };

    for (const auto& c : cases)
    {
        editor->meterLevel = c.level;
        const auto image = snapshot (*editor);

        if (c.filledUpTo == 0)
        {
            for (int x = 504; x < 616; x += 4)
                EXPECT_LE (channelDistance (image.getPixelAt (x, 32), Palette::well), 2) << c.level << " at " << x;
            continue;
        }

        // Sampled on the track's middle row, away from the rounded ends.
        const auto end = image.getPixelAt (c.filledUpTo, 32);
        const float t = ((float) c.filledUpTo - 502.0f) / 116.0f;
        EXPECT_LE (channelDistance (end, Palette::accent.interpolatedWith (c.nearEnd, t)), 12) << c.level;
        EXPECT_LE (channelDistance (image.getPixelAt (506, 32), Palette::accent), 12) << c.level;

        if (c.level < 1.0f)
        {
            EXPECT_LE (channelDistance (image.getPixelAt (612, 32), Palette::well), 2) << c.level;
        }
    }
}

TEST (LumtaroEditorPainting, LampWarningAndKeyboardPanelFollowTheirState)
{
    LumtaroProcessor processor;
    auto editor = std::make_unique<LumtaroEditor> (processor);
    const juce::Rectangle<int> warningArea (364, 43, 340, 16);
    const juce::Rectangle<int> keyboardPanelEdge (135, 560, 4, 30);   // between the panel's outline and the keys

    auto image = snapshot (*editor);
    EXPECT_LE (channelDistance (image.getPixelAt (642, 32), juce::Colour (0xff1d2a26u)), 2);
    EXPECT_EQ (countNear (image, warningArea, Palette::warning, 40), 0);
    EXPECT_EQ (countNear (image, keyboardPanelEdge, Palette::well, 2), 0);

    // Steady signal, no notes: after 46 ticks the warning is painted.
    processor.modulatorPeak.store (0.4f);
    for (int tick = 0; tick < 46; ++tick)
        editor->timerCallback();
    ASSERT_TRUE (editor->showNoMidiWarning);
    image = snapshot (*editor);
    EXPECT_GT (countNear (image, warningArea, Palette::warning, 40), 40);

    // A note: the lamp lights and the warning is gone for good.
    editor->setKeyboardShown (true);
    for (int tick = 0; tick < 8; ++tick)
        editor->timerCallback();
    processor.noteOnCounter.fetch_add (1);
    editor->timerCallback();
    image = snapshot (*editor);
    EXPECT_LE (channelDistance (image.getPixelAt (642, 32), Palette::activity), 24);
    EXPECT_EQ (countNear (image, warningArea, Palette::warning, 40), 0);
    EXPECT_EQ (countNear (image, keyboardPanelEdge, Palette::well, 2), keyboardPanelEdge.getWidth() * keyboardPanelEdge.getHeight());
}

TEST (LumtaroEditorPainting, LowerPanelMovesWithTheKeyboardRow)
{
    LumtaroProcessor processor;
    auto editor = std::make_unique<LumtaroEditor> (processor);

    for (const bool shown : { false, true })
    {
        editor->setKeyboardShown (shown);
        for (int tick = 0; tick < 8; ++tick)
            editor->timerCallback();

        const int y0 = editor->getLowerPanelBounds().getY();
        const auto image = snapshot (*editor);

        // The panel's gradient starts at its top edge: just inside it is panelTop,
        // just above it the window background or the shadow, never the panel colour.
        EXPECT_LE (channelDistance (image.getPixelAt (320, y0 + 3), Palette::panelTop), 3) << shown;
        EXPECT_GT (channelDistance (image.getPixelAt (320, y0 - 3), Palette::panelTop), 3) << shown;
    }
}

TEST (LumtaroEditorPainting, PaintScalesWithTheWindow)
{
    LumtaroProcessor processor;
    processor.parameters.state.setProperty ("uiWidth", 1380, nullptr);
    auto editor = std::make_unique<LumtaroEditor> (processor);
    ASSERT_EQ (editor->getWidth(), 1380);

    editor->meterLevel = 1.0f;
    const auto image = snapshot (*editor);
    ASSERT_EQ (image.getHeight(), 960);

    // Design point (610, 32), the meter's hot end, lands at 1.5 times that.
    EXPECT_LE (channelDistance (image.getPixelAt (915, 48), Palette::accent.interpolatedWith (Palette::warning, 108.0f / 116.0f)), 12);
    // The unlit lamp's centre.
    EXPECT_LE (channelDistance (image.getPixelAt (963, 48), juce::Colour (0xff1d2a26u)), 2);
}

//==============================================================================
TEST (LumtaroEditorGolden, DefaultWindow)
{
    LumtaroProcessor processor;
    auto editor = std::make_unique<LumtaroEditor> (processor);
    ASSERT_EQ (editor->getWidth(), 920);
    checkAgainstGolden (snapshot (*editor), "lumtaro_editor_default");
}

TEST (LumtaroEditorGolden, KeyboardOpenSquareCarrierWithSignal)
{
    LumtaroProcessor processor;
    processor.parameters.state.setProperty ("uiKeys", true, nullptr);
    setFromHost (processor, LumtaroParameters::carrier, 2.0f);
    setFromHost (processor, LumtaroParameters::unison, 1.0f);
    auto editor = std::make_unique<LumtaroEditor> (processor);

    processor.noteOnCounter.store (3);
    processor.modulatorPeak.store (0.5f);
    editor->timerCallback();
    processor.keyboardState.noteOn (1, 60, 0.8f);

    checkAgainstGolden (snapshot (*editor), "lumtaro_editor_keyboard");
    processor.keyboardState.allNotesOff (1);
}

TEST (LumtaroEditorGolden, AboutOverlay)
{
    LumtaroProcessor processor;
    processor.parameters.state.setProperty ("uiWidth", 644, nullptr);
    auto editor = std::make_unique<LumtaroEditor> (processor);
    editor->logoHit.onClick();
    ASSERT_TRUE (editor->aboutPanel->isVisible());

    // The build line carries the compile date: masked, in window pixels (scale 0.7).
    const auto line = editor->getLocalArea (editor->aboutPanel.get(), juce::Rectangle<int> (290, 341, 340, 24));
    checkAgainstGolden (snapshot (*editor), "lumtaro_editor_about", line);
}
