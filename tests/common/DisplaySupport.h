#pragma once

namespace test_support
{
    // Whether a display is there for tests that need real windows (CI gives
    // them a virtual one). A bare virtual display has no window manager, so
    // some of JUCE's X requests fail harmlessly; JUCE leaves X errors to the
    // application, and Xlib's default handler would end the test run, so this
    // also installs a handler that ignores them.
    bool haveDisplay();
}
