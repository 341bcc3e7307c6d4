#include "engine/vocalchain/NerrinProcessor.h"
#include "ui/vocalchain/NerrinEditor.h"

#include "tests/common/DisplaySupport.h"
#include "tests/common/UiTestSupport.h"
#include "tests/vocalchain_editor/NerrinEditorTestSupport.h"

#include <gtest/gtest.h>

// The editor in a real window on the display, driven by mouse and keyboard
// input handed to the window as the system hands it over.

namespace
{
    // The editor on the desktop at its default size.
    std::unique_ptr<NerrinEditor> openAtDefaultSize (NerrinProcessor& processor)
    {
        processor.parameters.state.removeProperty ("uiWidth", nullptr);
        return nerrin_editor_test::openOnDesktop (processor);
    }

    // Whether a click at the centre of `control` would land on the about panel.
    bool panelCovers (NerrinEditor& editor, juce::Component& control)
    {
        const auto centre = editor.getLocalPoint (&control, control.getLocalBounds().getCentre());
        auto* hit = editor.getComponentAt (centre);
        return hit != nullptr && (hit == editor.aboutPanel.get() || editor.aboutPanel->isParentOf (hit));
    }
}

// Resizes go through the editor's constrainer as a user's or a host's would: a
// drag of the corner resizer, and a host's constrained resize (what JUCE's LV2
// and AAX wrappers ask of the editor). Every one lands inside 672 x 323 ..
// 2112 x 1016 at 960:462, the canvas scales with it, and a click on the logo
// opens the about panel over the whole window.
TEST (NerrinEditorOnScreen, ResizesStayInsideTheLimitsAtTheFixedRatio)
{
    if (! test_support::haveDisplay())
        GTEST_SKIP() << "no display";

    enum class By { corner, host };
    struct Case { const char* name; By by; int width, height; int expectedWidth, expectedHeight; };

    const Case cases[] = {
        { "corner dragged far inwards",    By::corner, 100,  80,   672,  323 },
        { "corner dragged far outwards",   By::corner, 4000, 3000, 2112, 1016 },
        { "corner dragged sideways only",  By::corner, 1100, 462,  1100, 529 },   // 529.4 rounded
        { "host asks for too little",      By::host,   300,  200,  672,  323 },
        { "host asks for too much",        By::host,   5000, 3000, 2112, 1016 },
        { "host asks for a wider shape",   By::host,   1100, 500,  1100, 529 },
        { "host asks for a taller shape",  By::host,   1100, 700,  1455, 700 },   // 1454.5 rounded
    };

    NerrinProcessor processor;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto editor = openAtDefaultSize (processor);
        ASSERT_NE (editor->getPeer(), nullptr);
        ASSERT_EQ (editor->getWidth(), 960);
        testutil::WindowInput input (*editor);

        if (c.by == By::corner)
        {
            auto* corner = editor->resizableCorner.get();
            ASSERT_NE (corner, nullptr);
            ASSERT_TRUE (corner->isShowing());
            const auto grip = editor->getLocalPoint (corner, corner->getLocalBounds().getCentre().toFloat());
            const juce::Point<float> delta ((float) (c.width - editor->getWidth()), (float) (c.height - editor->getHeight()));
            input.drag (*editor, grip, grip + delta);
        }
        else
        {
            editor->setBoundsConstrained (editor->getBounds().withSize (c.width, c.height));
        }

        EXPECT_EQ (editor->getWidth(), c.expectedWidth);
        EXPECT_EQ (editor->getHeight(), c.expectedHeight);
        EXPECT_EQ (static_cast<int> (processor.parameters.state.getProperty ("uiWidth")), c.expectedWidth);

        // The canvas follows the window: the panel a click on the logo opens
        // covers the window edge to edge and takes the clicks meant for the controls.
        input.click (editor->logoHit, editor->logoHit.getLocalBounds().getCentre().toFloat());
        ASSERT_TRUE (editor->aboutPanel->isShowing());
        const auto panelArea = editor->getLocalArea (editor->aboutPanel.get(), editor->aboutPanel->getLocalBounds().toFloat());
        EXPECT_NEAR (panelArea.getX(), 0.0f, 0.5f);
        EXPECT_NEAR (panelArea.getY(), 0.0f, 0.5f);
        EXPECT_NEAR (panelArea.getWidth(), (float) c.expectedWidth, 1.0f);
        EXPECT_NEAR (panelArea.getBottom(), (float) c.expectedHeight, 1.0f);
        EXPECT_TRUE (panelCovers (*editor, editor->presetBox));
        EXPECT_TRUE (panelCovers (*editor, editor->spectrum));

        editor->removeFromDesktop();
    }
}

// A click on the logo hands the about panel the keyboard focus, so the Escape
// key that the system sends to the focused component closes it at once, each
// time the panel is opened.
TEST (NerrinEditorOnScreen, EscapeClosesTheAboutPanelRightAfterTheLogoClick)
{
    if (! test_support::haveDisplay())
        GTEST_SKIP() << "no display";

    NerrinProcessor processor;
    auto editor = openAtDefaultSize (processor);
    ASSERT_NE (editor->getPeer(), nullptr);
    testutil::WindowInput input (*editor);
    auto& panel = *editor->aboutPanel;
    const auto logo = editor->logoHit.getLocalBounds().getCentre().toFloat();

    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE (round);
        input.click (editor->logoHit, logo);
        ASSERT_TRUE (panel.isShowing());
        EXPECT_TRUE (panel.hasKeyboardFocus (false));

        EXPECT_TRUE (input.pressKey (juce::KeyPress::escapeKey, 27));
        EXPECT_FALSE (panel.isVisible());
    }

    editor->removeFromDesktop();
}
