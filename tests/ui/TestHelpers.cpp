/*
 * Renders paint callbacks or components into ARGB images, compares images by pixel, and records
 * the drawing calls that reach a software renderer, so UI tests can check both the pixels and the
 * requests behind them. RecordingContext sits under a juce::Graphics. setFill and setOpacity keep
 * the current fill state, and each overridden drawing call stores an Operation carrying that state
 * before it forwards to the software renderer. sameImage is built on meanAbsoluteDifference. The
 * test processor, the mouse event builder and the build-defined directories give components
 * something to attach to and a way to be driven without a window.
 */
#include "TestHelpers.h"

namespace testutil
{
juce::Image render (int width, int height, const std::function<void (juce::Graphics&)>& paint, juce::Colour background)
{
    // The last argument clears the image, so untouched pixels stay transparent black.
    juce::Image image (juce::Image::ARGB, width, height, true);
    juce::Graphics g (image);

    // A transparent background needs no fill because the cleared image already is one, and that is
    // the default argument.
    if (! background.isTransparent())
        g.fillAll (background);

    // The callback draws after the background fill, so its output sits on top.
    paint (g);
    return image;
}

juce::Image snapshot (juce::Component& component)
{
    // Captures the whole local area at scale 1, so the image is exactly the component's width by
    // height, and the true flag clips it to the component's bounds.
    return component.createComponentSnapshot (component.getLocalBounds(), true, 1.0f);
}

juce::Colour pixel (const juce::Image& image, int x, int y)
{
    return image.getPixelAt (x, y);
}

int channelDistance (juce::Colour a, juce::Colour b)
{
    // Each channel is cast to int before subtracting so the unsigned bytes cannot wrap. For
    // example, red 10 against 250 gives 240, and the result is the largest of the four gaps, from
    // 0 to 255.
    return juce::jmax (std::abs ((int) a.getAlpha() - (int) b.getAlpha()),
                       std::abs ((int) a.getRed() - (int) b.getRed()),
                       std::abs ((int) a.getGreen() - (int) b.getGreen()),
                       std::abs ((int) a.getBlue() - (int) b.getBlue()));
}

bool sameImage (const juce::Image& a, const juce::Image& b)
{
    // Needs every channel byte equal. One differing byte makes the mean positive, and a size
    // mismatch gives -1, so both cases return false.
    return meanAbsoluteDifference (a, b) == 0.0;
}

double meanAbsoluteDifference (const juce::Image& a, const juce::Image& b)
{
    // Uses -1 to mark a size mismatch, which no real mean can reach because every term added is
    // non-negative.
    if (a.getWidth() != b.getWidth() || a.getHeight() != b.getHeight())
        return -1.0;

    // Bringing both images to ARGB gives each pixel four bytes in one layout, so index c of pa and
    // pb names the same component whatever the source formats were.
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

            // Bytes are compared as the bitmap stores them, not through the unpremultiplied Colour
            // that pixel returns.
            for (int c = 0; c < 4; ++c)
                total += std::abs ((int) pa[c] - (int) pb[c]);
        }

    // Counts channels, not pixels. A 2x3 image gives 24, so one channel off by 24 yields a mean of
    // 1.0.
    const auto count = (double) ia.getWidth() * ia.getHeight() * 4;
    // A zero-area image has no channels and reports 0, so two empty images of equal size count as
    // the same.
    return count > 0 ? total / count : 0.0;
}

//==============================================================================
RecordingContext::RecordingContext (const juce::Image& target)
    : juce::LowLevelGraphicsSoftwareRenderer (target)
{
}

// Returns copies of the matching operations in the order they were recorded, or an empty vector
// when none match.
std::vector<Operation> RecordingContext::ofKind (Operation::Kind kind) const
{
    std::vector<Operation> result;
    for (const auto& op : operations)
        if (op.kind == kind)
            result.push_back (op);
    return result;
}

// Fills in the state shared by every kind, and the caller then sets the kind-specific fields
// through the returned reference. That reference is valid only until the next push into
// operations.
Operation& RecordingContext::record (Operation::Kind kind)
{
    operations.push_back ({});
    auto& op = operations.back();
    op.kind = kind;
    op.fill = currentFill;
    op.opacity = currentOpacity;
    op.scale = getPhysicalPixelScaleFactor();
    return op;
}

// The fill's own opacity becomes the tracked opacity, so a later setOpacity overrides it and a new
// fill resets it. Forwarding keeps the real rendering unchanged.
void RecordingContext::setFill (const juce::FillType& fill)
{
    currentFill = fill;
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

void RecordingContext::strokePath (const juce::Path& p, const juce::PathStrokeType& type, const juce::AffineTransform& t)
{
    // Only the thickness is kept from the stroke type, not its joint or end style.
    TALVANO_RECORD (strokePath, (op.path = p, op.thickness = type.getStrokeThickness(), op.transform = t),
                    LowLevelGraphicsSoftwareRenderer::strokePath (p, type, t))
}

void RecordingContext::fillPath (const juce::Path& p, const juce::AffineTransform& t)
{
    TALVANO_RECORD (fillPath, (op.path = p, op.transform = t), LowLevelGraphicsSoftwareRenderer::fillPath (p, t))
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

// Stored under the same fillRect kind as the float overload, with the area converted to float. The
// replace flag is not kept.
void RecordingContext::fillRect (const juce::Rectangle<int>& area, bool replace)
{
    TALVANO_RECORD (fillRect, op.area = area.toFloat(), LowLevelGraphicsSoftwareRenderer::fillRect (area, replace))
}

void RecordingContext::fillRoundedRectangle (const juce::Rectangle<float>& area, float corner)
{
    // The corner size is forwarded but not recorded.
    TALVANO_RECORD (fillRoundedRect, op.area = area, LowLevelGraphicsSoftwareRenderer::fillRoundedRectangle (area, corner))
}

void RecordingContext::drawRoundedRectangle (const juce::Rectangle<float>& area, float corner, float thickness)
{
    TALVANO_RECORD (drawRoundedRect, (op.area = area, op.thickness = thickness),
                    LowLevelGraphicsSoftwareRenderer::drawRoundedRectangle (area, corner, thickness))
}

void RecordingContext::drawImage (const juce::Image& image, const juce::AffineTransform& t)
{
    TALVANO_RECORD (drawImage, (op.image = image, op.transform = t), LowLevelGraphicsSoftwareRenderer::drawImage (image, t))
}

#undef TALVANO_RECORD

//==============================================================================
namespace
{
    // Clarity shows as a rounded percentage, so 0.456 gives 46%.
    juce::AudioProcessorValueTreeState::ParameterLayout makeLayout()
    {
        juce::AudioProcessorValueTreeState::ParameterLayout layout;

        layout.add (std::make_unique<juce::AudioParameterFloat> (
            juce::ParameterID { "clarity", 1 }, "Clarity", juce::NormalisableRange<float> (0.0f, 1.0f), 0.5f,
            juce::AudioParameterFloatAttributes().withStringFromValueFunction (
                [] (float v, int) { return juce::String (juce::roundToInt (v * 100.0f)) + "%"; })));

        // Positive values get a plus sign and every value one decimal, so 3.5 shows as +3.5 st, 0
        // as 0.0 st and -2 as -2.0 st.
        layout.add (std::make_unique<juce::AudioParameterFloat> (
            juce::ParameterID { "formant", 1 }, "Formant", juce::NormalisableRange<float> (-12.0f, 12.0f), 0.0f,
            juce::AudioParameterFloatAttributes().withStringFromValueFunction (
                [] (float v, int) { return (v > 0.0f ? "+" : "") + juce::String (v, 1) + " st"; })));

        // A bipolar control over a range without a zero in it.
        layout.add (std::make_unique<juce::AudioParameterFloat> (
            juce::ParameterID { "lowCut", 1 }, "Low cut", juce::NormalisableRange<float> (20.0f, 500.0f, 0.0f, 0.5f), 20.0f));

        return layout;
    }
}

// No undo manager is passed. The state is named TEST and holds the three parameters from
// makeLayout.
TestProcessor::TestProcessor()
    : parameters (*this, nullptr, "TEST", makeLayout())
{
}

juce::MouseEvent mouseEventAt (juce::Component& component, float x, float y, bool wasDragged, juce::ModifierKeys mods)
{
    // The event time and the mouse-down time are both now, with a click count of 1.
    const auto now = juce::Time::getCurrentTime();
    const juce::Point<float> position (x, y);

    // The component is both the event and originating component, and the mouse-down position
    // equals the event position, so the event reads as a press at (x, y) unless wasDragged is set.
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, mods,
                             juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                             juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                             juce::MouseInputSource::defaultTiltY, &component, &component, now, position, now, 1,
                             wasDragged);
}

// Both paths are fixed at compile time by macros the build defines.
juce::File screenshotDir() { return juce::File (TALVANO_SCREENSHOT_DIR); }
juce::File goldenDir()     { return juce::File (TALVANO_GOLDEN_DIR); }
}
