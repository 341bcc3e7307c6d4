#pragma once

#include "tests/common/UiTestSupport.h"

#include <gtest/gtest.h>

#include <initializer_list>

// Checks both editors share in a real window on the display: resizes through
// the constrainer, and the about panel that a click on the logo opens. An
// editor type here has `resizableCorner`, `logoHit` and `aboutPanel`.
namespace testutil
{
    // A resize as a user's or a host's would go: a drag of the corner resizer,
    // or a host's constrained resize (what JUCE's LV2 and AAX wrappers ask of
    // the editor), and the size it must land at.
    struct WindowResize
    {
        enum class By { corner, host };

        const char* name;
        By by;
        int width, height;
        int expectedWidth, expectedHeight;
    };

    // Whether a click at the centre of `control` would land on the about panel.
    template <typename Editor>
    bool aboutPanelCovers (Editor& editor, juce::Component& control)
    {
        const auto centre = editor.getLocalPoint (&control, control.getLocalBounds().getCentre());
        auto* hit = editor.getComponentAt (centre);
        return hit != nullptr && (hit == editor.aboutPanel.get() || editor.aboutPanel->isParentOf (hit));
    }

    // Resizes the editor, which is on the desktop, as `resize` says; checks the
    // size it lands at and the "uiWidth" it stores; then clicks the logo and
    // checks that the panel opens over the whole window and takes the clicks
    // meant for the `covered` controls, so the canvas has followed the window.
    template <typename Editor>
    void checkResizeThenAboutPanel (Editor& editor, const juce::ValueTree& state, const WindowResize& resize,
                                    std::initializer_list<juce::Component*> covered)
    {
        SCOPED_TRACE (resize.name);
        ASSERT_NE (editor.getPeer(), nullptr);
        WindowInput input (editor);

        if (resize.by == WindowResize::By::corner)
        {
            auto* corner = editor.resizableCorner.get();
            ASSERT_NE (corner, nullptr);
            ASSERT_TRUE (corner->isShowing());
            const auto grip = editor.getLocalPoint (corner, corner->getLocalBounds().getCentre().toFloat());
            const juce::Point<float> delta ((float) (resize.width - editor.getWidth()), (float) (resize.height - editor.getHeight()));
            input.drag (editor, grip, grip + delta);
        }
        else
        {
            editor.setBoundsConstrained (editor.getBounds().withSize (resize.width, resize.height));
        }

        EXPECT_EQ (editor.getWidth(), resize.expectedWidth);
        EXPECT_EQ (editor.getHeight(), resize.expectedHeight);
        EXPECT_EQ (static_cast<int> (state.getProperty ("uiWidth")), resize.expectedWidth);

        input.click (editor.logoHit, editor.logoHit.getLocalBounds().getCentre().toFloat());
        ASSERT_TRUE (editor.aboutPanel->isShowing());
        const auto panelArea = editor.getLocalArea (editor.aboutPanel.get(), editor.aboutPanel->getLocalBounds().toFloat());
        EXPECT_NEAR (panelArea.getX(), 0.0f, 0.5f);
        EXPECT_NEAR (panelArea.getY(), 0.0f, 0.5f);
        EXPECT_NEAR (panelArea.getWidth(), (float) resize.expectedWidth, 1.0f);
        EXPECT_NEAR (panelArea.getBottom(), (float) resize.expectedHeight, 1.0f);
        for (auto* control : covered)
            EXPECT_TRUE (aboutPanelCovers (editor, *control)) << control->getName();
    }

    // A click on the logo hands the about panel the keyboard focus, so the
    // Escape key that the system sends to the focused component closes it at
    // once, each time the panel is opened.
    template <typename Editor>
    void checkEscapeClosesTheAboutPanelAfterTheLogoClick (Editor& editor)
    {
        ASSERT_NE (editor.getPeer(), nullptr);
        WindowInput input (editor);
        auto& panel = *editor.aboutPanel;
        const auto logo = editor.logoHit.getLocalBounds().getCentre().toFloat();

        for (int round = 0; round < 2; ++round)
        {
            SCOPED_TRACE (round);
            input.click (editor.logoHit, logo);
            ASSERT_TRUE (panel.isShowing());
            EXPECT_TRUE (panel.hasKeyboardFocus (false));

            EXPECT_TRUE (input.pressKey (juce::KeyPress::escapeKey, 27));
            EXPECT_FALSE (panel.isVisible());
        }
    }
}
