/*
 * Renders a component over the editor's background gradient and compares the result with a golden
 * PNG, or rewrites the PNG when UPDATE_GOLDEN is 1. RecordingContext is a software renderer that
 * still draws pixels and also logs each top-level drawing call together with the fill current at
 * that moment; record() paints a component into one and returns the log. The remaining helpers
 * build mouse events, count repaints through a cached-image hook, count a parameter's gestures and
 * value changes, and set a parameter by its real value the way a host would.
 */
#pragma once

// Helpers shared by the widget tests (WidgetTests*.cpp) of the vocoder editor.
// Everything is inline in its own namespace so it cannot clash with the helpers of
// the editor's other test files in the same executable.

#include "engine/vocoder/LumtaroProcessor.h"
#include "ui/kit/Palette.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

namespace widgettests
{
    // The image starts fully transparent because it is created with clearing on.
    inline juce::Image render (int width, int height, const std::function<void (juce::Graphics&)>& paint)
    {
        juce::Image image (juce::Image::ARGB, width, height, true);
        juce::Graphics g (image);
        paint (g);
        return image;
    }

    // The widget painted on the editor's background gradient, at its own size plus a margin.
    inline juce::Image onBackground (juce::Component& component, int margin = 6)
    {
        // Each side gains twice the margin: a 264 x 38 component with a margin of 6 gives a 276 x
        // 50 image.
        const int w = component.getWidth() + 2 * margin, h = component.getHeight() + 2 * margin;
        return render (w, h, [&] (juce::Graphics& g)
        {
            // The gradient spans the whole image, margin included, from y = 0 to y = h.
            g.setGradientFill (juce::ColourGradient (Palette::backgroundTop, 0.0f, 0.0f,
                                                     Palette::backgroundBottom, 0.0f, (float) h, false));
            g.fillAll();
            // The origin shift puts the component's top-left corner at (margin, margin). Passing
            // false to paintEntireComponent keeps the component's own alpha, and its children are
            // painted too.
            g.setOrigin (margin, margin);
            component.paintEntireComponent (g, false);
        });
    }

    // Returns the largest single-channel difference, so (255, 10, 20, 30) against (250, 10, 25,
    // 30) gives 5.
    inline int channelDistance (juce::Colour a, juce::Colour b)
    {
        return juce::jmax (std::abs ((int) a.getAlpha() - (int) b.getAlpha()),
                           std::abs ((int) a.getRed() - (int) b.getRed()),
                           std::abs ((int) a.getGreen() - (int) b.getGreen()),
                           std::abs ((int) a.getBlue() - (int) b.getBlue()));
    }

    // A result of -1 marks a size mismatch, and checkAgainstGolden fails on it through its check
    // that the difference is not negative.
    inline double meanAbsoluteDifference (const juce::Image& a, const juce::Image& b)
    {
        if (a.getWidth() != b.getWidth() || a.getHeight() != b.getHeight())
            return -1.0;

        double total = 0.0;
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
            {
                const auto pa = a.getPixelAt (x, y), pb = b.getPixelAt (x, y);
                total += std::abs ((int) pa.getAlpha() - (int) pb.getAlpha())
                       + std::abs ((int) pa.getRed() - (int) pb.getRed())
                       + std::abs ((int) pa.getGreen() - (int) pb.getGreen())
                       + std::abs ((int) pa.getBlue() - (int) pb.getBlue());
            }

        // The sum is averaged over every channel of every pixel. In a 10 x 10 image, a single
        // channel that is off by 255 gives 255 / 400 = 0.6375, which exceeds the tolerance of 0.6.
        // An empty image returns 0 and avoids a division by zero.
        const double count = (double) a.getWidth() * a.getHeight() * 4;
        return count > 0 ? total / count : 0.0;
    }

    inline bool writePng (const juce::Image& image, const juce::File& file)
    {
        file.getParentDirectory().createDirectory();
        // An existing file is deleted first, because a JUCE FileOutputStream opened on an existing
        // file writes at its end.
        file.deleteFile();
        juce::FileOutputStream out (file);
        juce::PNGImageFormat png;
        return out.openedOk() && png.writeImageToStream (image, out);
    }

    // Writes the render to <build>/screenshots/ and compares it with the committed
    // reference tests/vocoder_editor/golden/<name>.png; UPDATE_GOLDEN=1 rewrites it.
    inline void checkAgainstGolden (const juce::Image& image, const juce::String& name)
    {
        constexpr double tolerance = 0.6;   // mean absolute RGBA difference, 0..255 scale
        const auto fileName = name + ".png";
        // The screenshot is written before any comparison, so a failing run still leaves the
        // render on disk.
        const auto shot = juce::File (TALVANO_SCREENSHOT_DIR).getChildFile (fileName);
        ASSERT_TRUE (writePng (image, shot));

        const auto golden = juce::File (TALVANO_GOLDEN_DIR).getChildFile (fileName);
        // With UPDATE_GOLDEN set to 1, the reference is overwritten and the comparison is skipped.
        if (juce::SystemStats::getEnvironmentVariable ("UPDATE_GOLDEN", "") == "1")
        {
            ASSERT_TRUE (writePng (image, golden));
            return;
        }

        ASSERT_TRUE (golden.existsAsFile()) << "missing reference " << golden.getFullPathName()
                                            << " (run with UPDATE_GOLDEN=1 to create it)";
        const auto reference = juce::ImageFileFormat::loadFrom (golden);
        // The render is read back from its PNG, so both sides of the comparison have passed
        // through the same PNG encoding.
        const auto rendered = juce::ImageFileFormat::loadFrom (shot);
        ASSERT_TRUE (reference.isValid());
        const auto difference = meanAbsoluteDifference (rendered, reference);
        EXPECT_GE (difference, 0.0) << name << ": size differs from the reference";
        EXPECT_LT (difference, tolerance) << name;
    }

    // One drawing call as the context received it.
    struct Operation
    {
        // Each kind matches one overridden renderer method below; the fields not used by a kind
        // keep their defaults.
        enum class Kind { strokePath, fillPath, fillEllipse, fillRect, fillRoundedRect, drawRoundedRect, line, glyphs };

        Kind kind;
        juce::FillType fill;
        float thickness = 0.0f;
        float corner = 0.0f;
        juce::Rectangle<float> area;
        juce::Path path;
        juce::PathStrokeType stroke { 1.0f };
        juce::Line<float> line;
        juce::String text;
        float fontHeight = 0.0f;
    };

    // A software renderer that also records the top-level calls it gets.
    class RecordingContext : public juce::LowLevelGraphicsSoftwareRenderer
    {
    public:
        // The base renderer still draws into the target image, so a test can check both the
        // recorded calls and the pixels.
        explicit RecordingContext (const juce::Image& target) : juce::LowLevelGraphicsSoftwareRenderer (target) {}

        std::vector<Operation> operations;

        // Returns the matching operations in the order they were recorded.
        std::vector<Operation> ofKind (Operation::Kind kind) const
        {
            std::vector<Operation> result;
            for (const auto& op : operations)
                if (op.kind == kind)
                    result.push_back (op);
            return result;
        }

        // The fill is remembered so that every later record copies the fill that was current when
        // the call arrived.
        void setFill (const juce::FillType& f) override { currentFill = f; LowLevelGraphicsSoftwareRenderer::setFill (f); }

        // The depth counter means that any overridden call made while a base implementation runs
        // is not recorded, so each entry is a call the component made itself.
        void strokePath (const juce::Path& p, const juce::PathStrokeType& type, const juce::AffineTransform& t) override
        {
            if (depth == 0) { auto& op = record (Operation::Kind::strokePath); op.path = p; op.stroke = type; op.thickness = type.getStrokeThickness(); }
            ++depth; LowLevelGraphicsSoftwareRenderer::strokePath (p, type, t); --depth;
        }

        void fillPath (const juce::Path& p, const juce::AffineTransform& t) override
        {
            if (depth == 0) { auto& op = record (Operation::Kind::fillPath); op.path = p; op.area = p.getBounds(); }
            ++depth; LowLevelGraphicsSoftwareRenderer::fillPath (p, t); --depth;
        }

        void fillEllipse (const juce::Rectangle<float>& a) override
        {
            if (depth == 0) record (Operation::Kind::fillEllipse).area = a;
            ++depth; LowLevelGraphicsSoftwareRenderer::fillEllipse (a); --depth;
        }

        void fillRect (const juce::Rectangle<float>& a) override
        {
            if (depth == 0) record (Operation::Kind::fillRect).area = a;
            ++depth; LowLevelGraphicsSoftwareRenderer::fillRect (a); --depth;
        }

        void fillRect (const juce::Rectangle<int>& a, bool replace) override
        {
            if (depth == 0) record (Operation::Kind::fillRect).area = a.toFloat();
            ++depth; LowLevelGraphicsSoftwareRenderer::fillRect (a, replace); --depth;
        }

        void fillRoundedRectangle (const juce::Rectangle<float>& a, float corner) override
        {
            if (depth == 0) { auto& op = record (Operation::Kind::fillRoundedRect); op.area = a; op.corner = corner; }
            ++depth; LowLevelGraphicsSoftwareRenderer::fillRoundedRectangle (a, corner); --depth;
        }

        void drawRoundedRectangle (const juce::Rectangle<float>& a, float corner, float thickness) override
        {
            if (depth == 0) { auto& op = record (Operation::Kind::drawRoundedRect); op.area = a; op.corner = corner; op.thickness = thickness; }
            ++depth; LowLevelGraphicsSoftwareRenderer::drawRoundedRectangle (a, corner, thickness); --depth;
        }

        void drawLine (const juce::Line<float>& l) override
        {
            // drawLine has no thickness argument, so a thickness of 1 is stored for it.
            if (depth == 0) { auto& op = record (Operation::Kind::line); op.line = l; op.thickness = 1.0f; }
            ++depth; LowLevelGraphicsSoftwareRenderer::drawLine (l); --depth;
        }

        void drawLineWithThickness (const juce::Line<float>& l, float thickness) override
        {
            if (depth == 0) { auto& op = record (Operation::Kind::line); op.line = l; op.thickness = thickness; }
            ++depth; LowLevelGraphicsSoftwareRenderer::drawLineWithThickness (l, thickness); --depth;
        }

        void drawGlyphs (juce::Span<const uint16_t> glyphs, juce::Span<const juce::Point<float>> positions,
                         const juce::AffineTransform& t) override
        {
            // text holds the number of glyphs as a string, not the characters. The height comes
            // from the context's current font.
            if (depth == 0) { auto& op = record (Operation::Kind::glyphs); op.fontHeight = getFont().getHeight(); op.text = juce::String ((int) glyphs.size()); }
            ++depth; LowLevelGraphicsSoftwareRenderer::drawGlyphs (glyphs, positions, t); --depth;
        }

    private:
        // The returned reference is valid only until the next record call, because push_back may
        // reallocate the vector.
        Operation& record (Operation::Kind kind)
        {
            operations.push_back ({});
            auto& op = operations.back();
            op.kind = kind;
            op.fill = currentFill;
            return op;
        }

        juce::FillType currentFill;
        int depth = 0;
    };

    // Paints the component into a recording context of its size.
    inline std::vector<Operation> record (juce::Component& component)
    {
        // Each side is at least 1 pixel, so a component with no size still gets a valid image.
        juce::Image image (juce::Image::ARGB, juce::jmax (1, component.getWidth()), juce::jmax (1, component.getHeight()), true);
        RecordingContext context (image);
        {
            juce::Graphics g (context);
            component.paintEntireComponent (g, false);
        }
        return context.operations;
    }

    // A mouse event at (x, y) in the component, as JUCE would deliver it.
    inline juce::MouseEvent mouseEventAt (juce::Component& component, float x, float y)
    {
        const auto now = juce::Time::getCurrentTime();
        const juce::Point<float> position (x, y);
        // The position also serves as the mouse-down position. The event has no modifiers, the
        // default pressure, tilt and rotation, a click count of 1 and no drag, and the component
        // is both its target and its originator.
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, {},
                                 juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                 juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                                 juce::MouseInputSource::defaultTiltY, &component, &component, now, position, now, 1, false);
    }

    // Counts repaints: JUCE hands every repaint of a visible component to its cached
    // image first. The component owns the cached image, so the counter installs a small
    // forwarding one and removes it again (declare the counter after the component).
    struct RepaintCounter
    {
        // Every invalidation counts as one repaint. paint draws nothing and releaseResources holds
        // nothing.
        struct Forwarder : juce::CachedComponentImage
        {
            explicit Forwarder (int& c) : count (c) {}
            void paint (juce::Graphics&) override {}
            bool invalidateAll() override { ++count; return false; }
            bool invalidate (const juce::Rectangle<int>&) override { ++count; return false; }
            void releaseResources() override {}
            int& count;
        };

        explicit RepaintCounter (juce::Component& c) : component (c)
        {
            // The component is made visible first, since the hook only sees the repaints of a
            // visible component.
            component.setVisible (true);
            component.setCachedComponentImage (new Forwarder (count));
            count = 0;   // installing the image repaints once
        }
        ~RepaintCounter() { component.setCachedComponentImage (nullptr); }

        juce::Component& component;
        int count = 0;
    };

    // Counts the gestures and value changes a parameter sends.
    struct GestureCounter : juce::AudioProcessorParameter::Listener
    {
        // The listener is added in the constructor and removed in the destructor, so the parameter
        // must outlive the counter.
        explicit GestureCounter (juce::AudioProcessorParameter& p) : parameter (p) { parameter.addListener (this); }
        ~GestureCounter() override { parameter.removeListener (this); }

        void parameterValueChanged (int, float) override { ++changes; }
        // A gesture that starts counts in begins and one that ends counts in ends.
        void parameterGestureChanged (int, bool starting) override { ++(starting ? begins : ends); }

        juce::AudioProcessorParameter& parameter;
        int begins = 0, ends = 0, changes = 0;
    };

    // Sets a parameter as the host would, by its denormalised value.
    inline void setFromHost (juce::RangedAudioParameter& p, float value)
    {
        // The value is normalised through the parameter's own range before it is sent. For a
        // linear 2..7 range, 4.5 becomes 0.5, and listeners are notified as for a change from the
        // host.
        p.setValueNotifyingHost (p.convertTo0to1 (value));
    }
}
