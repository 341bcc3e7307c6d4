#include "engine/vocalchain/NerrinProcessor.h"
#include "ui/vocalchain/NerrinEditor.h"

#include "tests/common/DisplaySupport.h"
#include "tests/common/EditorWindowChecks.h"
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
}

// Every resize lands inside 672 x 323 .. 2112 x 1016 at 960:462, and the about
// panel then opens over the whole window.
TEST (NerrinEditorOnScreen, ResizesStayInsideTheLimitsAtTheFixedRatio)
{
    if (! test_support::haveDisplay())
        GTEST_SKIP() << "no display";

    using By = testutil::WindowResize::By;
    const testutil::WindowResize resizes[] = {
        { "corner dragged far inwards",    By::corner, 100,  80,   672,  323 },
        { "corner dragged far outwards",   By::corner, 4000, 3000, 2112, 1016 },
        { "corner dragged sideways only",  By::corner, 1100, 462,  1100, 529 },   // 529.4 rounded
        { "host asks for too little",      By::host,   300,  200,  672,  323 },
        { "host asks for too much",        By::host,   5000, 3000, 2112, 1016 },
        { "host asks for a wider shape",   By::host,   1100, 500,  1100, 529 },
        { "host asks for a taller shape",  By::host,   1100, 700,  1455, 700 },   // 1454.5 rounded
    };

    NerrinProcessor processor;
    for (const auto& resize : resizes)
    {
        auto editor = openAtDefaultSize (processor);
        ASSERT_EQ (editor->getWidth(), 960);
        testutil::checkResizeThenAboutPanel (*editor, processor.parameters.state, resize,
                                             { &editor->presetBox, &editor->spectrum });
        editor->removeFromDesktop();
    }
}

TEST (NerrinEditorOnScreen, EscapeClosesTheAboutPanelRightAfterTheLogoClick)
{
    if (! test_support::haveDisplay())
        GTEST_SKIP() << "no display";

    NerrinProcessor processor;
    auto editor = openAtDefaultSize (processor);
    testutil::checkEscapeClosesTheAboutPanelAfterTheLogoClick (*editor);
    editor->removeFromDesktop();
}
