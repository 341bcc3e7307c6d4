#include "HostSupport.h"
#include "tests/common/DisplaySupport.h"
#include "tests/common/UiTestSupport.h"

#include "ui/kit/AboutPanel.h"
#include "ui/kit/BuildDate.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <memory>

// Each module hands the kit the day it was built from its entry point; a module
// that forgets shows no day (the kit has no fallback, which its own tests pin).
// That cannot be seen from the editors' tests, which build the editor in-process
// without an entry point, nor in their goldens, which mask the build line. So
// this opens each bundle's editor the way a DAW does, clicks its logo on screen,
// and compares the build line that the about panel paints into the window with
// the line the kit draws for the date that this bundle's own build generated.

namespace
{
    struct Module
    {
        const char* file;
        const char* target;            // the CMake target whose build dated the bundle
        juce::Point<int> logo;         // a point on the logo that opens the about panel
        juce::Rectangle<int> editor;   // the editor's default size
    };

    const Module modules[] = {
        { "Lumtaro.vst3",   "Lumtaro",   { 136, 33 }, { 920, 640 } },
        { "LumtaroFX.vst3", "LumtaroFX", { 136, 33 }, { 920, 640 } },
        { "Nerrin.vst3",    "Nerrin",    { 126, 32 }, { 960, 462 } },
    };

    // The date the module's build wrote into its generated date source.
    juce::String dateTheModuleWasBuiltWith (const Module& m)
    {
        const auto source = juce::File (TALVANO_MODULE_DATES_DIR).getChildFile (juce::String (m.target) + "_build_date.cpp")
                                .loadFileAsString();
        const auto date = source.fromFirstOccurrenceOf ("return \"", false, false).upToFirstOccurrenceOf ("\"", false, false);

        // "Dec 15 2026" or "Dec  5 2026", as __DATE__ writes it.
        const auto isMonth = juce::StringArray::fromTokens ("Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec", false)
                                 .contains (date.substring (0, 3));
        const auto isDigits = [] (const juce::String& s) { return s.isNotEmpty() && s.containsOnly ("0123456789"); };
        if (date.length() != 11 || ! isMonth || date[3] != ' ' || date[6] != ' '
            || ! isDigits (date.substring (4, 6).trimStart()) || ! isDigits (date.substring (7)))
            return {};
        return date;
    }

    bool binaryContains (const Module& m, const juce::String& text)
    {
        juce::MemoryBlock data;
        const auto so = host_test::bundle (m.file).getChildFile ("Contents/x86_64-linux")
                            .getChildFile (juce::File (m.file).getFileNameWithoutExtension() + ".so");
        if (! so.loadFileAsData (data))
            return false;
        const std::string_view bytes (static_cast<const char*> (data.getData()), data.getSize());
        return bytes.find (text.toStdString()) != std::string_view::npos;
    }

    //==============================================================================
    // The plug-in draws into its own X window inside the host's; the test finds
    // and clicks it through a connection of its own, as the user's pointer would.
    struct ScreenConnection
    {
        ScreenConnection() : display (XOpenDisplay (nullptr)) {}
        ~ScreenConnection() { if (display != nullptr) XCloseDisplay (display); }

        struct Hit
        {
            ::Window window;
            juce::Point<int> point;   // in that window
            int depth;                // 0: `top` itself
        };

        // The innermost mapped window under a point of `top`.
        Hit windowAt (::Window top, juce::Point<int> p) const
        {
            auto window = top;
            int depth = 0;
            for (; depth < 16; ++depth)
            {
                ::Window child = 0;
                int x = 0, y = 0;
                if (! XTranslateCoordinates (display, window, window, p.x, p.y, &x, &y, &child) || child == 0)
                    break;
                ::Window below = 0;
                XTranslateCoordinates (display, window, child, p.x, p.y, &x, &y, &below);
                window = child;
                p = { x, y };
            }
            return { window, p, depth };
        }

        void click (::Window window, juce::Point<int> p) const
        {
            for (const auto type : { ButtonPress, ButtonRelease })
            {
                XEvent event {};
                auto& b = event.xbutton;
                b.type = type;
                b.display = display;
                b.window = window;
                b.root = DefaultRootWindow (display);
                b.subwindow = 0;
                b.time = CurrentTime;
                b.x = p.x;
                b.y = p.y;
                XTranslateCoordinates (display, window, b.root, p.x, p.y, &b.x_root, &b.y_root, &b.subwindow);
                b.subwindow = 0;
                b.state = type == ButtonRelease ? Button1Mask : 0;
                b.button = Button1;
                b.same_screen = True;
                XSendEvent (display, window, True, type == ButtonPress ? ButtonPressMask : ButtonReleaseMask, &event);
            }
            XFlush (display);
        }

        Display* display;
    };

    // Where the build line is written: its row across the card, inside the border.
    juce::Rectangle<int> buildRow (juce::Rectangle<int> editor)
    {
        const auto card = juce::Rectangle<int> (editor.getWidth() / 2 - 190, editor.getHeight() / 2 - 160, 380, 320);
        return { card.getX() + 2, card.getY() + 182, 376, 22 };
    }

    // The row as the kit paints it with `date` set, in the panel of the editor's size.
    juce::Image expectedRow (const Module& m, const char* date)
    {
        BuildDate::set (date);
        AboutPanel panel ({}, {}, "VST3", "x", "https://talvano.example/");
        panel.setBounds (m.editor);
        const auto whole = testutil::render (m.editor.getWidth(), m.editor.getHeight(),
                                             [&panel] (juce::Graphics& g) { panel.paint (g); });
        BuildDate::set (nullptr);
        return whole.getClippedImage (buildRow (m.editor)).createCopy();
    }

    // The plug-in window's pixels in `area` (its own coordinates), as the screen shows them.
    juce::Image grab (::Window window, juce::Rectangle<int> area)
    {
        const auto whole = testutil::nativeWindowPixels (reinterpret_cast<void*> (window));
        return whole.isValid() ? whole.getClippedImage (area).createCopy() : juce::Image();
    }

    bool sameRow (const juce::Image& shown, const juce::Image& expected)
    {
        return shown.isValid() && testutil::withinGoldenLimits (testutil::compareImages (shown, expected));
    }
}

TEST (BuildDateHost, EachModuleShowsTheDayItsOwnBuildGeneratedInItsAboutPanel)
{
    if (! test_support::haveDisplay())
        GTEST_SKIP() << "no display";

    ScreenConnection screen;
    ASSERT_NE (screen.display, nullptr);

    for (const auto& m : modules)
    {
        SCOPED_TRACE (m.file);

        const auto date = dateTheModuleWasBuiltWith (m);
        ASSERT_TRUE (date.isNotEmpty()) << "no generated date for " << m.target;
        ASSERT_TRUE (binaryContains (m, date)) << "the bundle was not built with " << date;

        const auto expected = expectedRow (m, date.toRawUTF8());
        const auto undated = expectedRow (m, "");
        ASSERT_FALSE (sameRow (undated, expected)) << "the date must show in the row";

        auto loaded = host_test::load (m.file);
        std::unique_ptr<juce::AudioProcessorEditor> editor (loaded.instance->createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        ASSERT_EQ (editor->getBounds().withZeroOrigin(), m.editor);

        editor->setTopLeftPosition (0, 0);
        editor->addToDesktop (0);
        editor->setVisible (true);
        ASSERT_NE (editor->getPeer(), nullptr);
        const auto top = (::Window) reinterpret_cast<juce::pointer_sized_uint> (editor->getPeer()->getNativeHandle());

        // Wait for the plug-in's own window to be mapped under the logo: it lies
        // in the host's embedding window, which lies in the host's window.
        auto target = screen.windowAt (top, m.logo);
        for (int tries = 0; tries < 200 && target.depth < 2; ++tries)
        {
            testutil::dispatchMessagesFor (25);
            target = screen.windowAt (top, m.logo);
        }
        ASSERT_GE (target.depth, 2) << "the plug-in's window never appeared";
        testutil::dispatchMessagesFor (200);

        // The press on the logo opens the panel; it then has to be painted.
        screen.click (target.window, target.point);
        const auto pluginWindow = target.window;
        const auto rowInWindow = buildRow (m.editor) + (target.point - m.logo);

        juce::Image shown;
        for (int tries = 0; tries < 200 && ! sameRow (shown, expected); ++tries)
        {
            testutil::dispatchMessagesFor (25);
            shown = grab (pluginWindow, rowInWindow);
        }

        EXPECT_TRUE (sameRow (shown, expected))
            << "the build line does not show \"built " << date << "\" ("
            << (sameRow (shown, undated) ? "it shows no date" : "it shows something else") << "; "
            << (shown.isValid() ? testutil::compareImages (shown, expected).describe() : juce::String ("nothing read back"))
            << ")";

        if (! sameRow (shown, expected) && shown.isValid())
            testutil::writePng (shown, juce::File (TALVANO_SCREENSHOT_DIR).getChildFile (juce::String ("host_build_line_") + m.target + ".png"));

        editor->removeFromDesktop();
        editor.reset();
        testutil::dispatchMessagesFor (50);
    }
}
