/*
 * Reports whether JUCE finds a primary display and, on Linux, installs an X error handler that
 * ignores every error.
 */
#include "tests/common/DisplaySupport.h"

#include <juce_gui_basics/juce_gui_basics.h>

#if JUCE_LINUX
 #include <X11/Xlib.h>
#endif

bool test_support::haveDisplay()
{
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        return false;

   #if JUCE_LINUX
    XSetErrorHandler ([] (Display*, XErrorEvent*) { return 0; });
   #endif
    return true;
}
