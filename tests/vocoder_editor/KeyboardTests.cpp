/*
 * Tests the on-screen keyboard set up the way the vocoder editor sets it up. The fixture builds a
 * processor, a plain parent component and the keyboard, and the keyboard reads and writes
 * `processor.keyboardState`. Some tests record the drawing calls of a single key through
 * `RecordingContext`. Others compare software-rendered pixels, drive notes in through
 * `processBlock` or the mouse, or check focus. Tests that need mouse input must call `putInWindow`
 * first, and they skip when no display is available.
 */
#include "engine/vocoder/LumtaroProcessor.h"
#include "ui/kit/Palette.h"
#include "ui/vocoder/HuxKeyboard.h"

#include "tests/common/DisplaySupport.h"
#include "tests/common/UiTestSupport.h"

#include <gtest/gtest.h>


#include <cmath>
#include <vector>

// The on-screen keyboard, configured the way the vocoder editor configures it,
// rendered offscreen with JUCE's software renderer.

namespace
{
    // The keyboard row size in the editor's design units; the expected key width and the pixel
    // rows sampled below all follow from 748 x 72.
    constexpr int keyboardWidth = 748;
    constexpr int keyboardHeight = 72;

    // Mirrors the editor's setup. The shadow colour is fully transparent, so no shadow pixels
    // reach the snapshots. The range 48..83 is three octaves: 36 notes, 21 of them white.
    void configureAsInEditor (HuxKeyboard& keyboard)
    {
        keyboard.setColour (juce::MidiKeyboardComponent::whiteNoteColourId, juce::Colour (0xff0a0f1a));
        keyboard.setColour (juce::MidiKeyboardComponent::blackNoteColourId, juce::Colour (0xff080b14));
        keyboard.setColour (juce::MidiKeyboardComponent::keySeparatorLineColourId, juce::Colour (0xff0a0f1a));
        keyboard.setColour (juce::MidiKeyboardComponent::shadowColourId, juce::Colour (0x00000000));
        keyboard.setAvailableRange (48, 83);
        keyboard.setScrollButtonsVisible (false);
        keyboard.setWantsKeyboardFocus (false);

        keyboard.setBounds (0, 0, keyboardWidth, keyboardHeight);
        // Dividing the width by the 21 white keys makes them fill the row exactly: 748 / 21 ≈
        // 35.619 units per white key, which the first test checks.
        keyboard.setKeyWidth ((float) keyboard.getWidth() / 21.0f);
    }

    using testutil::channelDistance;
    using testutil::meanAbsoluteDifference;
    using testutil::mouseEventAt;
    using testutil::snapshot;

    // Pixels that differ, as the smallest rectangle holding them all.
    juce::Rectangle<int> differingArea (const juce::Image& a, const juce::Image& b)
    {
        // Stays an empty rectangle when no pixel differs, so callers can test `isEmpty`. Only
        // `a`'s dimensions are scanned, so both images are expected to be the same size.
        juce::Rectangle<int> area;
        bool any = false;

        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                {
                    const juce::Rectangle<int> p (x, y, 1, 1);
                    // The first differing pixel seeds the area; later ones grow it by union,
                    // giving the bounding box of all changes.
                    area = any ? area.getUnion (p) : p;
                    any = true;
                }

        return area;
    }

    // Runs one block through the processor with the given MIDI, as a host would.
    void runBlock (LumtaroProcessor& processor, juce::MidiBuffer midi)
    {
        // Prepared again before every block at 48 kHz with 256 samples, so each call stands on its
        // own without a separate setup step.
        processor.prepareToPlay (48000.0, 256);
        // Sized to the larger of the input and output channel counts so `processBlock` has a
        // channel for each bus; the buffer is cleared, so the block carries only the MIDI.
        juce::AudioBuffer<float> buffer (juce::jmax (processor.getTotalNumInputChannels(),
                                                     processor.getTotalNumOutputChannels()), 256);
        buffer.clear();
        processor.processBlock (buffer, midi);
    }

    using Call = testutil::Operation;
    using Recorder = testutil::RecordingContext;

    // Each coordinate is compared with gtest's float equality (within 4 ULPs), so fractional
    // values such as 44.9 must match the drawing arithmetic closely.
    void expectRect (juce::Rectangle<float> actual, float x, float y, float w, float h)
    {
        EXPECT_FLOAT_EQ (actual.getX(), x);
        EXPECT_FLOAT_EQ (actual.getY(), y);
        EXPECT_FLOAT_EQ (actual.getWidth(), w);
        EXPECT_FLOAT_EQ (actual.getHeight(), h);
    }

    // Accepts only a linear two-stop gradient whose ends sit at `y0` and `y1` with equal x, that
    // is a purely vertical fade. The ASSERT leaves only this helper when the fill is not a
    // gradient.
    void expectVerticalGradient (const juce::FillType& fill, juce::Colour top, float y0, juce::Colour bottom, float y1)
    {
        ASSERT_TRUE (fill.isGradient());
        const auto& gradient = *fill.gradient;
        EXPECT_FALSE (gradient.isRadial);
        EXPECT_EQ (gradient.getNumColours(), 2);
        EXPECT_EQ (gradient.getColourAtPosition (0.0), top);
        EXPECT_EQ (gradient.getColourAtPosition (1.0), bottom);
        EXPECT_FLOAT_EQ (gradient.point1.y, y0);
        EXPECT_FLOAT_EQ (gradient.point2.y, y1);
        EXPECT_FLOAT_EQ (gradient.point1.x, gradient.point2.x);
    }


    // Member order matters: `processor` is constructed before `keyboard`, which binds to its
    // `keyboardState`, and is destroyed after it.
    class KeyboardTest : public ::testing::Test
    {
    protected:
        KeyboardTest()
        {
            configureAsInEditor (keyboard);

            // Keys are hit-tested against the parent chain, as inside the editor.
            content.setBounds (0, 0, keyboardWidth, keyboardHeight);
            content.addAndMakeVisible (keyboard);
        }

        // Only tests that called `putInWindow` have a desktop peer to remove.
        ~KeyboardTest() override
        {
            if (content.isOnDesktop())
                content.removeFromDesktop();
        }

        // JUCE hit-tests keys through the window, so mouse input needs one.
        bool putInWindow()
        {
            // On headless runs this returns false, and the calling test skips rather than fails.
            if (! test_support::haveDisplay())
                return false;

            content.setTopLeftPosition (100, 100);
            content.setVisible (true);
            content.addToDesktop (0);
            // The window counts as usable only if adding it to the desktop actually produced a
            // native peer.
            return content.getPeer() != nullptr;
        }

        juce::Rectangle<float> keyRect (int note) const { return keyboard.getRectangleForKey (note); }
        int noteAt (juce::Point<float> position) { return keyboard.getNoteAndVelocityAtPosition (position).note; }

        LumtaroProcessor processor;
        juce::Component content;
        HuxKeyboard keyboard { processor.keyboardState, juce::MidiKeyboardComponent::horizontalKeyboard };
    };
}

//==============================================================================
TEST_F (KeyboardTest, ThirtySixNotesFillTheWidthWithoutScrollButtons)
{
    EXPECT_EQ (keyboard.getRangeStart(), 48);
    EXPECT_EQ (keyboard.getRangeEnd(), 83);
    EXPECT_EQ (keyboard.getLowestVisibleKey(), 48);
    // 748 / 21 = 35.619..., checked to three decimals.
    EXPECT_NEAR (keyboard.getKeyWidth(), 35.619f, 0.001f);

    EXPECT_FLOAT_EQ (keyRect (48).getX(), 0.0f);
    // The last key, B at 83, must end at the full width, within float rounding.
    EXPECT_NEAR (keyRect (83).getRight(), 748.0f, 0.01f);


    // With the scroll buttons hidden, any visible child would be one of them.
    for (auto* child : keyboard.getChildren())
        EXPECT_FALSE (child->isVisible()) << "a scroll button is showing";

    EXPECT_FALSE (keyboard.getWantsKeyboardFocus());
}

//==============================================================================
namespace
{
    // One state of a white key: `top` and `bottom` are the body gradient's end colours and `strip`
    // the bottom strip's colour, all as ARGB.
    struct WhiteKeyCase
    {
        const char* name;
        bool down;
        bool over;
        juce::uint32 top;
        juce::uint32 bottom;
        juce::uint32 strip;
    };

    // Hover lightens only the top colour of an up key; a down key looks the same hovered or not.
    const WhiteKeyCase whiteKeyCases[] = {
        { "up",           false, false, 0xff2d3856, 0xff1b2440, 0x66000000 },
        { "hovered",      false, true,  0xff36426a, 0xff1b2440, 0x66000000 },
        { "down",         true,  false, 0xff44cdf3, 0xff1b86a8, 0xff0a4a60 },
        { "down+hovered", true,  true,  0xff44cdf3, 0xff1b86a8, 0xff0a4a60 },
    };
}

TEST_F (KeyboardTest, WhiteKeyDrawsTintBodyStripAndSeparatorPerState)
{
    // The fractional x exercises clip rounding: 10.3..45.9 must become the integer clip 10..46.
    const juce::Rectangle<float> area (10.3f, 0.0f, 35.6f, 72.0f);

    for (const auto& c : whiteKeyCases)
    {
        SCOPED_TRACE (c.name);
        juce::Image image (juce::Image::ARGB, 60, 80, true);
        Recorder recorder (image);
        {
            juce::Graphics g (recorder);
            keyboard.drawWhiteNote (60, g, area, c.down, c.over, juce::Colours::red, juce::Colours::yellow);
        }

        auto calls = recorder.operations;
        size_t next = 0;

        // Only a down key starts with the accent tint, clipped to the key's integer bounds.
        if (c.down)
        {
            ASSERT_GE (calls.size(), 1u);
            EXPECT_EQ (calls[0].kind, Call::Kind::fillRect);
            EXPECT_EQ (calls[0].fill.colour, Palette::accent.withAlpha ((juce::uint8) 0x47));
            EXPECT_EQ (calls[0].clip, juce::Rectangle<int> (10, 0, 36, 72));
            next = 1;
        }

        // After the optional tint there must be exactly three calls.
        ASSERT_EQ (calls.size(), next + 3) << "tint, body, strip and separator only: no note name";

        const auto& body = calls[next];
        EXPECT_EQ (body.kind, Call::Kind::fillRoundedRect);
        // The body starts 6 units above the key (y -6, height 72 + 6 = 78), so its top rounded
        // corners fall outside the key and only the bottom ones show.
        expectRect (body.area, 10.3f, -6.0f, 35.6f, 78.0f);
        EXPECT_FLOAT_EQ (body.corner, 5.0f);
        expectVerticalGradient (body.fill, juce::Colour (c.top), 0.0f, juce::Colour (c.bottom), 72.0f);
        // The body is drawn with the full-image clip, so the tint's clip must have been restored
        // before it.
        EXPECT_EQ (body.clip, juce::Rectangle<int> (0, 0, 60, 80)) << "the tint's clip must not outlive it";

        const auto& strip = calls[next + 1];
        EXPECT_EQ (strip.kind, Call::Kind::fillRect);
        // A 3-unit strip along the bottom: y = 72 - 3 = 69.
        expectRect (strip.area, 10.3f, 69.0f, 35.6f, 3.0f);
        EXPECT_EQ (strip.fill.colour, juce::Colour (c.strip));

        const auto& separator = calls[next + 2];
        EXPECT_EQ (separator.kind, Call::Kind::fillRect);
        // A 1-unit separator on the right edge: x = 10.3 + 35.6 - 1 = 44.9.
        expectRect (separator.area, 44.9f, 0.0f, 1.0f, 72.0f);
        EXPECT_EQ (separator.fill.colour, juce::Colour (0xff0a0f1a));
    }
}

// Keys shorter than the strip: the strip shrinks to the key's height and the body keeps its 6-unit
// overhang. For height 2, strip 2 and body 8; for height 0, strip 0 and body 6.
TEST_F (KeyboardTest, ShortWhiteKeyGetsAShorterStripAndNoNegativeBody)
{
    struct Case { float height; float strip; float bodyHeight; };

    for (const auto& c : { Case { 2.0f, 2.0f, 8.0f }, Case { 0.0f, 0.0f, 6.0f } })
    {
        SCOPED_TRACE (c.height);
        juce::Image image (juce::Image::ARGB, 40, 20, true);
        Recorder recorder (image);
        {
            juce::Graphics g (recorder);
            keyboard.drawWhiteNote (60, g, { 0.0f, 10.0f, 30.0f, c.height }, false, false, {}, {});
        }

        ASSERT_EQ (recorder.operations.size(), 3u);
        EXPECT_FLOAT_EQ (recorder.operations[0].area.getHeight(), c.bodyHeight);
        EXPECT_FLOAT_EQ (recorder.operations[1].area.getHeight(), c.strip);
        // The strip stays anchored to the key's bottom: y = 10 + height - strip.
        EXPECT_FLOAT_EQ (recorder.operations[1].area.getY(), 10.0f + c.height - c.strip);
    }
}

// Rendered straight into images rather than recorded, so real antialiasing decides the corner
// pixels.
TEST_F (KeyboardTest, DownKeyShowsTheAccentTintInItsBottomCorners)
{
    const juce::Rectangle<float> area (0.0f, 0.0f, 36.0f, 72.0f);

    const auto render = [&] (bool down)
    {
        juce::Image image (juce::Image::ARGB, 36, 72, true);
        juce::Graphics g (image);
        keyboard.drawWhiteNote (60, g, area, down, false, {}, {});
        return image;
    };

    const auto up = render (false);
    const auto down = render (true);

    // Just above the strip, where the body's rounded corner leaves the edge pixel partly open.
    const auto cornerUp = up.getPixelAt (0, 68);
    // The tint shows through where the body's bottom corner rounding leaves the edge pixel partly
    // transparent, so the down key is more opaque there.
    const auto cornerDown = down.getPixelAt (0, 68);
    EXPECT_LT (cornerUp.getAlpha(), 250);
    EXPECT_GT (cornerDown.getAlpha(), cornerUp.getAlpha());

    // Elsewhere the body covers the tint completely.
    EXPECT_EQ (down.getPixelAt (18, 40).getAlpha(), 255);
    // Row 0 is the gradient's start, so it carries the down top colour.
    EXPECT_LE (channelDistance (down.getPixelAt (18, 0), juce::Colour (0xff44cdf3)), 2);
    // Row 70 lies inside the strip (rows 69..71).
    EXPECT_LE (channelDistance (down.getPixelAt (18, 70), juce::Colour (0xff0a4a60)), 1);
    // Column 35 is the separator for a key 36 wide.
    EXPECT_LE (channelDistance (down.getPixelAt (35, 30), juce::Colour (0xff0a0f1a)), 1);
}

//==============================================================================
TEST_F (KeyboardTest, BlackKeyDrawsBodyAndBorderAndIgnoresHover)
{
    struct Case { bool down; juce::uint32 top; juce::uint32 bottom; };
    // Black keys use the same 6-unit upward overhang as white keys, with a 4-unit corner.
    const juce::Rectangle<float> area (20.5f, 0.0f, 24.9f, 50.4f);

    for (const auto& c : { Case { false, 0xff080b14, 0xff151c2e }, Case { true, 0xff22a6d0, 0xff0f5f7a } })
    {
        SCOPED_TRACE (c.down);
        // Both hover states are recorded and rendered so their pixels can be compared.
        std::vector<Call> hoverCalls[2];
        juce::Image images[2];

        for (int over = 0; over < 2; ++over)
        {
            images[over] = juce::Image (juce::Image::ARGB, 60, 60, true);
            Recorder recorder (images[over]);
            {
                juce::Graphics g (recorder);
                keyboard.drawBlackNote (61, g, area, c.down, over == 1, juce::Colours::red);
            }
            hoverCalls[over] = recorder.operations;
        }

        const auto& calls = hoverCalls[0];
        ASSERT_EQ (calls.size(), 2u);
        EXPECT_EQ (calls[0].kind, Call::Kind::fillRoundedRect);
        expectRect (calls[0].area, 20.5f, -6.0f, 24.9f, 56.4f);
        EXPECT_FLOAT_EQ (calls[0].corner, 4.0f);
        expectVerticalGradient (calls[0].fill, juce::Colour (c.top), 0.0f, juce::Colour (c.bottom), 50.4f);

        EXPECT_EQ (calls[1].kind, Call::Kind::drawRoundedRect);
        // The border is inset by 0.5 on each side of the body: 20.5 becomes 21.0, width 24.9
        // becomes 23.9, y -6 becomes -5.5.
        expectRect (calls[1].area, 21.0f, -5.5f, 23.9f, 55.4f);
        EXPECT_FLOAT_EQ (calls[1].corner, 4.0f);
        EXPECT_EQ (calls[1].fill.colour, juce::Colour (0xff04060b));

        EXPECT_EQ (meanAbsoluteDifference (images[0], images[1]), 0.0) << "hover must not change a black key";
    }
}

//==============================================================================
TEST_F (KeyboardTest, HostNoteOnLightsItsKeyThroughTheProcessor)
{
    const auto idle = snapshot (keyboard);

    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
    // The note arrives as host MIDI; the assert below confirms that the processor passes it into
    // the shared keyboard state.
    runBlock (processor, midi);
    ASSERT_TRUE (processor.keyboardState.isNoteOn (1, 60));

    const auto lit = snapshot (keyboard);
    const auto key = keyRect (60);

    // Changes stay within the key (plus the pixel its fractional edges touch).
    const auto changed = differingArea (idle, lit);
    EXPECT_FALSE (changed.isEmpty());
    // The box is widened by one pixel horizontally because fractional key edges antialias into the
    // neighbouring column.
    EXPECT_TRUE (key.getSmallestIntegerContainer().expanded (1, 0).contains (changed));

    // Below the black keys, in the key's middle.
    const auto x = juce::roundToInt (key.getCentreX());
    // Pixel row 60 is sampled at its centre, 60.5, on a gradient that runs from 0 to 72.
    const auto t = 60.5f / 72.0f;
    EXPECT_LE (channelDistance (lit.getPixelAt (x, 60), juce::Colour (0xff44cdf3).interpolatedWith (juce::Colour (0xff1b86a8), t)), 3);
    EXPECT_LE (channelDistance (idle.getPixelAt (x, 60), juce::Colour (0xff2d3856).interpolatedWith (juce::Colour (0xff1b2440), t)), 3);
    // Row 70 is in the strip, which takes the down strip colour.
    EXPECT_LE (channelDistance (lit.getPixelAt (x, 70), juce::Colour (0xff0a4a60)), 1);
    EXPECT_LE (channelDistance (lit.getPixelAt (x, 0), juce::Colour (0xff44cdf3)), 3);
}

TEST_F (KeyboardTest, NotesOutsideTheRangeLightNothing)
{
    const auto idle = snapshot (keyboard);

    // The range ends' neighbours 47 and 84 are included along with distant notes.
    for (const auto note : { 0, 36, 47, 84, 96, 127 })
    {
        SCOPED_TRACE (note);
        processor.keyboardState.noteOn (1, note, 1.0f);
        EXPECT_EQ (meanAbsoluteDifference (idle, snapshot (keyboard)), 0.0);
        // Each note is released so the next iteration starts from the idle state.
        processor.keyboardState.noteOff (1, note, 0.0f);
    }
}

TEST_F (KeyboardTest, HoverChangesOnlyTheTopOfAWhiteKey)
{
    if (! putInWindow())
        GTEST_SKIP() << "no display";

    const auto idle = snapshot (keyboard);

    // White key 62 (D), below the black keys.
    const auto white = keyRect (62);
    // y = 65 is below the black keys, so the move lands on white key 62.
    keyboard.mouseMove (mouseEventAt (keyboard, white.getCentreX(), 65.0f));
    const auto hovered = snapshot (keyboard);

    const auto x = juce::roundToInt (white.getCentreX());
    EXPECT_LE (channelDistance (hovered.getPixelAt (x, 0), juce::Colour (0xff36426a)), 3);
    EXPECT_LE (channelDistance (idle.getPixelAt (x, 0), juce::Colour (0xff2d3856)), 3);
    // Hover must leave the strip's pixels unchanged.
    EXPECT_EQ (hovered.getPixelAt (x, 71), idle.getPixelAt (x, 71)) << "the bottom strip stays";
    EXPECT_TRUE (white.getSmallestIntegerContainer().expanded (1, 0).contains (differingArea (idle, hovered)));

    // Black key 61 (C sharp).
    const auto black = keyRect (61);
    keyboard.mouseMove (mouseEventAt (keyboard, black.getCentreX(), black.getCentreY()));
    // Confirms the move really targeted 61, so the unchanged image shows that hover has no effect
    // on black keys.
    ASSERT_EQ (noteAt ({ black.getCentreX(), black.getCentreY() }), 61);
    EXPECT_EQ (meanAbsoluteDifference (idle, snapshot (keyboard)), 0.0);

    // A move to outside the keyboard must clear hover entirely.
    keyboard.mouseExit (mouseEventAt (keyboard, -5.0f, -5.0f));
    EXPECT_EQ (meanAbsoluteDifference (idle, snapshot (keyboard)), 0.0);
}

TEST_F (KeyboardTest, ClickPlaysTheNoteIntoTheProcessor)
{
    if (! putInWindow())
        GTEST_SKIP() << "no display";

    // Pixels just inside each edge must map to the range ends.
    EXPECT_EQ (noteAt ({ 1.0f, 70.0f }), 48);
    EXPECT_EQ (noteAt ({ 746.0f, 70.0f }), 83);

    const auto key = keyRect (64);
    keyboard.mouseDown (mouseEventAt (keyboard, key.getCentreX(), 65.0f));
    EXPECT_TRUE (processor.keyboardState.isNoteOn (1, 64));

    // The processor merges the click into its next block like a host note.
    const auto before = processor.noteOnCounter.load();
    runBlock (processor, {});
    EXPECT_TRUE (processor.keyboardState.isNoteOn (1, 64));
    EXPECT_EQ (processor.noteOnCounter.load(), before) << "on-screen notes are not counted as host MIDI";

    keyboard.mouseUp (mouseEventAt (keyboard, key.getCentreX(), 65.0f));
    EXPECT_FALSE (processor.keyboardState.isNoteOn (1, 64));
}

// A click through a real window: JUCE hands focus to clicked components that want
// it, which would let the computer keyboard play notes afterwards.
TEST_F (KeyboardTest, ClickInAWindowLeavesTheKeyboardWithoutFocus)
{
    if (! putInWindow())
        GTEST_SKIP() << "no display";

    // The parent wants focus, so a click could otherwise move focus into the window's components.
    content.setWantsKeyboardFocus (true);
    const auto key = keyRect (67);
    const juce::Point<float> position (key.getCentreX(), 65.0f);
    testutil::WindowInput input (content);

    input.move (content, position);
    input.press (content, position);
    EXPECT_TRUE (processor.keyboardState.isNoteOn (1, 67));
    EXPECT_FALSE (keyboard.hasKeyboardFocus (true));

    // Even an explicit grab must leave the keyboard without focus.
    keyboard.grabKeyboardFocus();
    EXPECT_FALSE (keyboard.hasKeyboardFocus (true));

    input.release (content, position);
    EXPECT_FALSE (processor.keyboardState.isNoteOn (1, 67));
}

//==============================================================================
using testutil::checkAgainstGolden;

TEST_F (KeyboardTest, GoldenIdle)
{
    checkAgainstGolden (snapshot (keyboard), "lumtaro_keyboard_idle");
}

TEST_F (KeyboardTest, GoldenChord)
{
    // The chord covers both range ends, a black key (63) and middle C.
    for (const auto note : { 48, 60, 63, 67, 83 })
        processor.keyboardState.noteOn (1, note, 1.0f);

    checkAgainstGolden (snapshot (keyboard), "lumtaro_keyboard_chord");
}
