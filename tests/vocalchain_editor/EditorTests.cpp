/*
 * Tests drive the vocal-chain editor through its processor's parameter tree and check window
 * sizing, the fixed 960 by 462 design canvas scaled to the window, how controls bind to
 * parameters, section dimming, the SYNC swap, the host tempo display, preset matching and loading,
 * and the about panel. The helpers in the anonymous namespace write parameters by raw value, read
 * the tree's atomic raw values, write a whole preset, and read the stored window width from the
 * state tree. State that the editor reads when it is built, such as "uiWidth" or preset values, is
 * always set on the processor before the editor is constructed. Many tests call timerCallback
 * directly, so a tick's effects can be checked at once without waiting for the timer.
 */
#include "engine/vocalchain/FactoryPresets.h"
#include "engine/vocalchain/NerrinParameters.h"
#include "engine/vocalchain/NerrinProcessor.h"
#include "ui/vocalchain/NerrinEditor.h"

#include "tests/common/UiTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace
{
    namespace id = NerrinParameters;

    // Components keep their alpha in eight bits.
    constexpr float alphaStep = 1.0f / 255.0f;

    // Converts a raw (denormalised) value to the parameter's 0 to 1 form through its own range,
    // then sets it with host notification; the tests read its effects straight after the call. A
    // failed ASSERT_NE here returns from this helper only, not from the calling test.
    void setRaw (NerrinProcessor& p, const char* parameterID, float value)
    {
        auto* parameter = p.parameters.getParameter (parameterID);
        ASSERT_NE (parameter, nullptr) << parameterID;
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }

    // Reads the raw value the tree keeps in an atomic; the parameter ID must exist, since the
    // returned pointer is dereferenced.
    float raw (NerrinProcessor& p, const char* parameterID)
    {
        return p.parameters.getRawParameterValue (parameterID)->load();
    }

    // Writes the ten fields a factory preset carries; delayDiv is a choice index, so it goes in as
    // a float index like 3.0 and the range maps it to its normalised step.
    void setPresetValues (NerrinProcessor& p, const ChainParameters& v)
    {
        setRaw (p, id::comp, v.comp);
        setRaw (p, id::drive, v.drive);
        setRaw (p, id::air, v.air);
        setRaw (p, id::width, v.width);
        setRaw (p, id::delay, v.delay);
        setRaw (p, id::delayDiv, static_cast<float> (v.delayDiv));
        setRaw (p, id::reverb, v.reverb);
        setRaw (p, id::decay, v.decay);
        setRaw (p, id::output, v.output);
        setRaw (p, id::shimmer, v.shimmer);
    }

    using testutil::mouseEventAt;

    // Gives -1 when the state tree has no "uiWidth" property, so a test can tell "never stored"
    // apart from any real width.
    int uiWidthOf (NerrinProcessor& p)
    {
        return static_cast<int> (p.parameters.state.getProperty ("uiWidth", -1));
    }

    // Bounds of a child of the canvas in window pixels.
    juce::Rectangle<int> inWindow (NerrinEditor& editor, juce::Component& child)
    {
        // getLocalArea maps the child's own bounds up through the canvas transform, so the result
        // is in the editor's scaled pixels rather than canvas units.
        return editor.getLocalArea (&child, child.getLocalBounds());
    }
}

//==============================================================================
struct SizeCase
{
    int storedWidth;   // -1: no property
    // Size the editor must open at and the width it must write back into the state.
    int width, height;
};

class EditorOpeningSize : public ::testing::TestWithParam<SizeCase> {};

// Height always follows width * 462 / 960, rounded: 1000 gives 481.25, so 481; 672 gives 323.4, so
// 323. A stored 600 or 0 lies below the 672 minimum and opens at 672 by 323, not at the 960
// default; 3000 opens at the 2112 maximum.
TEST_P (EditorOpeningSize, FollowsTheStoredWidthWithinTheLimits)
{
    const auto& c = GetParam();
    NerrinProcessor processor;
    if (c.storedWidth >= 0)
        processor.parameters.state.setProperty ("uiWidth", c.storedWidth, nullptr);

    NerrinEditor editor (processor);
    EXPECT_EQ (editor.getWidth(), c.width);
    EXPECT_EQ (editor.getHeight(), c.height);
    // The clamped width is written back, so after opening the stored value always lies within the
    // limits, even when it started outside them.
    EXPECT_EQ (uiWidthOf (processor), c.width);
}

INSTANTIATE_TEST_SUITE_P (NerrinEditor, EditorOpeningSize, ::testing::Values (
    SizeCase { -1, 960, 462 }, SizeCase { 960, 960, 462 }, SizeCase { 600, 672, 323 }, SizeCase { 0, 672, 323 },
    SizeCase { 3000, 2112, 1016 }, SizeCase { 1000, 1000, 481 }, SizeCase { 1440, 1440, 693 },
    SizeCase { 672, 672, 323 }, SizeCase { 2112, 2112, 1016 }));

// Aspect ratio and limits match the size cases above: 672 by 323 at the bottom, 2112 by 1016 at
// the top, all on the 960 by 462 ratio.
TEST (NerrinEditor, WindowRulesAreAFixedAspectBetweenTheLimits)
{
    NerrinProcessor processor;
    NerrinEditor editor (processor);

    // The editor must hand its own constrainer member to the host, or the checks below would test
    // a constrainer the window never uses.
    ASSERT_EQ (editor.getConstrainer(), &editor.constrainer);
    EXPECT_DOUBLE_EQ (editor.constrainer.getFixedAspectRatio(), 960.0 / 462.0);
    EXPECT_EQ (editor.constrainer.getMinimumWidth(), 672);
    EXPECT_EQ (editor.constrainer.getMinimumHeight(), 323);
    EXPECT_EQ (editor.constrainer.getMaximumWidth(), 2112);
    EXPECT_EQ (editor.constrainer.getMaximumHeight(), 1016);
    EXPECT_TRUE (editor.isResizable());
    EXPECT_TRUE (editor.resizableCorner != nullptr);

    // What a host drag goes through: an oversized or squashed request ends on the ratio, within the limits.
    juce::Rectangle<int> bounds (0, 0, 5000, 100);
    // The flags mean a drag of the bottom and right edges, as a corner drag does; 5000 by 100 is
    // far off the ratio, so the constrainer has to correct both the ratio and the width limit.
    editor.constrainer.checkBounds (bounds, editor.getBounds(), juce::Desktop::getInstance().getDisplays().getTotalBounds (true), false, false, true, true);
    EXPECT_LE (bounds.getWidth(), 2112);
    EXPECT_GE (bounds.getWidth(), 672);
    // One percent tolerance covers the integer rounding of width and height.
    EXPECT_NEAR ((double) bounds.getWidth() / bounds.getHeight(), 960.0 / 462.0, 0.01);
}

// The first editor lives in its own block, so the width must survive the editor's destruction and
// ride in the processor's state, not in the editor.
TEST (NerrinEditor, ResizeStoresTheWidthAndTheNextEditorOpensThere)
{
    NerrinProcessor processor;
    {
        NerrinEditor editor (processor);
        editor.setSize (1440, 693);
        EXPECT_EQ (uiWidthOf (processor), 1440);
        // The canvas is scaled by window width over 960: 1440 / 960 gives exactly 1.5.
        EXPECT_EQ (editor.content.getTransform(), juce::AffineTransform::scale (1.5f));
        editor.setSize (800, 385);
        EXPECT_EQ (uiWidthOf (processor), 800);
    }

    // The width travels with the saved state into another instance.
    juce::MemoryBlock saved;
    // The serialised state carries the "uiWidth" property of the tree, which the restored
    // processor hands to the new editor.
    processor.getStateInformation (saved);
    NerrinProcessor restored;
    restored.setStateInformation (saved.getData(), static_cast<int> (saved.getSize()));
    NerrinEditor reopened (restored);
    EXPECT_EQ (reopened.getWidth(), 800);
    EXPECT_EQ (reopened.getHeight(), 385);
}

TEST (NerrinEditor, SeveralEditorsOneAfterAnotherOnOneProcessor)
{
    NerrinProcessor processor;
    int width = 700;

    // Widths go 700, 1000, 1300 and 1600, all within 672 to 2112, so nothing is clamped.
    for (int round = 0; round < 4; ++round, width += 300)
    {
        // createEditorIfNeeded hands ownership to the caller; the unique_ptr deletes the editor at
        // reset, and the processor must then drop it as its active editor.
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        EXPECT_EQ (processor.getActiveEditor(), editor.get());
        EXPECT_NE (dynamic_cast<NerrinEditor*> (editor.get()), nullptr);
        // The first editor opens at the 960 default; each later one opens at the width the
        // previous round set, which is the current width minus 300.
        EXPECT_EQ (editor->getWidth(), round == 0 ? 960 : width - 300);

        // Heights keep the ratio: 700 gives 336.875, rounded to 337.
        editor->setSize (width, juce::roundToInt (width * 462.0 / 960.0));
        // One tick runs on the resized editor before it is destroyed.
        static_cast<NerrinEditor&> (*editor).timerCallback();
        editor.reset();
        EXPECT_EQ (processor.getActiveEditor(), nullptr);
    }
    EXPECT_TRUE (processor.hasEditor());
}

TEST (NerrinEditor, CollapsedWindowKeepsAUsableCanvasAndTheStoredWidth)
{
    NerrinProcessor processor;
    NerrinEditor editor (processor);
    // 1200 by 578 sets a stored width that the collapse below must not overwrite.
    editor.setSize (1200, 578);

    // A zero size must neither be stored as the width nor give a zero scale, whose transform could
    // not be inverted for drawing or hit tests.
    editor.setSize (0, 0);
    EXPECT_EQ (uiWidthOf (processor), 1200);
    EXPECT_FALSE (editor.content.getTransform().isSingularity());
    // A tick and a one-pixel snapshot must still run on the collapsed window.
    editor.timerCallback();
    (void) editor.createComponentSnapshot ({ 0, 0, 1, 1 }, true, 1.0f);

    // Back at the design size the scale is exactly 1 and the stored width follows again.
    editor.setSize (960, 462);
    EXPECT_EQ (uiWidthOf (processor), 960);
    EXPECT_EQ (editor.content.getTransform(), juce::AffineTransform::scale (1.0f));
}

//==============================================================================
struct PlacedChild
{
    const char* name;
    // A plain function pointer lets one table hold members of different types; the captureless
    // lambdas that CHILD makes convert to it.
    juce::Component& (*get) (NerrinEditor&);
    // Expected bounds inside the canvas, in design units, the same at every window width.
    juce::Rectangle<int> bounds;
};

// Expands to two initialisers: the member's name as a string for failure messages, and a lambda
// that returns that member.
#define CHILD(member) #member, [] (NerrinEditor& e) -> juce::Component& { return e.member; }

class EditorLayout : public ::testing::TestWithParam<int> {};

// Each child keeps its canvas bounds at every width and only the canvas transform scales it. At
// 1440 the factor is 1.5, so compDial at 30, 122, 100 by 132 shows from 45, 183 to 195, 381 in the
// window.
TEST_P (EditorLayout, ChildrenSitOnTheDesignCanvasScaledToTheWindow)
{
    const int width = GetParam();
    NerrinProcessor processor;
    processor.parameters.state.setProperty ("uiWidth", width, nullptr);
    NerrinEditor editor (processor);
    ASSERT_EQ (editor.getWidth(), width);
    // Scale factor from canvas units to window pixels.
    const double s = width / 960.0;

    // syncToggle and unisonToggle take their ideal width, so their expected bounds read it from
    // the control. delayDivBox and delayTimeBar share one place because only one is shown at a
    // time. The about panel is reached through its pointer and covers the whole canvas, and
    // content itself sits at 0, 0 with its own 960 by 462 bounds, the transform doing the scaling.
    const PlacedChild children[] = {
        { CHILD (presetBox),    { 768, 18, 168, 28 } },
        { CHILD (toneToggle),   { 42, 90, 84, 22 } },
        { CHILD (spaceToggle),  { 354, 90, 88, 22 } },
        { CHILD (echoToggle),   { 486, 90, 80, 22 } },
        { CHILD (verbToggle),   { 654, 90, 82, 22 } },
        { CHILD (syncToggle),   { 486, 264, editor.syncToggle.getIdealWidth(), 22 } },
        { CHILD (unisonToggle), { 354, 264, editor.unisonToggle.getIdealWidth(), 22 } },
        { CHILD (tempoBar),     { 570, 20, 108, 24 } },
        { CHILD (brand),        { 243, 18, 116, 28 } },
        { CHILD (logoHit),      { 26, 17, 200, 30 } },
        { CHILD (compDial),     { 30, 122, 100, 132 } },
        { CHILD (driveDial),    { 130, 122, 100, 132 } },
        { CHILD (airDial),      { 230, 122, 100, 132 } },
        { CHILD (widthDial),    { 352, 122, 100, 132 } },
        { CHILD (delayDial),    { 502, 122, 100, 132 } },
        { CHILD (reverbDial),   { 636, 122, 100, 132 } },
        { CHILD (decayDial),    { 736, 122, 100, 132 } },
        { CHILD (shimmerDial),  { 836, 122, 100, 132 } },
        { CHILD (delayDivBox),  { 482, 290, 140, 26 } },
        { CHILD (delayTimeBar), { 482, 290, 140, 26 } },
        { CHILD (lowCutDial),   { 50, 347, 92, 86 } },
        { CHILD (highCutDial),  { 150, 347, 92, 86 } },
        { CHILD (spectrum),     { 276, 350, 258, 80 } },
        { CHILD (mixBar),       { 570, 368, 176, 44 } },
        { CHILD (outputDial),   { 794, 347, 92, 86 } },
        { "aboutPanel", [] (NerrinEditor& e) -> juce::Component& { return *e.aboutPanel; }, { 0, 0, 960, 462 } },
        { CHILD (content),      { 0, 0, 960, 462 } },
    };

    for (const auto& c : children)
    {
        auto& child = c.get (editor);
        EXPECT_EQ (child.getBounds(), c.bounds) << c.name;

        // Shown, except the about panel and the free-time bar that SYNC (on) replaces;
        // and on top where it stands, so a click there reaches it.
        const bool expectVisible = &child != editor.aboutPanel.get() && &child != &editor.delayTimeBar;
        EXPECT_EQ (child.isVisible(), expectVisible) << c.name;
        if (expectVisible && &child != &editor.content)
        {
            EXPECT_GT (child.getAlpha(), 0.99f) << c.name;
            // The point is the centre of the child's bounds in canvas coordinates. The hit may be
            // a grandchild, such as a dial's inner slider, which still counts as reaching the
            // child.
            auto* hit = editor.content.getComponentAt (child.getBounds().getCentre());
            EXPECT_TRUE (hit == &child || child.isParentOf (hit)) << c.name << " is covered or hidden";
        }
        // Every listed child hangs on the canvas, except the canvas itself, which hangs on the
        // editor.
        EXPECT_EQ (child.getParentComponent(), &child == &editor.content ? static_cast<juce::Component*> (&editor)
                                                                          : &editor.content) << c.name;

        const auto shown = inWindow (editor, child);
        // One pixel of tolerance allows for rounding when design units are scaled to whole pixels.
        EXPECT_NEAR (shown.getX(), c.bounds.getX() * s, 1.0) << c.name;
        EXPECT_NEAR (shown.getY(), c.bounds.getY() * s, 1.0) << c.name;
        EXPECT_NEAR (shown.getRight(), c.bounds.getRight() * s, 1.0) << c.name;
        EXPECT_NEAR (shown.getBottom(), c.bounds.getBottom() * s, 1.0) << c.name;
    }

    // The preset caption ends at 758, ten units left of the preset box at 768, and the tempo
    // caption ends at 562, eight units left of the tempo bar at 570.
    EXPECT_EQ (editor.presetCaptionArea, juce::Rectangle<float> (702.0f, 18.0f, 56.0f, 28.0f));
    EXPECT_EQ (editor.tempoCaptionArea, juce::Rectangle<float> (496.0f, 18.0f, 66.0f, 28.0f));
}

// The default width, 1.5 times it, and the lower and upper limits.
INSTANTIATE_TEST_SUITE_P (NerrinEditor, EditorLayout, ::testing::Values (960, 1440, 672, 2112));

TEST (NerrinEditor, TogglesSitAtTheirIdealWidthAndAFixedHeight)
{
    NerrinProcessor processor;
    NerrinEditor editor (processor);

    // Holding references lets the table check the editor's own toggles, not copies.
    const struct { const char* name; DotToggle& toggle; int x, y; } toggles[] = {
        { "TONE", editor.toneToggle, 42, 90 },     { "SPACE", editor.spaceToggle, 354, 90 },
        { "ECHO", editor.echoToggle, 486, 90 },    { "VERB", editor.verbToggle, 654, 90 },
        { "SYNC", editor.syncToggle, 486, 264 },   { "UNISON", editor.unisonToggle, 354, 264 },
    };

    for (const auto& t : toggles)
    {
        EXPECT_EQ (t.toggle.getBounds(), juce::Rectangle<int> (t.x, t.y, t.toggle.getIdealWidth(), 22)) << t.name;
        // Any toggle wider than 24 units has room beyond its dot for its name.
        EXPECT_GT (t.toggle.getWidth(), 24) << t.name;
        EXPECT_EQ (t.toggle.getParentComponent(), &editor.content) << t.name;
    }

    // The section images give these widths; a toggle never reaches into the next column.
    EXPECT_EQ (editor.toneToggle.getWidth(), 84);
    EXPECT_EQ (editor.spaceToggle.getWidth(), 88);
    EXPECT_EQ (editor.echoToggle.getWidth(), 80);
    EXPECT_EQ (editor.verbToggle.getWidth(), 82);
    // Starting at 354 and 486, these bounds keep the ideal widths of UNISON and SYNC to at most
    // 114 and 150 units.
    EXPECT_LE (editor.unisonToggle.getRight(), 468);
    EXPECT_LE (editor.syncToggle.getRight(), 636);
}

// Later children draw on top, so the about panel must be the last child of the canvas and the
// brand the first.
TEST (NerrinEditor, ChildOrderPutsTheAboutPanelOnTopAndTheLookAndFeelOnEveryone)
{
    NerrinProcessor processor;
    NerrinEditor editor (processor);

    ASSERT_GT (editor.content.getNumChildComponents(), 0);
    EXPECT_EQ (editor.content.getChildComponent (editor.content.getNumChildComponents() - 1), editor.aboutPanel.get());
    EXPECT_EQ (editor.content.getChildComponent (0), &editor.brand);
    EXPECT_FALSE (editor.aboutPanel->isVisible());
    EXPECT_TRUE (editor.logoHit.isVisible());

    // The editor's own look and feel must reach every child of the canvas; the preset box gets its
    // own check as well.
    EXPECT_EQ (&editor.getLookAndFeel(), &editor.lookAndFeel);
    for (auto* child : editor.content.getChildren())
        EXPECT_EQ (&child->getLookAndFeel(), &editor.lookAndFeel);
    EXPECT_EQ (&editor.presetBox.getLookAndFeel(), &editor.lookAndFeel);

    // The tick that picks up host-side changes runs every 100 ms from construction on.
    EXPECT_TRUE (editor.isTimerRunning());
    EXPECT_EQ (editor.getTimerInterval(), 100);
}

//==============================================================================
TEST (NerrinEditor, ControlsAreBuiltAndBoundAsListed)
{
    NerrinProcessor processor;
    NerrinEditor editor (processor);

    // Accent colours travel as a slider property string, and a "zero" property marks a bipolar
    // dial, which only the output dial is.
    const struct { Dial& dial; const char* label; const char* parameterID; juce::Colour accent; bool bipolar, compact; } dials[] = {
        { editor.compDial, "COMP", id::comp, Palette::accent, false, false },
        { editor.driveDial, "DRIVE", id::drive, Palette::accent, false, false },
        { editor.airDial, "AIR", id::air, Palette::accent, false, false },
        { editor.widthDial, "WIDTH", id::width, Palette::accent, false, false },
        { editor.delayDial, "LEVEL", id::delay, Palette::accent, false, false },
        { editor.reverbDial, "REVERB", id::reverb, Palette::accent, false, false },
        { editor.decayDial, "DECAY", id::decay, Palette::accent, false, false },
        { editor.shimmerDial, "SHIMMER", id::shimmer, Palette::accentViolet, false, false },
        { editor.lowCutDial, "LOW CUT", id::lowCut, Palette::accentViolet, false, true },
        { editor.highCutDial, "HIGH CUT", id::highCut, Palette::accentViolet, false, true },
        { editor.outputDial, "OUTPUT", id::output, Palette::accent, true, true },
    };

    for (const auto& d : dials)
    {
        EXPECT_EQ (d.dial.label, d.label);
        EXPECT_EQ (d.dial.compact, d.compact) << d.label;
        EXPECT_EQ (d.dial.slider.getProperties()["accent"].toString(), d.accent.toString()) << d.label;
        EXPECT_EQ (d.dial.slider.getProperties().contains ("zero"), d.bipolar) << d.label;

        // Bound: a host change of the parameter moves the knob.
        auto* parameter = processor.parameters.getParameter (d.parameterID);
        const auto range = parameter->getNormalisableRange();
        // Setting normalised 0.75 and converting it back gives the raw value the knob should show;
        // snapping to a legal value accounts for stepped ranges.
        const float target = range.convertFrom0to1 (0.75f);
        parameter->setValueNotifyingHost (0.75f);
        // Tolerance is 0.1 percent of the range span: for a 0 to 1 range the knob must sit within
        // 0.001 of 0.75.
        EXPECT_NEAR (d.dial.slider.getValue(), range.snapToLegalValue (target), 1.0e-3 * (range.end - range.start)) << d.label;
    }

    // Only the mix bar has a label image; the two compact bars have no label text and no image.
    const struct { HBar& bar; const char* parameterID; const char* label; bool compact, image; } bars[] = {
        { editor.mixBar, id::mix, "MIX", false, true },
        { editor.delayTimeBar, id::delayMs, "", true, false },
        { editor.tempoBar, id::tempo, "", true, false },
    };

    for (const auto& b : bars)
    {
        EXPECT_EQ (b.bar.label, b.label);
        EXPECT_EQ (b.bar.compact, b.compact) << b.parameterID;
        EXPECT_EQ (b.bar.labelImage.isValid(), b.image) << b.parameterID;
        auto* parameter = processor.parameters.getParameter (b.parameterID);
        // 0.25 here, against 0.75 for the dials, so each kind of control is checked at a different
        // point of its range.
        parameter->setValueNotifyingHost (0.25f);
        const auto range = parameter->getNormalisableRange();
        EXPECT_NEAR (b.bar.slider.getValue(), range.snapToLegalValue (range.convertFrom0to1 (0.25f)),
                     1.0e-3 * (range.end - range.start)) << b.parameterID;
    }
    EXPECT_EQ (editor.mixBar.labelImage.getWidth(), 420);

    // Only the four section switches carry an icon; SYNC and UNISON show text alone.
    const struct { DotToggle& toggle; const char* name; bool icon; const char* parameterID; const char* tooltip; } toggles[] = {
        { editor.toneToggle, "TONE", true, id::toneOn, "Compressor, de-esser, EQ and saturation" },
        { editor.spaceToggle, "SPACE", true, id::spaceOn, "Width and unison" },
        { editor.echoToggle, "ECHO", true, id::echoOn, "Ping-pong delay" },
        { editor.verbToggle, "VERB", true, id::verbOn, "Reverb and shimmer" },
        { editor.syncToggle, "SYNC", false, id::delaySync, "Follow the tempo (note values) or use a free time in ms" },
        { editor.unisonToggle, "UNISON", false, id::unison, "Four detuned voices spread wide" },
    };

    for (const auto& t : toggles)
    {
        EXPECT_EQ (t.toggle.getName(), t.name);
        EXPECT_EQ (t.toggle.icon.isValid(), t.icon) << t.name;
        EXPECT_EQ (t.toggle.getTooltip(), t.tooltip) << t.name;

        // Both directions of the binding.
        setRaw (processor, t.parameterID, 0.0f);
        // setRaw drives the parameter to toggle direction, the path host automation takes.
        EXPECT_FALSE (t.toggle.getToggleState()) << t.name;
        setRaw (processor, t.parameterID, 1.0f);
        EXPECT_TRUE (t.toggle.getToggleState()) << t.name;
        // A synchronous toggle change is the toggle to parameter direction, what a click goes
        // through.
        t.toggle.setToggleState (false, juce::sendNotificationSync);
        EXPECT_EQ (raw (processor, t.parameterID), 0.0f) << t.name;
        t.toggle.setToggleState (true, juce::sendNotificationSync);
        EXPECT_EQ (raw (processor, t.parameterID), 1.0f) << t.name;
    }

    EXPECT_EQ (editor.logoHit.getTooltip(), "About NERRIN");
}

// Item IDs run one above the choice index, since ID 0 means nothing selected in a JUCE ComboBox.
TEST (NerrinEditor, NoteValueBoxListsTheFiveChoicesAndFollowsTheParameter)
{
    NerrinProcessor processor;
    NerrinEditor editor (processor);

    const char* const texts[] = { "1/8", "1/8 dotted", "1/4", "1/4 dotted", "1/2" };
    ASSERT_EQ (editor.delayDivBox.getNumItems(), 5);
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_EQ (editor.delayDivBox.getItemText (i), texts[i]);
        EXPECT_EQ (editor.delayDivBox.getItemId (i), i + 1);
    }

    for (int choice = 0; choice < 5; ++choice)
    {
        // Choice index 0 to 4 must select item IDs 1 to 5.
        setRaw (processor, id::delayDiv, static_cast<float> (choice));
        EXPECT_EQ (editor.delayDivBox.getSelectedId(), choice + 1);
    }

    // Picking ID 3 in the box writes choice index 2 back to the parameter.
    editor.delayDivBox.setSelectedId (3, juce::sendNotificationSync);
    EXPECT_EQ (raw (processor, id::delayDiv), 2.0f);
}

//==============================================================================
namespace
{
    // A section switch and every control that its off state dims.
    struct Section
    {
        const char* parameterID;
        std::vector<juce::Component*> dimmed;
    };

    // The order of sections here is the index that SectionSwitch takes as its parameter, 0 to 3.
    std::vector<Section> sectionsOf (NerrinEditor& e)
    {
        return {
            { id::toneOn, { &e.compDial, &e.driveDial, &e.airDial } },
            { id::spaceOn, { &e.widthDial, &e.unisonToggle } },
            { id::echoOn, { &e.delayDial, &e.syncToggle, &e.delayDivBox, &e.delayTimeBar } },
            { id::verbOn, { &e.reverbDial, &e.decayDial, &e.shimmerDial } },
        };
    }

    // Controls outside every section stay at full alpha whatever the switches say; the section
    // switches themselves are among them.
    std::vector<juce::Component*> neverDimmed (NerrinEditor& e)
    {
        return { &e.toneToggle, &e.spaceToggle, &e.echoToggle, &e.verbToggle, &e.tempoBar, &e.presetBox,
                 &e.lowCutDial, &e.highCutDial, &e.spectrum, &e.mixBar, &e.outputDial, &e.brand, &e.logoHit };
    }
}

class SectionSwitch : public ::testing::TestWithParam<int> {};

TEST_P (SectionSwitch, DimsExactlyItsOwnControlsWhichStillWork)
{
    NerrinProcessor processor;
    NerrinEditor editor (processor);
    const auto sections = sectionsOf (editor);
    // The selected section by index; every other section serves as a control group that must stay
    // untouched.
    const auto& section = sections[static_cast<size_t> (GetParam())];

    // Only the selected section takes the expected alpha; all other sections and the never-dimmed
    // controls must stay at 1. Tolerance is one alpha step: 0.32 is held as 82 / 255, about
    // 0.3216.
    const auto alphasAre = [&] (float expectedForSection)
    {
        for (size_t k = 0; k < sections.size(); ++k)
            for (auto* c : sections[k].dimmed)
                EXPECT_NEAR (c->getAlpha(), k == static_cast<size_t> (GetParam()) ? expectedForSection : 1.0f, alphaStep)
                    << sections[k].parameterID;
        for (auto* c : neverDimmed (editor))
            EXPECT_NEAR (c->getAlpha(), 1.0f, alphaStep);
    };

    alphasAre (1.0f);

    // Host automation reaches the dimming on the next tick, without a click.
    setRaw (processor, section.parameterID, 0.0f);
    // A parameter change from the host side shows up only after a tick, so the test calls one by
    // hand.
    editor.timerCallback();
    alphasAre (0.32f);

    // Dimming lowers alpha only; the controls stay enabled and still take input.
    for (auto* c : section.dimmed)
        EXPECT_TRUE (c->isEnabled());

    setRaw (processor, section.parameterID, 1.0f);
    editor.timerCallback();
    alphasAre (1.0f);
}

// One case per section switch in sectionsOf.
INSTANTIATE_TEST_SUITE_P (NerrinEditor, SectionSwitch, ::testing::Values (0, 1, 2, 3));

TEST (NerrinEditor, ClickingASectionSwitchDimsAtOnce)
{
    NerrinProcessor processor;
    NerrinEditor editor (processor);

    // No tick follows, so the click path must dim at once, unlike host automation.
    editor.toneToggle.setToggleState (false, juce::sendNotificationSync);   // what a click does
    EXPECT_EQ (raw (processor, id::toneOn), 0.0f);
    EXPECT_NEAR (editor.compDial.getAlpha(), 0.32f, alphaStep);
    EXPECT_NEAR (editor.airDial.getAlpha(), 0.32f, alphaStep);

    // A dimmed knob still takes a value.
    editor.compDial.slider.setValue (0.9, juce::sendNotificationSync);
    // The tolerance shows the value goes through to the parameter unchanged.
    EXPECT_NEAR (raw (processor, id::comp), 0.9f, 1.0e-6f);
}

TEST (NerrinEditor, SyncSwapsTheNoteValueBoxAndTheFreeTimeBar)
{
    NerrinProcessor processor;
    NerrinEditor editor (processor);

    // SYNC starts on, which the rest of this test depends on.
    ASSERT_TRUE (editor.syncToggle.getToggleState());
    EXPECT_TRUE (editor.delayDivBox.isVisible());
    EXPECT_FALSE (editor.delayTimeBar.isVisible());

    editor.syncToggle.setToggleState (false, juce::sendNotificationSync);
    EXPECT_FALSE (editor.delayDivBox.isVisible());
    EXPECT_TRUE (editor.delayTimeBar.isVisible());
    // The newly shown bar must also be reachable by a click, not only visible.
    auto* hit = editor.content.getComponentAt (editor.delayTimeBar.getBounds().getCentre());
    EXPECT_TRUE (hit == &editor.delayTimeBar || editor.delayTimeBar.isParentOf (hit));

    // Host automation: on the next tick.
    setRaw (processor, id::delaySync, 1.0f);
    editor.timerCallback();
    EXPECT_TRUE (editor.delayDivBox.isVisible());
    EXPECT_FALSE (editor.delayTimeBar.isVisible());

    // With ECHO off, the control that SYNC brings in is already dimmed.
    editor.echoToggle.setToggleState (false, juce::sendNotificationSync);
    // Order matters: ECHO goes off first, so the bar shown by SYNC off must come in already at the
    // dimmed alpha of 0.32.
    editor.syncToggle.setToggleState (false, juce::sendNotificationSync);
    EXPECT_TRUE (editor.delayTimeBar.isVisible());
    EXPECT_NEAR (editor.delayTimeBar.getAlpha(), 0.32f, alphaStep);
    // The hidden note-value box keeps the dimmed alpha too, so it reappears dimmed when SYNC comes
    // back on.
    EXPECT_NEAR (editor.delayDivBox.getAlpha(), 0.32f, alphaStep);
}

//==============================================================================
TEST (NerrinEditor, TempoBarShowsOnlyWhileTheHostGivesNoTempo)
{
    NerrinProcessor processor;
    NerrinEditor editor (processor);

    // Until the host reports a tempo, the editor shows its own tempo bar.
    EXPECT_FALSE (editor.hostTempoKnown);
    EXPECT_TRUE (editor.tempoBar.isVisible());

    // A moved child tells whether a tick laid the canvas out again.
    const auto displace = [&editor] { editor.presetBox.setBounds (0, 0, 10, 10); };
    const auto laidOut = [&editor] { return editor.presetBox.getBounds() == juce::Rectangle<int> (768, 18, 168, 28); };

    displace();
    editor.timerCallback();
    // With no tempo change, a tick must leave the layout alone.
    EXPECT_FALSE (laidOut()) << "no change, no layout";

    // hostBpm is an atomic on the processor; the tick reads it, and a usable tempo hides the bar
    // and lays the canvas out again.
    processor.hostBpm.store (120.0f);
    editor.timerCallback();
    EXPECT_TRUE (editor.hostTempoKnown);
    EXPECT_FALSE (editor.tempoBar.isVisible());
    EXPECT_TRUE (laidOut());
    // Hiding the bar keeps its design bounds, so it comes back in place.
    EXPECT_EQ (editor.tempoBar.getBounds(), juce::Rectangle<int> (570, 20, 108, 24));

    displace();
    editor.timerCallback();
    EXPECT_FALSE (laidOut()) << "tempo unchanged, no layout";
    EXPECT_FALSE (editor.tempoBar.isVisible());

    // Zero, negative and NaN tempos all count as no tempo from the host.
    for (const float unusable : { 0.0f, -90.0f, std::numeric_limits<float>::quiet_NaN() })
    {
        // Each round first makes the tempo known, so every unusable value is checked as a switch
        // from known to unknown.
        processor.hostBpm.store (120.0f);
        editor.timerCallback();
        processor.hostBpm.store (unusable);
        editor.timerCallback();
        EXPECT_FALSE (editor.hostTempoKnown) << unusable;
        EXPECT_TRUE (editor.tempoBar.isVisible()) << unusable;
    }
}

//==============================================================================
TEST (NerrinEditor, PresetBoxListsTheFactoryPresets)
{
    NerrinProcessor processor;
    NerrinEditor editor (processor);

    const char* const names[] = { "Signature", "Intimate", "Stadium", "Dark Moody" };
    // The four factory presets take IDs 1 to 4 in list order.
    ASSERT_EQ (editor.presetBox.getNumItems(), 4);
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ (editor.presetBox.getItemText (i), names[i]);
        EXPECT_EQ (editor.presetBox.getItemId (i), i + 1);
    }
    // Text shown while no preset is selected.
    EXPECT_EQ (editor.presetBox.getTextWhenNothingSelected(), "Choose...");
}

struct MatchCase
{
    const char* name;
    int preset;              // the state starts as this preset, -1 for the defaults
    const char* changed;     // one parameter moved afterwards, or nullptr
    // Added to the raw value of the changed parameter.
    float offset;
    // Item ID the box must select; 0 means no preset matches.
    int expectedId;
};

class PresetMatch : public ::testing::TestWithParam<MatchCase>
{
protected:
    // Display names by item ID minus 1, for checking the box text.
    static constexpr const char* names[] = { "Signature", "Intimate", "Stadium", "Dark Moody" };
};

// On opening, the editor compares the ten values that setPresetValues writes against each factory
// preset and selects the first match, without writing any parameter. The defaults match Signature,
// so they select ID 1.
TEST_P (PresetMatch, SelectsTheFirstMatchingPresetWithoutLoadingIt)
{
    const auto& c = GetParam();
    NerrinProcessor processor;
    if (c.preset >= 0)
        setPresetValues (processor, factoryPresets[static_cast<size_t> (c.preset)].values);
    // The change is made before the editor exists, so only the matching at construction sees it.
    if (c.changed != nullptr)
        setRaw (processor, c.changed, raw (processor, c.changed) + c.offset);

    const char* const compared[] = { id::comp, id::drive, id::air, id::width, id::delay, id::delayDiv,
                                     id::reverb, id::decay, id::output, id::shimmer };
    // Snapshot of the compared values, to prove below that opening the editor wrote none of them.
    std::vector<float> before;
    for (auto* parameterID : compared)
        before.push_back (raw (processor, parameterID));

    NerrinEditor editor (processor);
    EXPECT_EQ (editor.presetBox.getSelectedId(), c.expectedId) << c.name;
    // When nothing matches, the box shows no text.
    EXPECT_EQ (editor.presetBox.getText(), c.expectedId == 0 ? juce::String() : juce::String (names[c.expectedId - 1])) << c.name;

    // Selecting on opening loads nothing.
    for (size_t k = 0; k < before.size(); ++k)
        EXPECT_EQ (raw (processor, compared[k]), before[k]) << c.name << " " << compared[k];
}

// Comp moved by 0.004 still matches Stadium, while 0.0051 up or 0.006 down does not, so a value
// matches only when it lies less than 0.005 away. Parameters outside the ten compared fields, such
// as mix, the cut filters, tempo, delayMs and the switches, never affect the match.
INSTANTIATE_TEST_SUITE_P (NerrinEditor, PresetMatch, ::testing::Values (
    MatchCase { "defaults", -1, nullptr, 0.0f, 1 },
    MatchCase { "Signature", 0, nullptr, 0.0f, 1 },
    MatchCase { "Intimate", 1, nullptr, 0.0f, 2 },
    MatchCase { "Stadium", 2, nullptr, 0.0f, 3 },
    MatchCase { "Dark Moody", 3, nullptr, 0.0f, 4 },
    MatchCase { "comp up 0.004", 2, id::comp, 0.004f, 3 },
    MatchCase { "comp down 0.004", 2, id::comp, -0.004f, 3 },
    MatchCase { "comp up 0.0051", 2, id::comp, 0.0051f, 0 },
    MatchCase { "comp down 0.006", 2, id::comp, -0.006f, 0 },
    // Each compared field moved on its own.
    MatchCase { "drive off", 2, id::drive, 0.01f, 0 },
    MatchCase { "air off", 2, id::air, -0.01f, 0 },
    MatchCase { "width off", 2, id::width, 0.01f, 0 },
    MatchCase { "delay off", 2, id::delay, -0.01f, 0 },
    MatchCase { "reverb off", 2, id::reverb, 0.01f, 0 },
    MatchCase { "shimmer off", 2, id::shimmer, 0.01f, 0 },
    MatchCase { "decay off", 2, id::decay, 0.01f, 0 },
    MatchCase { "output off", 2, id::output, 0.1f, 0 },
    MatchCase { "delayDiv off", 2, id::delayDiv, 1.0f, 0 },
    MatchCase { "delayDiv down", 3, id::delayDiv, -1.0f, 0 },
    // The tolerance is strict: Intimate's shimmer is 0, so 0.005 lies exactly
    // 0.005 away in a float too.
    MatchCase { "shimmer 0.005 from 0", 1, id::shimmer, 0.005f, 0 },
    MatchCase { "shimmer 0.0049 from 0", 1, id::shimmer, 0.0049f, 2 },
    MatchCase { "mix ignored", 2, id::mix, -0.5f, 3 },
    MatchCase { "lowCut ignored", 2, id::lowCut, 100.0f, 3 },
    MatchCase { "highCut ignored", 2, id::highCut, -5000.0f, 3 },
    MatchCase { "tempo ignored", 2, id::tempo, 20.0f, 3 },
    MatchCase { "delayMs ignored", 2, id::delayMs, 100.0f, 3 },
    MatchCase { "switch ignored", 2, id::verbOn, -1.0f, 3 },
    MatchCase { "tone ignored", 2, id::toneOn, -1.0f, 3 },
    MatchCase { "space ignored", 2, id::spaceOn, -1.0f, 3 },
    MatchCase { "echo ignored", 2, id::echoOn, -1.0f, 3 },
    MatchCase { "sync ignored", 2, id::delaySync, -1.0f, 3 },
    MatchCase { "unison ignored", 2, id::unison, 1.0f, 3 }));

// Mix and TONE are moved first, so the test can show that loading a preset leaves parameters
// outside the preset alone.
TEST (NerrinEditor, ChoosingAPresetLoadsItAndTheControlsFollow)
{
    NerrinProcessor processor;
    setRaw (processor, id::mix, 0.4f);
    setRaw (processor, id::toneOn, 0.0f);
    NerrinEditor editor (processor);

    editor.presetBox.setSelectedId (4, juce::sendNotificationSync);   // "Dark Moody"
    const auto& moody = factoryPresets[3].values;
    EXPECT_NEAR (raw (processor, id::comp), moody.comp, 1.0e-6f);
    EXPECT_NEAR (raw (processor, id::drive), moody.drive, 1.0e-6f);
    EXPECT_NEAR (raw (processor, id::air), moody.air, 1.0e-6f);
    // Dark Moody's delayDiv is choice index 3, which the box shows as item ID 4.
    EXPECT_EQ (raw (processor, id::delayDiv), 3.0f);
    // Decay is checked with a looser tolerance than the other fields.
    EXPECT_NEAR (raw (processor, id::decay), moody.decay, 1.0e-4f);
    EXPECT_NEAR (raw (processor, id::shimmer), moody.shimmer, 1.0e-6f);
    EXPECT_NEAR (editor.airDial.slider.getValue(), moody.air, 1.0e-6);
    EXPECT_EQ (editor.delayDivBox.getSelectedId(), 4);

    // What the preset leaves alone stays.
    EXPECT_NEAR (raw (processor, id::mix), 0.4f, 1.0e-6f);
    EXPECT_EQ (raw (processor, id::toneOn), 0.0f);

    // The box shows the last pick even after a control moves.
    editor.compDial.slider.setValue (0.9, juce::sendNotificationSync);
    // Once a preset has been picked, moving a control and ticking does not re-run the match; the
    // box keeps the last pick even though comp no longer matches.
    editor.timerCallback();
    EXPECT_EQ (editor.presetBox.getSelectedId(), 4);
    EXPECT_EQ (editor.presetBox.getText(), "Dark Moody");
}

TEST (NerrinEditor, ClearingThePresetBoxChangesNothing)
{
    NerrinProcessor processor;
    NerrinEditor editor (processor);
    // The parameter is set after the editor exists, so only clearing the box could touch it.
    setRaw (processor, id::comp, 0.2f);

    // ID 0 means no selection, which loads no preset.
    editor.presetBox.setSelectedId (0, juce::sendNotificationSync);
    EXPECT_EQ (editor.presetBox.getSelectedId(), 0);
    EXPECT_NEAR (raw (processor, id::comp), 0.2f, 1.0e-6f);
}

//==============================================================================
TEST (NerrinEditor, LogoOpensTheAboutPanelOnTopAndItCloses)
{
    NerrinProcessor processor;
    NerrinEditor editor (processor);
    auto& panel = *editor.aboutPanel;

    // The panel's product logo has the same width as the editor's logo; the maker logo is 400
    // wide.
    EXPECT_EQ (panel.productLogo.getWidth(), editor.logo.getWidth());
    EXPECT_EQ (panel.makerLogo.getWidth(), 400);
    // The panel's extra text names the plugin format the processor runs as.
    EXPECT_EQ (panel.extraText, juce::AudioProcessor::getWrapperTypeDescription (processor.wrapperType));
    EXPECT_EQ (panel.link.getButtonText(), WebAddresses::nerrinPageShort);
    EXPECT_EQ (panel.link.getURL().toString (false), WebAddresses::nerrinPage);

    // Something else brought forward in the meantime must not cover the panel.
    editor.presetBox.toFront (false);
    // The preset box was brought forward just before, so opening must raise the panel above it
    // again.
    editor.logoHit.mouseDown (mouseEventAt (editor.logoHit, 20.0f, 10.0f));
    EXPECT_TRUE (panel.isVisible());
    EXPECT_EQ (editor.content.getChildComponent (editor.content.getNumChildComponents() - 1), &panel);
    // A point over the preset box now hits the panel.
    auto* hit = editor.content.getComponentAt (800, 30);
    // Canvas point 800, 30 lies inside the preset box at 768, 18, 168 by 28; now the panel must
    // take the hit instead.
    EXPECT_TRUE (hit == &panel || panel.isParentOf (hit));

    // Escape closes the panel, and keyPressed returns true to show the key was used.
    EXPECT_TRUE (panel.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_FALSE (panel.isVisible());

    editor.logoHit.mouseDown (mouseEventAt (editor.logoHit, 5.0f, 5.0f));
    EXPECT_TRUE (panel.isVisible());
    // Point 5, 5 in panel coordinates lies outside the card, and a click there closes the panel.
    panel.mouseDown (mouseEventAt (panel, 5.0f, 5.0f));   // outside the card
    EXPECT_FALSE (panel.isVisible());
}
