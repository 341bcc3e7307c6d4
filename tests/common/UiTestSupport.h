#pragma once

// Offscreen rendering, drawing-call recording, image comparison and input helpers
// shared by every UI test executable. Nothing here depends on a particular kit or
// plug-in, so each executable can link it next to its own kit variant.

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace testutil
{
    // Renders through JUCE's software renderer into a fresh ARGB image.
    juce::Image render (int width, int height, const std::function<void (juce::Graphics&)>& paint,
                        juce::Colour background = juce::Colours::transparentBlack);

    // The component and its children as they would paint, without a window.
    juce::Image snapshot (juce::Component& component);

    // The component painted at `origin` over a top-to-bottom gradient filling the
    // image, as it looks on its editor's background.
    juce::Image onGradient (juce::Component& component, int width, int height, juce::Point<int> origin,
                            juce::Colour top, juce::Colour bottom);

    // Unpremultiplied colour of one pixel.
    juce::Colour pixel (const juce::Image& image, int x, int y);

    // Largest per-channel difference of the two colours.
    int channelDistance (juce::Colour a, juce::Colour b);

    bool sameImage (const juce::Image& a, const juce::Image& b);

    // Mean absolute difference over all RGBA channels; negative when the sizes differ.
    double meanAbsoluteDifference (const juce::Image& a, const juce::Image& b);

    bool writePng (const juce::Image& image, const juce::File& file);

    // Serves the messages the windowing system has queued (JUCE's modal loops,
    // which would, are compiled out here), at most `limit` of them.
    void dispatchPendingMessages (int limit = 200);

    // Keeps serving messages for `milliseconds`, for events still on their way,
    // such as another window's paint.
    void dispatchMessagesFor (int milliseconds);

    // The pixels a component's desktop window shows on screen, read back from the
    // windowing system (null when it is not on the desktop or cannot be read).
    juce::Image windowPixels (juce::Component& component);

    // The pixels a native window (an X window id on Linux) shows on screen, the
    // whole window at its logical size, read through a connection of the test's
    // own (null when it cannot be read). JUCE's createSnapshotOfNativeWindow
    // would do the same, but it never frees the pixels the server sends back, so
    // every read would leak.
    juce::Image nativeWindowPixels (void* nativeWindow);

    //==============================================================================
    // How a render differs from a reference, tile by tile. A mean over the whole
    // image dilutes a missing caption or a moved dot to almost nothing, so every
    // small square is judged on its own.
    struct ImageDifference
    {
        bool sameSize = false;
        double mean = 0.0;               // mean absolute RGBA difference over the whole image (0..255)
        int changedPixels = 0;           // pixels whose largest channel difference exceeds the step
        int largestChannelDifference = 0;
        juce::Rectangle<int> worstTile;  // the tile with the largest mean difference
        double worstTileMean = 0.0;
        juce::Rectangle<int> busiestTile;    // the tile with the most changed pixels
        int busiestTileChangedPixels = 0;

        juce::String describe() const;
    };

    // The renderer is deterministic: on one machine with one set of fonts two runs
    // give identical pixels, so the limits only leave room for a hinting or
    // rounding wobble, never for a missing or moved element. A 16 x 16 tile fails
    // when its mean absolute RGBA difference exceeds goldenTileTolerance (a missing
    // caption word is 10 to 40 there); the whole image fails when more than
    // goldenChangedPixels pixels differ by more than goldenPixelStep in any channel
    // (a dot of 3 px diameter is about 7 such pixels).
    constexpr int goldenTileSize = 16;
    constexpr double goldenTileTolerance = 0.5;
    constexpr int goldenPixelStep = 16;
    constexpr int goldenChangedPixels = 2;

    // The whole-image mean limit that came before the tiles; it still holds, but
    // the tiles are far stricter.
    constexpr double goldenTolerance = 0.6;

    ImageDifference compareImages (const juce::Image& rendered, const juce::Image& reference,
                                   int tileSize = goldenTileSize, int pixelStep = goldenPixelStep);

    // Whether the difference stays within the golden limits above.
    bool withinGoldenLimits (const ImageDifference& difference);

    // Writes the render to screenshots/<name>.png for people to look at and compares
    // it with golden/<name>.png; UPDATE_GOLDEN=1 accepts the render as the reference.
    // On a mismatch screenshots/<name>.diff.png shows where (red: changed pixels,
    // yellow: failing tiles).
    void checkAgainstGolden (const juce::Image& image, const juce::String& name,
                             const juce::File& goldenDirectory, const juce::File& screenshotDirectory);

    //==============================================================================
    // One drawing call as the context received it from Graphics.
    struct Operation
    {
        enum class Kind { strokePath, fillPath, fillEllipse, drawEllipse, fillRect, fillRoundedRect,
                          drawRoundedRect, drawImage, glyphs, line };

        Kind kind;
        juce::FillType fill;       // fill in force for the call
        float opacity = 1.0f;      // opacity in force for the call
        float thickness = 0.0f;    // strokes, outlines and lines
        float corner = 0.0f;       // rounded rectangles
        juce::Rectangle<float> area;   // paths: their bounds; images: where they land
        juce::Rectangle<int> clip;     // the clip in force for the call
        juce::Path path;
        juce::PathStrokeType stroke { 1.0f };
        juce::Line<float> line;
        juce::Image image;
        juce::AffineTransform transform;
        float scale = 1.0f;        // the context's physical pixel scale at the call
        juce::Font font { juce::FontOptions() };
        std::vector<juce::uint16> glyphs;
        std::vector<juce::Point<float>> positions;   // with the call's transform applied
    };

    std::vector<Operation> ofKind (const std::vector<Operation>& operations, Operation::Kind kind);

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
        void drawLine (const juce::Line<float>&) override;
        void drawLineWithThickness (const juce::Line<float>&, float) override;
        void drawGlyphs (juce::Span<const uint16_t>, juce::Span<const juce::Point<float>>,
                         const juce::AffineTransform&) override;

    private:
        Operation& record (Operation::Kind kind);

        juce::FillType currentFill;
        float currentOpacity = 1.0f;
        int depth = 0;   // calls nested inside a recorded call are the renderer's own
    };

    // What the paint function draws, recorded on a transparent target of the given size.
    std::vector<Operation> record (int width, int height, const std::function<void (juce::Graphics&)>& paint);

    // The component and its children painted into a recording context of its size.
    std::vector<Operation> record (juce::Component& component);

    //==============================================================================
    // A mouse event at (x, y) in the component, as JUCE would deliver it.
    juce::MouseEvent mouseEventAt (juce::Component& component, float x, float y,
                                   bool wasDragged = false, juce::ModifierKeys mods = {});

    // Mouse and keyboard input for a window on the desktop, handed to its peer
    // the way JUCE's X11 event handling hands over a real press, release or
    // key: JUCE itself then picks the component under the pointer, moves the
    // keyboard focus on a click and sends keys to the focused component.
    class WindowInput
    {
    public:
        explicit WindowInput (juce::Component& componentInWindow);

        // Positions are in `target`'s coordinates; the button is the left one.
        void move (juce::Component& target, juce::Point<float> position);
        void press (juce::Component& target, juce::Point<float> position);
        void release (juce::Component& target, juce::Point<float> position);
        void click (juce::Component& target, juce::Point<float> position);

        // Press at `from`, drag with the button held to `to`, release there.
        void drag (juce::Component& target, juce::Point<float> from, juce::Point<float> to);

        // A key typed, as the system reports it: the key goes down, the key
        // press, the key comes up. Returns whether a component used the press.
        bool pressKey (int keyCode, juce::juce_wchar character = 0);

    private:
        void send (juce::Component& target, juce::Point<float> position, bool buttonDown);
        juce::ComponentPeer& peer() const;

        juce::Component& window;
        juce::int64 time = juce::Time::currentTimeMillis();
    };

    // Counts the gestures and value changes a parameter sends to its listeners.
    struct GestureLog : juce::AudioProcessorParameter::Listener
    {
        GestureLog() = default;
        explicit GestureLog (juce::AudioProcessorParameter& parameter);
        ~GestureLog() override;

        void parameterValueChanged (int, float) override { ++values; }
        void parameterGestureChanged (int, bool starting) override { ++(starting ? begins : ends); }

        int begins = 0, ends = 0, values = 0;

    private:
        juce::AudioProcessorParameter* watched = nullptr;
        JUCE_DECLARE_NON_COPYABLE (GestureLog)
    };

    // Counts repaints: JUCE hands every repaint of a visible component to its cached
    // image first. The component owns the cached image, so the counter installs a small
    // forwarding one and removes it again (declare the counter after the component).
    struct RepaintCounter
    {
        explicit RepaintCounter (juce::Component& c);
        ~RepaintCounter();

        juce::Component& component;
        int count = 0;

        JUCE_DECLARE_NON_COPYABLE (RepaintCounter)
    };

    // Sets a parameter as the host would, by its denormalised value.
    void setFromHost (juce::RangedAudioParameter& parameter, float value);

    // A processor that only holds a parameter state, for widgets to attach to.
    class ParameterHost : public juce::AudioProcessor
    {
    public:
        explicit ParameterHost (juce::AudioProcessorValueTreeState::ParameterLayout layout,
                                const juce::String& processorName = "Test");

        const juce::String getName() const override { return name; }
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

        const juce::String name;
        juce::AudioProcessorValueTreeState parameters;
    };

    //==============================================================================
    // Each test executable defines where its references and renders live; the
    // library itself is built without them, so these exist only in the executables.
   #if defined (TALVANO_GOLDEN_DIR) && defined (TALVANO_SCREENSHOT_DIR)
    inline juce::File screenshotDir() { return juce::File (TALVANO_SCREENSHOT_DIR); }
    inline juce::File goldenDir()     { return juce::File (TALVANO_GOLDEN_DIR); }

    inline void checkAgainstGolden (const juce::Image& image, const juce::String& name)
    {
        checkAgainstGolden (image, name, goldenDir(), screenshotDir());
    }
   #endif

    //==============================================================================
    // A window peer that offers two rendering engines and starts on
    // `startEngine`, as a platform with a hardware renderer does, and counts
    // the engine switches asked of it. Linux windows offer the software
    // renderer alone, so a real window here could not show whether an editor
    // switches; this one can.
    class TwoEnginePeer : public juce::ComponentPeer
    {
    public:
        TwoEnginePeer (juce::Component& c, int windowStyle, int startEngine);

        void* getNativeHandle() const override { return nullptr; }
        void setVisible (bool) override {}
        void setTitle (const juce::String&) override {}
        void setBounds (const juce::Rectangle<int>& b, bool) override { bounds = b; }
        juce::Rectangle<int> getBounds() const override { return bounds; }
        juce::Point<float> localToGlobal (juce::Point<float> p) override { return p + bounds.getPosition().toFloat(); }
        juce::Point<float> globalToLocal (juce::Point<float> p) override { return p - bounds.getPosition().toFloat(); }
        void setMinimised (bool) override {}
        bool isMinimised() const override { return false; }
        bool isShowing() const override { return true; }
        void setFullScreen (bool) override {}
        bool isFullScreen() const override { return false; }
        void setIcon (const juce::Image&) override {}
        bool contains (juce::Point<int> p, bool) const override { return bounds.withZeroOrigin().contains (p); }
        OptionalBorderSize getFrameSizeIfPresent() const override { return {}; }
        juce::BorderSize<int> getFrameSize() const override { return {}; }
        bool setAlwaysOnTop (bool) override { return false; }
        void toFront (bool) override {}
        void toBehind (juce::ComponentPeer*) override {}
        bool isFocused() const override { return false; }
        void grabFocus() override {}
        void textInputRequired (juce::Point<int>, juce::TextInputTarget&) override {}
        void repaint (const juce::Rectangle<int>&) override {}
        void performAnyPendingRepaintsNow() override {}
        void setAlpha (float) override {}
        juce::StringArray getAvailableRenderingEngines() override { return { "Software Renderer", "Hardware" }; }
        int getCurrentRenderingEngine() const override { return engine; }
        void setCurrentRenderingEngine (int index) override { engine = index; ++switches; }

        int engine;
        int switches = 0;
        juce::Rectangle<int> bounds;
    };

    // A host's window, whose peer is a TwoEnginePeer: an editor is put inside
    // it, as plug-in hosts do.
    struct TwoEngineHostWindow : juce::Component
    {
        explicit TwoEngineHostWindow (int startEngine);

        juce::ComponentPeer* createNewPeer (int windowStyle, void*) override;

        // The window's peer while it is on the desktop, else null.
        TwoEnginePeer* peer();

        const int startEngine;
        TwoEnginePeer* createdPeer = nullptr; // the last peer made, valid while on the desktop
    };
}
