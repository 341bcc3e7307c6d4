#include "UiTestSupport.h"

// Xlib's macros (None, Bool, Status...) collide with JUCE's names, so its
// headers come last and stay in this file.
#if JUCE_LINUX
 #include <X11/Xlib.h>
 #include <X11/Xutil.h>
#endif

#include <memory>

namespace testutil
{
#if JUCE_LINUX
namespace
{
    // One channel of a pixel, scaled from the mask's width to 8 bits.
    juce::uint8 channel (unsigned long pixel, unsigned long mask)
    {
        if (mask == 0)
            return 0;

        int shift = 0;
        while (((mask >> shift) & 1) == 0)
            ++shift;

        const auto maximum = mask >> shift;
        return (juce::uint8) (((pixel & mask) >> shift) * 255 / maximum);
    }
}

juce::Image nativeWindowPixels (void* nativeWindow)
{
    const std::unique_ptr<Display, int (*) (Display*)> display (XOpenDisplay (nullptr), XCloseDisplay);
    if (display == nullptr)
        return {};

    const auto window = (::Window) reinterpret_cast<juce::pointer_sized_uint> (nativeWindow);

    ::Window root = 0;
    int x = 0, y = 0;
    unsigned int width = 0, height = 0, border = 0, depth = 0;
    if (! XGetGeometry (display.get(), window, &root, &x, &y, &width, &height, &border, &depth))
        return {};

    // An unmapped window has no pixels; the server then answers with an error
    // (ignored by the tests' handler) and no image.
    const std::unique_ptr<XImage, int (*) (XImage*)> xImage (
        XGetImage (display.get(), window, 0, 0, width, height, AllPlanes, ZPixmap),
        [] (XImage* image) { return XDestroyImage (image); });
    if (xImage == nullptr)
        return {};

    juce::Image image (juce::Image::ARGB, (int) width, (int) height, false);
    {
        const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);
        for (int row = 0; row < (int) height; ++row)
            for (int column = 0; column < (int) width; ++column)
            {
                const auto value = XGetPixel (xImage.get(), column, row);
                pixels.setPixelColour (column, row, juce::Colour (channel (value, xImage->red_mask),
                                                                  channel (value, xImage->green_mask),
                                                                  channel (value, xImage->blue_mask)));
            }
    }

    // As JUCE's own snapshot does: the window is read in physical pixels and
    // handed back at the size components are laid out in.
    const auto* primary = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
    const auto scale = primary != nullptr ? primary->scale : 1.0;
    if (scale == 1.0)
        return image;
    return image.rescaled ((int) (width / scale), (int) (height / scale));
}
#else
juce::Image nativeWindowPixels (void* nativeWindow)
{
    return juce::createSnapshotOfNativeWindow (nativeWindow).convertedToFormat (juce::Image::ARGB);
}
#endif
}
