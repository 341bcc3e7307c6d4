#pragma once

#include "ui/kit/HuxLookAndFeel.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>
#include <vector>

namespace testutil
{
    // Renders through JUCE's software renderer into a fresh ARGB image.
    juce::Image render (int width, int height, const std::function<void (juce::Graphics&)>& paint,
                        juce::Colour background = juce::Colours::transparentBlack);

    // The component and its children as they would paint, without a window.
    juce::Image snapshot (juce::Component& component);

    // Unpremultiplied colour of one pixel.
    juce::Colour pixel (const juce::Image& image, int x, int y);

    // Largest per-channel difference of the two colours.
    int channelDistance (juce::Colour a, juce::Colour b);

    bool sameImage (const juce::Image& a, const juce::Image& b);

    // Mean absolute difference over all RGBA channels; negative when the sizes differ.
    double meanAbsoluteDifference (const juce::Image& a, const juce::Image& b);

    // One drawing call as the context received it from Graphics.
    struct Operation
    {
        enum class Kind { strokePath, fillPath, fillEllipse, drawEllipse, fillRect, fillRoundedRect,
                          drawRoundedRect, drawImage, glyphs };

        Kind kind;
        juce::FillType fill;       // fill in force for the call
        float opacity = 1.0f;      // opacity in force for the call
        float thickness = 0.0f;    // strokes and outlines
        juce::Rectangle<float> area;
        juce::Path path;
        juce::Image image;
        juce::AffineTransform transform;
        float scale = 1.0f;        // the context's physical pixel scale at the call
    };

    // A software renderer that also keeps a list of the top-level calls it gets,
    // so tests can check colours, widths and geometry the way they were asked for.
    class RecordingContext : public juce::LowLevelGraphicsSoftwareRenderer
    {
    public:
        explicit RecordingContext (const juce::Image& target);

        std::vector<Operation> operations;

        std::vector<Operation> ofKind (Operation::Kind kind) const;

        void setFill (const juce::FillType& fill) override;
        void setOpacity (float opacity) override;
        void strokePath (const juce::Path&, const juce::PathStrokeType&, const juce::AffineTransform&) override;
        void fillPath (const juce::Path&, const juce::AffineTransform&) override;
        void fillEllipse (const juce::Rectangle<float>&) override;
        void drawEllipse (const juce::Rectangle<float>&, float) override;
        void fillRect (const juce::Rectangle<float>&) override;
        void fillRect (const juce::Rectangle<int>&, bool) override;
        void fillRoundedRectangle (const juce::Rectangle<float>&, float) override;
        void drawRoundedRectangle (const juce::Rectangle<float>&, float, float) override;
        void drawImage (const juce::Image&, const juce::AffineTransform&) override;

    private:
        Operation& record (Operation::Kind kind);

        juce::FillType currentFill;
        float currentOpacity = 1.0f;
        int depth = 0;   // calls nested inside a recorded call are the renderer's own
    };

    // A processor with a parameter state to attach dials to.
    class TestProcessor : public juce::AudioProcessor
    {
    public:
        TestProcessor();

        const juce::String getName() const override { return "KitTest"; }
        void prepareToPlay (double, int) override {}
        void releaseResources() override {}
        void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
        juce::AudioProcessorEditor* createEditor() override { return nullptr; }
        bool hasEditor() const override { return false; }
        bool acceptsMidi() const override { return false; }
        bool producesMidi() const override { return false; }
        double getTailLengthSeconds() const override { return 0.0; }
        int getNumPrograms() override { return 1; }
        int getCurrentProgram() override { return 0; }
        void setCurrentProgram (int) override {}
        const juce::String getProgramName (int) override { return {}; }
        void changeProgramName (int, const juce::String&) override {}
        void getStateInformation (juce::MemoryBlock&) override {}
        void setStateInformation (const void*, int) override {}

        juce::AudioProcessorValueTreeState parameters;
    };

    // A mouse event at (x, y) in the component, as JUCE would deliver it.
    juce::MouseEvent mouseEventAt (juce::Component& component, float x, float y,
                                   bool wasDragged = false, juce::ModifierKeys mods = {});

    // Directory the gallery writes to and the committed references, from the build.
    juce::File screenshotDir();
    juce::File goldenDir();
}
