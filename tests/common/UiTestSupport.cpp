/*
 * Paints components and drawing code into offscreen images, compares renders with PNG references
 * tile by tile, reads a window's on-screen pixels, records the drawing calls a paint makes, and
 * hands mouse and key events to a window's peer. A golden check runs from checkAgainstGolden
 * through throughPng and compareImages to withinGoldenLimits, and on a failure to differenceMap,
 * which calls compareImages again for each tile. RecordingContext keeps the fill and opacity that
 * setFill and setOpacity last received, so each recorded Operation carries the state in force for
 * it. A depth counter keeps the renderer's nested calls out of the list. windowPixels needs the
 * component on the desktop and serves the system queue between repaints before it reads.
 */
#include "UiTestSupport.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace juce::detail
{
    // JUCE's own step of its message loop; its modal loops are compiled out here,
    // so tests that need the windowing system's events served call it directly.
    bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace testutil
{
juce::Image render (int width, int height, const std::function<void (juce::Graphics&)>& paint, juce::Colour background)
{
    // The image is created cleared to transparent black, so a transparent background needs no
    // fill.
    juce::Image image (juce::Image::ARGB, width, height, true);
    juce::Graphics g (image);

    if (! background.isTransparent())
        g.fillAll (background);

    paint (g);
    return image;
}

juce::Image snapshot (juce::Component& component)
{
    // Scale 1.0 gives an image at the component's logical size, whatever the display scale; the
    // true argument includes the children.
    return component.createComponentSnapshot (component.getLocalBounds(), true, 1.0f);
}

juce::Image onGradient (juce::Component& component, int width, int height, juce::Point<int> origin,
                        juce::Colour top, juce::Colour bottom)
{
    // render calls the lambda before it returns, so capturing the arguments by reference cannot
    // outlive them.
    return render (width, height, [&] (juce::Graphics& g)
    {
        // The gradient runs from y 0 to the image height, so it spans the whole image rather than
        // the component's area.
        g.setGradientFill (juce::ColourGradient (top, 0.0f, 0.0f, bottom, 0.0f, (float) height, false));
        g.fillAll();
        // Moves the component's painting so its top-left corner lands at `origin` in the image.
        g.setOrigin (origin);
        // Passing false means the component's own alpha is still applied, as it would be on
        // screen.
        component.paintEntireComponent (g, false);
    });
}

juce::Colour pixel (const juce::Image& image, int x, int y)
{
    return image.getPixelAt (x, y);
}

int channelDistance (juce::Colour a, juce::Colour b)
{
    // For example (255, 10, 20, 30) against (250, 40, 20, 30) gives max (5, 30, 0, 0) = 30.
    return juce::jmax (std::abs ((int) a.getAlpha() - (int) b.getAlpha()),
                       std::abs ((int) a.getRed() - (int) b.getRed()),
                       std::abs ((int) a.getGreen() - (int) b.getGreen()),
                       std::abs ((int) a.getBlue() - (int) b.getBlue()));
}

bool sameImage (const juce::Image& a, const juce::Image& b)
{
    // Images of different sizes give -1 here, never 0, so they never count as the same.
    return meanAbsoluteDifference (a, b) == 0.0;
}

double meanAbsoluteDifference (const juce::Image& a, const juce::Image& b)
{
    if (a.getWidth() != b.getWidth() || a.getHeight() != b.getHeight())
        return -1.0;

    // Both sides are read as ARGB, so each pixel is four bytes in the same order and the bytes can
    // be compared position by position; these are premultiplied values.
    const auto ia = a.convertedToFormat (juce::Image::ARGB);
    const auto ib = b.convertedToFormat (juce::Image::ARGB);
    const juce::Image::BitmapData da (ia, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData db (ib, juce::Image::BitmapData::readOnly);

    double total = 0.0;

    for (int y = 0; y < ia.getHeight(); ++y)
        for (int x = 0; x < ia.getWidth(); ++x)
        {
            const auto* pa = da.getPixelPointer (x, y);
            const auto* pb = db.getPixelPointer (x, y);

            for (int c = 0; c < 4; ++c)
                total += std::abs ((int) pa[c] - (int) pb[c]);
        }

    // Two empty images of the same size give 0.0 instead of dividing by zero, so sameImage reports
    // them equal.
    const auto count = (double) ia.getWidth() * ia.getHeight() * 4;
    return count > 0 ? total / count : 0.0;
}

void dispatchPendingMessages (int limit)
{
    // The loop ends after `limit` messages or as soon as the call returns false; the empty body is
    // deliberate.
    for (int i = 0; i < limit && juce::detail::dispatchNextMessageOnSystemQueue (true); ++i)
    {
    }
}

void dispatchMessagesFor (int milliseconds)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;
    // A do-while serves the queue at least once, even for 0 milliseconds.
    do
    {
        dispatchPendingMessages();
        // The short sleep lets further events arrive between passes instead of spinning.
        juce::Thread::sleep (5);
    }
    while (juce::Time::getMillisecondCounter() < end);
}

juce::Image windowPixels (juce::Component& component)
{
    auto* peer = component.getPeer();
    // Without a peer the component has no window to read, so a null image is returned.
    if (peer == nullptr)
        return {};

    // The window paints through shared memory and starts its next paint only once
    // the server has reported the last one done, so the system queue is served
    // between flushes until the repaints have gone out. The server normally
    // answers within a millisecond; the rounds leave room for a busy machine.
    for (int round = 0; round < 25; ++round)
    {
        dispatchPendingMessages();
        peer->performAnyPendingRepaintsNow();
        juce::Thread::sleep (4);
    }

    // One more pass after the last round serves whatever arrived during the final sleep before the
    // pixels are read.
    dispatchPendingMessages();

    // On Linux the native handle is the X window id that nativeWindowPixels expects.
    return nativeWindowPixels (peer->getNativeHandle());
}

bool writePng (const juce::Image& image, const juce::File& file)
{
    // FileOutputStream writes from the end of an existing file, so the old file is deleted first;
    // otherwise the new PNG would be appended to the old one.
    file.getParentDirectory().createDirectory();
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat png;
    // Returns false when the file could not be opened or the PNG could not be encoded.
    return out.openedOk() && png.writeImageToStream (image, out);
}

namespace
{
    // The image as it comes back from a PNG file, without touching the disk (the
    // reference went through one; screenshot files may be shared between runs).
    juce::Image throughPng (const juce::Image& image)
    {
        juce::MemoryOutputStream out;
        juce::PNGImageFormat png;

        if (! png.writeImageToStream (image, out))
            return {};

        // The input stream reads out's buffer in place (no copy), which stays valid because out
        // lives until the end of this function.
        juce::MemoryInputStream in (out.getData(), out.getDataSize(), false);
        return png.decodeImage (in);
    }

    juce::String rectangleText (juce::Rectangle<int> r)
    {
        // Formats a rectangle as, for example, "(16, 32, 16 x 16)".
        return "(" + juce::String (r.getX()) + ", " + juce::String (r.getY()) + ", "
             + juce::String (r.getWidth()) + " x " + juce::String (r.getHeight()) + ")";
    }
}

juce::String ImageDifference::describe() const
{
    // Images of different sizes have no tile figures to report.
    if (! sameSize)
        return "sizes differ";

    return "worst tile " + rectangleText (worstTile) + " mean difference " + juce::String (worstTileMean, 3)
         + " (limit " + juce::String (goldenTileTolerance, 3) + "); "
         + juce::String (changedPixels) + " pixels differ by more than " + juce::String (goldenPixelStep)
         + " (limit " + juce::String (goldenChangedPixels) + "), most in tile " + rectangleText (busiestTile)
         + " (" + juce::String (busiestTileChangedPixels) + "); largest channel difference "
         + juce::String (largestChannelDifference) + "; whole-image mean " + juce::String (mean, 4);
}

ImageDifference compareImages (const juce::Image& rendered, const juce::Image& reference, int tileSize, int pixelStep)
{
    ImageDifference result;

    // Different sizes return with sameSize false and every other figure at zero.
    if (rendered.getWidth() != reference.getWidth() || rendered.getHeight() != reference.getHeight())
        return result;

    result.sameSize = true;
    const int w = rendered.getWidth(), h = rendered.getHeight();
    // Empty images of equal size return zeros, which pass withinGoldenLimits since a mean of 0 is
    // below goldenTolerance.
    if (w == 0 || h == 0)
        return result;

    const auto ia = rendered.convertedToFormat (juce::Image::ARGB);
    const auto ib = reference.convertedToFormat (juce::Image::ARGB);
    const juce::Image::BitmapData da (ia, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData db (ib, juce::Image::BitmapData::readOnly);

    // Rounds up so partial tiles at the right and bottom edges still count: a width of 40 with
    // 16-pixel tiles gives 3 columns, the last 8 pixels wide.
    const int tilesX = (w + tileSize - 1) / tileSize, tilesY = (h + tileSize - 1) / tileSize;
    std::vector<double> tileSums ((size_t) (tilesX * tilesY), 0.0);
    std::vector<int> tileChanged ((size_t) (tilesX * tilesY), 0);
    double total = 0.0;

    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            const auto* pa = da.getPixelPointer (x, y);
            const auto* pb = db.getPixelPointer (x, y);
            int sum = 0, largest = 0;

            for (int c = 0; c < 4; ++c)
            {
                const int d = std::abs ((int) pa[c] - (int) pb[c]);
                sum += d;
                largest = juce::jmax (largest, d);
            }

            // Tiles are numbered row by row: with 3 columns, the pixel at (20, 17) falls in tile 1
            // * 3 + 1 = 4.
            const auto tile = (size_t) ((y / tileSize) * tilesX + x / tileSize);
            tileSums[tile] += sum;
            total += sum;
            result.largestChannelDifference = juce::jmax (result.largestChannelDifference, largest);

            // The test is strict: with a step of 16 a channel difference of 16 does not count as a
            // change and 17 does.
            if (largest > pixelStep)
            {
                ++tileChanged[tile];
                ++result.changedPixels;
            }
        }

    // Divided by four channels per pixel, so this is on the same 0..255 scale as the tile means.
    result.mean = total / ((double) w * h * 4);

    for (int ty = 0; ty < tilesY; ++ty)
        for (int tx = 0; tx < tilesX; ++tx)
        {
            // Clipping to the image gives edge tiles their real size: with w 40 the third column
            // covers x 32 to 40, so its mean divides by 8 * 16 * 4.
            const auto area = juce::Rectangle<int> (tx * tileSize, ty * tileSize, tileSize, tileSize)
                                  .getIntersection ({ 0, 0, w, h });
            const auto index = (size_t) (ty * tilesX + tx);
            // Edge tiles are judged by the pixels they hold.
            const double tileMean = tileSums[index] / ((double) area.getWidth() * area.getHeight() * 4);

            // The first tile is taken outright; later ones replace it only when strictly worse, so
            // on a tie the earliest tile in row order is kept.
            if (result.worstTile.isEmpty() || tileMean > result.worstTileMean)
            {
                result.worstTile = area;
                result.worstTileMean = tileMean;
            }

            // Same rule as the worst tile: ties keep the earliest tile.
            if (result.busiestTile.isEmpty() || tileChanged[index] > result.busiestTileChangedPixels)
            {
                result.busiestTile = area;
                result.busiestTileChangedPixels = tileChanged[index];
            }
        }

    return result;
}

bool withinGoldenLimits (const ImageDifference& difference)
{
    // All four limits must hold; note that the tile and pixel limits allow equality while the
    // whole-image mean must stay strictly below.
    return difference.sameSize
        && difference.worstTileMean <= goldenTileTolerance
        && difference.changedPixels <= goldenChangedPixels
        && difference.mean < goldenTolerance;
}

namespace
{
    // Red where pixels changed beyond the step, yellow frames round failing tiles,
    // over a dimmed copy of the render.
    juce::Image differenceMap (const juce::Image& rendered, const juce::Image& reference)
    {
        // convertedToFormat can hand back the caller's image when it is already ARGB, so
        // duplicateIfShared gives the map its own pixels before anything is drawn on it.
        auto map = rendered.convertedToFormat (juce::Image::ARGB);
        map.duplicateIfShared();
        juce::Graphics g (map);
        // A 60 % black wash over the render leaves the red and yellow marks easy to see.
        g.fillAll (juce::Colours::black.withAlpha (0.6f));

        // Pixels are read from the two inputs, not from the dimmed map, and compared as
        // unpremultiplied colours by their largest channel difference.
        for (int y = 0; y < map.getHeight(); ++y)
            for (int x = 0; x < map.getWidth(); ++x)
                if (channelDistance (rendered.getPixelAt (x, y), reference.getPixelAt (x, y)) > goldenPixelStep)
                    map.setPixelAt (x, y, juce::Colours::red);

        g.setColour (juce::Colours::yellow);
        // Each tile is cut out of both images and judged by the whole-image mean compareImages
        // gives for the cut, which is that tile's mean; tiles past the edges are clipped by
        // getClippedImage.
        for (int y = 0; y < map.getHeight(); y += goldenTileSize)
            for (int x = 0; x < map.getWidth(); x += goldenTileSize)
            {
                const auto tile = juce::Rectangle<int> (x, y, goldenTileSize, goldenTileSize);
                const auto clipped = [&] (const juce::Image& image) { return image.getClippedImage (tile); };
                if (compareImages (clipped (rendered), clipped (reference)).mean > goldenTileTolerance)
                    g.drawRect (tile);
            }

        return map;
    }
}

void checkAgainstGolden (const juce::Image& image, const juce::String& name,
                         const juce::File& goldenDirectory, const juce::File& screenshotDirectory)
{
    const auto fileName = name + ".png";
    const auto shot = screenshotDirectory.getChildFile (fileName);
    const auto diffShot = screenshotDirectory.getChildFile (name + ".diff.png");
    // The render is written on every run, so it can be inspected whether the check passes or
    // fails.
    ASSERT_TRUE (writePng (image, shot));
    // An old difference map is removed so a leftover file never appears to belong to a passing
    // render.
    diffShot.deleteFile();

    const auto golden = goldenDirectory.getChildFile (fileName);

    // In update mode the render becomes the reference and no comparison is made.
    if (juce::SystemStats::getEnvironmentVariable ("UPDATE_GOLDEN", "") == "1")
    {
        ASSERT_TRUE (writePng (image, golden));
        return;
    }

    ASSERT_TRUE (golden.existsAsFile()) << "missing reference " << golden.getFullPathName()
                                        << " (run with UPDATE_GOLDEN=1 to create it)";

    // Both sides through a PNG round trip, as the reference went through one.
    const auto reference = juce::ImageFileFormat::loadFrom (golden);
    // Both sides go through PNG, so whatever the encoding changes, such as converting
    // premultiplied pixels, changes them alike.
    const auto rendered = throughPng (image);
    ASSERT_TRUE (reference.isValid());
    ASSERT_TRUE (rendered.isValid());

    const auto difference = compareImages (rendered, reference);
    // The size check asserts and stops here, so a size mismatch is reported with both sizes
    // instead of through describe.
    ASSERT_TRUE (difference.sameSize) << name << ": size " << rendered.getWidth() << " x " << rendered.getHeight()
                                      << " against " << reference.getWidth() << " x " << reference.getHeight();

    if (! withinGoldenLimits (difference))
    {
        // The map is written before the failure is added so the message can point to it; its write
        // result is not checked.
        writePng (differenceMap (rendered, reference), diffShot);
        ADD_FAILURE() << name << " differs from its reference: " << difference.describe()
                      << "\n  render " << shot.getFullPathName() << "\n  where  " << diffShot.getFullPathName();
    }
}

//==============================================================================
RecordingContext::RecordingContext (const juce::Image& target)
    : juce::LowLevelGraphicsSoftwareRenderer (target)
{
}

// Copies the matching operations in the order they were recorded.
std::vector<Operation> ofKind (const std::vector<Operation>& operations, Operation::Kind kind)
{
    std::vector<Operation> result;
    for (const auto& op : operations)
        if (op.kind == kind)
            result.push_back (op);
    return result;
}

std::vector<Operation> RecordingContext::ofKind (Operation::Kind kind) const
{
    return testutil::ofKind (operations, kind);
}

// The returned reference points into operations and is only usable until the next push_back; the
// recording macro fills it in right away.
Operation& RecordingContext::record (Operation::Kind kind)
{
    operations.push_back ({});
    auto& op = operations.back();
    op.kind = kind;
    // Fill, opacity, pixel scale and clip are taken as they stand at the moment of the call.
    op.fill = currentFill;
    op.opacity = currentOpacity;
    op.scale = getPhysicalPixelScaleFactor();
    op.clip = getClipBounds();
    return op;
}

void RecordingContext::setFill (const juce::FillType& fill)
{
    currentFill = fill;
    // A new fill brings its own opacity, so setFill resets what an earlier setOpacity set, and a
    // later setOpacity overrides the fill's.
    currentOpacity = fill.getOpacity();
    LowLevelGraphicsSoftwareRenderer::setFill (fill);
}

void RecordingContext::setOpacity (float opacity)
{
    currentOpacity = opacity;
    LowLevelGraphicsSoftwareRenderer::setOpacity (opacity);
}

// Records the call unless it came from inside another recorded call, then
// lets the software renderer draw it.
#define TALVANO_RECORD(kindName, setup, forward) \
    if (depth == 0) { auto& op = record (Operation::Kind::kindName); setup; } \
    ++depth; forward; --depth;

// Only calls arriving at depth 0 are recorded; any overridden method the base renderer calls while
// depth is raised still draws but leaves no entry.
void RecordingContext::strokePath (const juce::Path& p, const juce::PathStrokeType& type, const juce::AffineTransform& t)
{
    // The stroke thickness is copied into thickness so strokes, outlines and lines can be checked
    // the same way.
    TALVANO_RECORD (strokePath, (op.path = p, op.stroke = type, op.thickness = type.getStrokeThickness(), op.transform = t),
                    LowLevelGraphicsSoftwareRenderer::strokePath (p, type, t))
}

void RecordingContext::fillPath (const juce::Path& p, const juce::AffineTransform& t)
{
    // The recorded area is the path's bounds before the transform is applied.
    TALVANO_RECORD (fillPath, (op.path = p, op.area = p.getBounds(), op.transform = t),
                    LowLevelGraphicsSoftwareRenderer::fillPath (p, t))
}

void RecordingContext::fillEllipse (const juce::Rectangle<float>& area)
{
    TALVANO_RECORD (fillEllipse, op.area = area, LowLevelGraphicsSoftwareRenderer::fillEllipse (area))
}

void RecordingContext::drawEllipse (const juce::Rectangle<float>& area, float thickness)
{
    TALVANO_RECORD (drawEllipse, (op.area = area, op.thickness = thickness),
                    LowLevelGraphicsSoftwareRenderer::drawEllipse (area, thickness))
}

void RecordingContext::fillRect (const juce::Rectangle<float>& area)
{
    TALVANO_RECORD (fillRect, op.area = area, LowLevelGraphicsSoftwareRenderer::fillRect (area))
}

void RecordingContext::fillRect (const juce::Rectangle<int>& area, bool replace)
{
    // Integer rectangles are recorded as fillRect with a float area; the replace flag is not
    // recorded.
    TALVANO_RECORD (fillRect, op.area = area.toFloat(), LowLevelGraphicsSoftwareRenderer::fillRect (area, replace))
}

void RecordingContext::fillRoundedRectangle (const juce::Rectangle<float>& area, float corner)
{
    TALVANO_RECORD (fillRoundedRect, (op.area = area, op.corner = corner),
                    LowLevelGraphicsSoftwareRenderer::fillRoundedRectangle (area, corner))
}

void RecordingContext::drawRoundedRectangle (const juce::Rectangle<float>& area, float corner, float thickness)
{
    TALVANO_RECORD (drawRoundedRect, (op.area = area, op.corner = corner, op.thickness = thickness),
                    LowLevelGraphicsSoftwareRenderer::drawRoundedRectangle (area, corner, thickness))
}

void RecordingContext::drawImage (const juce::Image& image, const juce::AffineTransform& t)
{
    // The area is the image's bounds moved by the transform, i.e. where the image lands.
    TALVANO_RECORD (drawImage, (op.image = image, op.transform = t, op.area = image.getBounds().toFloat().transformedBy (t)),
                    LowLevelGraphicsSoftwareRenderer::drawImage (image, t))
}

void RecordingContext::drawLine (const juce::Line<float>& l)
{
    // A plain line is recorded with thickness 1 so it compares like a line drawn with a thickness.
    TALVANO_RECORD (line, (op.line = l, op.thickness = 1.0f), LowLevelGraphicsSoftwareRenderer::drawLine (l))
}

void RecordingContext::drawLineWithThickness (const juce::Line<float>& l, float thickness)
{
    TALVANO_RECORD (line, (op.line = l, op.thickness = thickness),
                    LowLevelGraphicsSoftwareRenderer::drawLineWithThickness (l, thickness))
}

void RecordingContext::drawGlyphs (juce::Span<const uint16_t> glyphs, juce::Span<const juce::Point<float>> positions,
                                   const juce::AffineTransform& t)
{
    // Written out rather than through the macro because the positions need a loop; each position
    // is stored with the transform already applied.
    if (depth == 0)
    {
        auto& op = record (Operation::Kind::glyphs);
        op.font = getFont();
        op.transform = t;
        op.glyphs.assign (glyphs.begin(), glyphs.end());
        for (auto p : positions)
            op.positions.push_back (p.transformedBy (t));
    }

    ++depth;
    LowLevelGraphicsSoftwareRenderer::drawGlyphs (glyphs, positions, t);
    --depth;
}

#undef TALVANO_RECORD

std::vector<Operation> record (int width, int height, const std::function<void (juce::Graphics&)>& paint)
{
    // An image needs a positive size, so a zero-sized component still gets a 1 x 1 target and its
    // calls are recorded.
    juce::Image target (juce::Image::ARGB, juce::jmax (1, width), juce::jmax (1, height), true);
    RecordingContext context (target);
    {
        // g draws into context, so it lives in this inner block and has ended before the context's
        // list is copied out.
        juce::Graphics g (context);
        paint (g);
    }
    return context.operations;
}

std::vector<Operation> record (juce::Component& component)
{
    return record (component.getWidth(), component.getHeight(),
                   [&component] (juce::Graphics& g) { component.paintEntireComponent (g, false); });
}

//==============================================================================
juce::MouseEvent mouseEventAt (juce::Component& component, float x, float y, bool wasDragged, juce::ModifierKeys mods)
{
    // One timestamp serves as both the event and mouse-down time, and the position doubles as the
    // mouse-down position, with a click count of 1.
    const auto now = juce::Time::getCurrentTime();
    const juce::Point<float> position (x, y);

    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, mods,
                             juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                             juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                             juce::MouseInputSource::defaultTiltY, &component, &component, now, position, now, 1,
                             wasDragged);
}

//==============================================================================
WindowInput::WindowInput (juce::Component& componentInWindow)
    : window (*componentInWindow.getTopLevelComponent())
{
    // The assertion only fires in debug builds; in any build peer() throws once the window has
    // left the desktop.
    jassert (window.getPeer() != nullptr);
}

juce::ComponentPeer& WindowInput::peer() const
{
    auto* p = window.getPeer();
    if (p == nullptr)
        throw std::logic_error ("the window is no longer on the desktop");
    return *p;
}

void WindowInput::send (juce::Component& target, juce::Point<float> position, bool buttonDown)
{
    // The system's handler updates the modifier state before it passes a button
    // on, and brings the window to the front on a press.
    auto& mods = juce::ModifierKeys::currentModifiers;
    // These are JUCE's global modifiers, so the button state set here carries over to later events
    // and to other code reading them.
    const auto wasDown = mods.isLeftButtonDown();
    mods = buttonDown ? mods.withFlags (juce::ModifierKeys::leftButtonModifier)
                      : mods.withoutFlags (juce::ModifierKeys::leftButtonModifier);

    // The window is raised only when the button goes from up to down, so the held-button steps of
    // a drag do not raise it again.
    if (buttonDown && ! wasDown)
        peer().toFront (true);

    // Each event is 10 ms after the previous one, starting from the time the object was made, so
    // timestamps always increase.
    time += 10;
    // The peer takes positions relative to its top-level component, so the target's position is
    // converted to window coordinates.
    peer().handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse,
                             window.getLocalPoint (&target, position), mods,
                             juce::MouseInputSource::defaultPressure,
                             juce::MouseInputSource::defaultOrientation, time);
}

void WindowInput::move (juce::Component& target, juce::Point<float> position)    { send (target, position, false); }
void WindowInput::press (juce::Component& target, juce::Point<float> position)   { send (target, position, true); }
void WindowInput::release (juce::Component& target, juce::Point<float> position) { send (target, position, false); }

void WindowInput::click (juce::Component& target, juce::Point<float> position)
{
    // Moving first puts the pointer over the target before the button goes down, as a real click
    // would.
    move (target, position);
    press (target, position);
    release (target, position);
}

void WindowInput::drag (juce::Component& target, juce::Point<float> from, juce::Point<float> to)
{
    // Both ends in window coordinates, taken before anything moves: the target
    // may move when the drag resizes the window.
    const auto start = window.getLocalPoint (&target, from);
    const auto end = window.getLocalPoint (&target, to);
    move (window, start);
    press (window, start);
    // The drag is one step from start to end with the button held; no positions in between are
    // sent.
    send (window, end, true);
    release (window, end);
}

bool WindowInput::pressKey (int keyCode, juce::juce_wchar character)
{
    // Key down, then the press, then key up, the order the header describes for a typed key.
    peer().handleKeyUpOrDown (true);
    const auto used = peer().handleKeyPress (keyCode, character);
    peer().handleKeyUpOrDown (false);
    return used;
}

GestureLog::GestureLog (juce::AudioProcessorParameter& parameter) : watched (&parameter)
{
    // The parameter must outlive the log, since the destructor removes the listener from it.
    watched->addListener (this);
}

GestureLog::~GestureLog()
{
    if (watched != nullptr)
        watched->removeListener (this);
}

namespace
{
    // Each invalidate call counts one repaint; the count lives in the RepaintCounter and is
    // written through the reference.
    struct RepaintForwarder : juce::CachedComponentImage
    {
        explicit RepaintForwarder (int& c) : count (c) {}
        // While installed, the component's painting goes through this empty paint.
        void paint (juce::Graphics&) override {}
        bool invalidateAll() override { ++count; return false; }
        bool invalidate (const juce::Rectangle<int>&) override { ++count; return false; }
        void releaseResources() override {}
        int& count;
    };
}

RepaintCounter::RepaintCounter (juce::Component& c) : component (c)
{
    // The component is made visible so its repaints reach the cached image.
    component.setVisible (true);
    component.setCachedComponentImage (new RepaintForwarder (count));
    count = 0;   // installing the image repaints once
}

RepaintCounter::~RepaintCounter()
{
    // The component owns and deletes the forwarder here; the counter must go before the component
    // because the forwarder writes to count.
    component.setCachedComponentImage (nullptr);
}

void setFromHost (juce::RangedAudioParameter& parameter, float value)
{
    // Converts through the parameter's range; on a linear range of 0 to 10, a value of 2.5 is sent
    // as 0.25.
    parameter.setValueNotifyingHost (parameter.convertTo0to1 (value));
}

ParameterHost::ParameterHost (juce::AudioProcessorValueTreeState::ParameterLayout layout, const juce::String& processorName)
    : name (processorName), parameters (*this, nullptr, "TEST", std::move (layout))
{
}

TwoEnginePeer::TwoEnginePeer (juce::Component& c, int windowStyle, int startEngine)
    : juce::ComponentPeer (c, windowStyle), engine (startEngine)
{
}

TwoEngineHostWindow::TwoEngineHostWindow (int engine) : startEngine (engine) {}

juce::ComponentPeer* TwoEngineHostWindow::createNewPeer (int windowStyle, void*)
{
    // JUCE takes ownership of the returned peer; createdPeer only keeps a raw pointer to it.
    return createdPeer = new TwoEnginePeer (*this, windowStyle, startEngine);
}

// The cast gives null when the window is not on the desktop or its peer is of another type.
TwoEnginePeer* TwoEngineHostWindow::peer() { return dynamic_cast<TwoEnginePeer*> (getPeer()); }
}
