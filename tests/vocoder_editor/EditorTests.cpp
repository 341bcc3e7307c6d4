/*
 * Checks a LumtaroEditor built on a fresh LumtaroProcessor against numbers derived from its 920 x
 * 640 design canvas, which is scaled by width / 920. The view properties uiWidth and uiKeys live
 * in processor.parameters.state, so tests seed them before opening an editor and read them back
 * afterwards. Parameters are moved through setFromHost so the editor reacts as it would to
 * automation. The timer is never left to run: tests call timerCallback directly, one call per
 * tick, which makes animation steps and hold counts exact. Tests needing a real window skip when
 * no display is available.
 */
#include "ui/vocoder/LumtaroEditor.h"

#include "engine/vocoder/LumtaroParameters.h"

#include "tests/common/DisplaySupport.h"
#include "tests/common/EditorWindowChecks.h"
#include "tests/common/UiTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <stdexcept>
#include <vector>

// The vocoder editor driven offscreen: sizing and the view properties in the
// parameter state, layout, the carrier rules, the keyboard reveal, the MIDI lamp
// and warning (by calling the timer directly) and the about overlay.

namespace
{
    // Tests own the editor through the returned pointer, so it is destroyed at scope end while its
    // processor, declared earlier, is still alive.
    std::unique_ptr<LumtaroEditor> openEditor (LumtaroProcessor& processor)
    {
        return std::make_unique<LumtaroEditor> (processor);
    }

    // Throws instead of returning null, so a misspelt ID fails the test with its name rather than
    // crashing on a dereference.
    juce::RangedAudioParameter& parameter (LumtaroProcessor& processor, const char* id)
    {
        auto* p = processor.parameters.getParameter (id);
        if (p == nullptr)
            throw std::runtime_error (std::string ("no parameter ") + id);
        return *p;
    }

    // Host-side change, delivered on the message thread as a host's automation would be.
    void setFromHost (LumtaroProcessor& processor, const char* id, float denormalised)
    {
        auto& p = parameter (processor, id);
        // The parameter holds a normalised value, so the plain value (e.g. carrier 2) is mapped
        // into 0..1 first; notifying also reaches the listeners that keep the editor's controls in
        // step.
        p.setValueNotifyingHost (p.convertTo0to1 (denormalised));
    }

    using testutil::GestureLog;
    using testutil::mouseEventAt;

    // Records every property name changed on a state tree, in order, so a test can tell whether
    // opening an editor wrote a given property. Its tree handle shares data with the processor's
    // state, and it detaches itself in its destructor.
    struct PropertyLog : juce::ValueTree::Listener
    {
        explicit PropertyLog (juce::ValueTree t) : tree (std::move (t)) { tree.addListener (this); }
        ~PropertyLog() override { tree.removeListener (this); }

        void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& property) override
        {
            changed.push_back (property.toString());
        }

        // Repeated writes are all kept, so each separate write of the same property counts once.
        int count (const juce::String& name) const
        {
            return (int) std::count (changed.begin(), changed.end(), name);
        }

        juce::ValueTree tree;
        std::vector<juce::String> changed;
    };

    // A missing property converts from a void var and reads as 0.
    int intProperty (LumtaroProcessor& processor, const char* name)
    {
        return (int) processor.parameters.state.getProperty (name);
    }
}

//==============================================================================
TEST (LumtaroEditorSizing, OpeningWidthComesFromTheStateAndIsWrittenBack)
{
    // stored goes into uiWidth before opening, and a void var leaves the property unset; width and
    // height are the opening size, and written is the uiWidth value found afterwards.
    struct Case { juce::var stored; int width, height, written; };

    // Heights follow width * 640 / 920 with widths clamped to 644..2024. For example, 3000 opens
    // at 2024 x 1408, 500 at 644 x 448, and 1000 gives 695.65, so 696.
    const Case cases[] = {
        { juce::var(),             920,  640,  920 },  // no view property yet
        { 3000,                    2024, 1408, 2024 },
        { 500,                     644,  448,  644 },
        { 1000,                    1000, 696,  1000 }, // 695.65 rounded
        { 2024,                    2024, 1408, 2024 },
        { 644,                     644,  448,  644 },
        { juce::var ("1200"),      1200, 835,  1200 }, // numeric text reads as its number
        { juce::var ("wide"),      644,  448,  644 },  // anything else reads as 0
        { -5,                      644,  448,  644 },
    };

    for (const auto& c : cases)
    {
        // Each case gets a fresh processor so that one case's written-back width cannot leak into
        // the next.
        LumtaroProcessor processor;
        if (! c.stored.isVoid())
            processor.parameters.state.setProperty ("uiWidth", c.stored, nullptr);

        auto editor = openEditor (processor);
        EXPECT_EQ (editor->getWidth(), c.width) << c.stored.toString();
        EXPECT_EQ (editor->getHeight(), c.height) << c.stored.toString();
        // The clamped or defaulted width replaces whatever was stored, so a bad value does not
        // survive the first opening.
        EXPECT_EQ (intProperty (processor, "uiWidth"), c.written) << c.stored.toString();
    }
}

TEST (LumtaroEditorSizing, ConstrainerKeepsTheAspectRatioAndLimits)
{
    LumtaroProcessor processor;
    auto editor = openEditor (processor);

    auto* constrainer = editor->getConstrainer();
    // Comparing addresses checks that the limits below come from the editor's own sizeConstrainer
    // member.
    ASSERT_EQ (constrainer, &editor->sizeConstrainer);
    // 920 / 640 = 1.4375. The limits are the design size times 0.7 (644 x 448) and times 2.2 (2024
    // x 1408).
    EXPECT_DOUBLE_EQ (constrainer->getFixedAspectRatio(), 1.4375);
    EXPECT_EQ (constrainer->getMinimumWidth(), 644);
    EXPECT_EQ (constrainer->getMinimumHeight(), 448);
    EXPECT_EQ (constrainer->getMaximumWidth(), 2024);
    EXPECT_EQ (constrainer->getMaximumHeight(), 1408);
    EXPECT_TRUE (editor->isResizable());

    // A corner drag or host request outside the range ends up inside it, at 920:640.
    for (const auto& [askedW, askedH, expectW, expectH] : { std::array<int, 4> { 3000, 3000, 2024, 1408 },
                                                            std::array<int, 4> { 100, 100, 644, 448 },
                                                            std::array<int, 4> { 1150, 800, 1150, 800 } })
    {
        // 3000 x 3000 caps at the maximum and 100 x 100 lifts to the minimum. 1150 x 800 is
        // already at 1.4375, so it is kept; every result is written to uiWidth.
        editor->setBoundsConstrained ({ 0, 0, askedW, askedH });
        EXPECT_EQ (editor->getWidth(), expectW) << askedW;
        EXPECT_EQ (editor->getHeight(), expectH) << askedW;
        EXPECT_EQ (intProperty (processor, "uiWidth"), expectW);
    }

    // The corner resizer belongs to the window, not to the scaled canvas.
    int resizers = 0;
    // Only direct children of the editor are counted, so a resizer placed on the scaled content
    // would make this 0.
    for (auto* child : editor->getChildren())
        if (dynamic_cast<juce::ResizableCornerComponent*> (child) != nullptr)
            ++resizers;
    EXPECT_EQ (resizers, 1);
    EXPECT_EQ (editor->tooltipWindow.getParentComponent(), editor.get());
}

TEST (LumtaroEditorSizing, CanvasScalesWithTheWidthAlone)
{
    LumtaroProcessor processor;
    auto editor = openEditor (processor);

    for (const int width : { 920, 644, 1380, 2024 })
    {
        // Heights follow the design ratio, e.g. 1380 gives 960.
        editor->setSize (width, juce::roundToInt (width * 640.0 / 920.0));
        const float s = (float) width / 920.0f;

        // The content keeps its 920 x 640 design bounds at every size and only its transform
        // changes, so child layouts stay in design coordinates.
        EXPECT_EQ (editor->content.getBounds(), juce::Rectangle<int> (0, 0, 920, 640)) << width;
        EXPECT_EQ (editor->content.getTransform(), juce::AffineTransform::scale (s)) << width;
        EXPECT_EQ (intProperty (processor, "uiWidth"), width);

        // A dial's corner lands at its design position times the scale.
        const auto corner = editor->getLocalPoint (&editor->widthDial, juce::Point<float>());
        // widthDial's design corner is (764, 454) with the keyboard row hidden, the panel top 442
        // plus 12. At 1380, a scale of 1.5, it lands at (1146, 681).
        EXPECT_NEAR (corner.x, 764.0f * s, 1.0e-3f) << width;
        EXPECT_NEAR (corner.y, 454.0f * s, 1.0e-3f) << width;
    }

    // A host that imposes another height still scales by the width.
    editor->setSize (1000, 900);
    // 1000 x 900 is off the ratio, yet the scale is still 1000 / 920 and ignores the height.
    EXPECT_EQ (editor->content.getTransform(), juce::AffineTransform::scale (1000.0f / 920.0f));
}

TEST (LumtaroEditorSizing, ZeroSizeFromTheHostKeepsTheCanvasAndTheStoredWidth)
{
    LumtaroProcessor processor;
    processor.parameters.state.setProperty ("uiWidth", 1100, nullptr);
    auto editor = openEditor (processor);

    // A zero width would make the scale 0 and the transform singular, which the test rules out;
    // the stored 1100 is also left alone.
    editor->setSize (0, 0);
    EXPECT_FALSE (editor->content.getTransform().isSingularity());
    EXPECT_EQ (intProperty (processor, "uiWidth"), 1100);

    // Writing resumes once a real size arrives: 700 * 640 / 920 = 486.96, so the height is 487.
    editor->setSize (700, 487);
    EXPECT_EQ (intProperty (processor, "uiWidth"), 700);
}

//==============================================================================
TEST (LumtaroEditorViewState, KeyboardRowIsRestoredWithoutAnimationOrWrite)
{
    LumtaroProcessor processor;
    processor.parameters.state.setProperty ("uiKeys", true, nullptr);

    // The log is attached before opening, so any write of uiKeys during construction is caught.
    PropertyLog log (processor.parameters.state);
    auto editor = openEditor (processor);
    // A stored true is read and not rewritten.
    EXPECT_EQ (log.count ("uiKeys"), 0);

    // Reveal and target both start at 1, so the row opens fully laid out with no animation ticks
    // pending.
    EXPECT_FLOAT_EQ (editor->keyboardReveal, 1.0f);
    EXPECT_FLOAT_EQ (editor->keyboardTarget, 1.0f);
    EXPECT_TRUE (editor->keyboardToggle.getToggleState());
    EXPECT_TRUE (editor->keyboard.isVisible());
    EXPECT_TRUE (editor->sustainToggle.isVisible());
    // With the row shown the lower panel's top is 338; hidden, it is 442, 104 pixels lower.
    EXPECT_EQ (editor->getLowerPanelBounds(), juce::Rectangle<int> (26, 338, 868, 176));

    // A tick with reveal already at its target must leave it there.
    editor->timerCallback();
    EXPECT_FLOAT_EQ (editor->keyboardReveal, 1.0f);
}

TEST (LumtaroEditorViewState, SuccessiveEditorsShareTheStoredView)
{
    LumtaroProcessor processor;

    {
        auto first = openEditor (processor);
        EXPECT_FALSE (first->keyboardToggle.getToggleState());
        // A synchronous toggle runs the click callback now, which writes uiKeys straight into the
        // processor's state.
        first->keyboardToggle.setToggleState (true, juce::sendNotificationSync);
        EXPECT_TRUE ((bool) processor.parameters.state.getProperty ("uiKeys"));
        // 1150 x 800 lies exactly on the ratio, so uiWidth becomes 1150.
        first->setSize (1150, 800);
    }

    // The state travels with the saved plug-in state too.
    juce::MemoryBlock saved;
    // Saved after the first editor is gone, so the blob holds what that editor wrote into the
    // state.
    processor.getStateInformation (saved);

    {
        auto second = openEditor (processor);
        EXPECT_EQ (second->getWidth(), 1150);
        EXPECT_FLOAT_EQ (second->keyboardReveal, 1.0f);
        EXPECT_TRUE (second->keyboardToggle.getToggleState());

        // Each editor starts its lamp, meter and warning afresh.
        EXPECT_EQ (second->midiHoldTicks, 0);
        EXPECT_FLOAT_EQ (second->meterLevel, 0.0f);
        EXPECT_FALSE (second->showNoMidiWarning);
    }

    LumtaroProcessor restored;
    // A second processor restored from the blob opens with the same width and keyboard row, so
    // both view properties are part of the saved state.
    restored.setStateInformation (saved.getData(), (int) saved.getSize());
    auto third = openEditor (restored);
    EXPECT_EQ (third->getWidth(), 1150);
    EXPECT_TRUE (third->keyboardToggle.getToggleState());
}

//==============================================================================
namespace
{
    // Whether the user sees the control once the window shows: it and every parent
    // below the editor are visible.
    bool shownInEditor (const juce::Component& child, const juce::Component& editor)
    {
        // Walks from the control up its parent chain, and any hidden link hides the control. The
        // editor's own visibility is not checked, since offscreen tests never show it.
        for (auto* c = &child; c != nullptr; c = c->getParentComponent())
        {
            if (c == &editor)
                return true;
            if (! c->isVisible())
                return false;
        }
        // A chain that ends without passing the editor means the control is not in this window at
        // all.
        return false;
    }

    // One control with its expected bounds in design pixels and whether it should be visible.
    struct Placement
    {
        const char* name;
        const juce::Component* control;
        juce::Rectangle<int> design;   // on the 920 x 640 canvas
        bool shown;
    };

    // Every control of the window where it must be for the given panel top and
    // carrier state: (carrier, UNISON) decide the carrier section, the reveal the
    // keyboard row.
    std::vector<Placement> placements (const LumtaroEditor& e, int y0, int carrier, bool keyboardShown)
    {
        using R = juce::Rectangle<int>;
        // Lower-panel bounds are offsets from y0, the panel top. The band display runs from y 56
        // to 16 above the panel, hence its height of y0 - 72. VOICES is dimmed rather than hidden
        // when UNISON is off, so unison plays no part in visibility here.
        return {
            { "brand mark",          &e.brand,                R (262, 19, 116, 28),      true },
            { "logo hit",            &e.logoHit,              R (24, 18, 224, 30),       true },
            { "about panel",         e.aboutPanel.get(),      R (0, 0, 920, 640),        false },
            { "level dial",          &e.levelDial,            R (702, 6, 138, 52),       true },
            { "level knob",          &e.levelDial.slider,     R (702, 6, 52, 52),        true },
            { "keyboard toggle",     &e.keyboardToggle,       R (856, 14, 40, 36),       true },
            { "band display",        &e.bandDisplay,          R (18, 56, 884, y0 - 72),  true },
            { "band count selector", &e.bandDisplay.selector, R (704, 76, 176, 26),      true },
            { "SOLO",                &e.soloToggle,           R (238, y0 + 14, 66, 22),  true },
            { "carrier selector",    &e.carrierSelector,      R (40, y0 + 42, 264, 38),  true },
            { "UNISON",              &e.unisonToggle,         R (40, y0 + 92, 112, 30),  carrier != 1 },
            { "VOICES",              &e.voicesStepper,        R (44, y0 + 126, 104, 38), carrier != 1 },
            { "PWM",                 &e.pwmDial,              R (190, y0 + 90, 88, 76),  carrier == 2 },
            { "CLARITY",             &e.clarityDial,          R (332, y0 + 12, 116, 152), true },
            { "FORMANT",             &e.formantDial,          R (476, y0 + 12, 116, 152), true },
            { "MIX",                 &e.mixDial,              R (620, y0 + 12, 116, 152), true },
            { "WIDTH",               &e.widthDial,            R (764, y0 + 12, 116, 152), true },
            { "SUSTAIN",             &e.sustainToggle,        R (26, 561, 96, 30),       keyboardShown },
            { "keyboard",            &e.keyboard,             R (140, 540, 748, 72),     keyboardShown },
        };
    }
}

// Every control's visibility and its bounds in window pixels, at the default size
// and the smallest and largest the window allows, with the keyboard row hidden
// and shown, for each carrier with UNISON off and on.
TEST (LumtaroEditorLayout, EveryControlShownAndPlacedAtEverySize)
{
    // Three widths, two row states, three carriers and two unison states give 36 fresh processors
    // and editors in all.
    for (const int width : { 920, 644, 2024 })
        for (const bool keyboardShown : { false, true })
            for (const int carrier : { 0, 1, 2 })
                for (const bool unison : { false, true })
                {
                    LumtaroProcessor processor;
                    processor.parameters.state.setProperty ("uiWidth", width, nullptr);
                    processor.parameters.state.setProperty ("uiKeys", keyboardShown, nullptr);
                    // Carrier and unison are set before opening, so the editor's first layout must
                    // already reflect them.
                    setFromHost (processor, LumtaroParameters::carrier, (float) carrier);
                    setFromHost (processor, LumtaroParameters::unison, unison ? 1.0f : 0.0f);
                    auto editor = openEditor (processor);

                    // Every design rectangle is multiplied by this scale: 0.7 at 644 and 2.2 at
                    // 2024.
                    const float s = (float) width / 920.0f;
                    ASSERT_EQ (editor->getWidth(), width);
                    const int y0 = keyboardShown ? 338 : 442;
                    EXPECT_EQ (editor->getLowerPanelBounds(), juce::Rectangle<int> (26, y0, 868, 176));

                    for (const auto& p : placements (*editor, y0, carrier, keyboardShown))
                    {
                        const auto where = ::testing::Message() << p.name << " at width " << width << ", keyboard "
                                                                << keyboardShown << ", carrier " << carrier << ", unison " << unison;
                        EXPECT_EQ (shownInEditor (*p.control, *editor), p.shown) << where;

                        // getLocalArea maps the control's own bounds through every parent, content
                        // transform included, so nested controls such as the level knob are
                        // checked in window pixels.
                        const auto actual = editor->getLocalArea (p.control, p.control->getLocalBounds().toFloat());
                        const auto expected = p.design.toFloat() * s;
                        EXPECT_NEAR (actual.getX(), expected.getX(), 1.0e-3f) << where;
                        EXPECT_NEAR (actual.getY(), expected.getY(), 1.0e-3f) << where;
                        EXPECT_NEAR (actual.getWidth(), expected.getWidth(), 1.0e-3f) << where;
                        EXPECT_NEAR (actual.getHeight(), expected.getHeight(), 1.0e-3f) << where;
                    }

                    if (keyboardShown)
                    {
                        // Notes 48 to 83 span three octaves, 21 white keys, so each white key is
                        // 748 / 21 wide and the whole range fits in the row.
                        EXPECT_FLOAT_EQ (editor->keyboard.getKeyWidth(), 748.0f / 21.0f);
                        EXPECT_EQ (editor->keyboard.getLowestVisibleKey(), 48);
                        EXPECT_EQ (editor->keyboard.getRangeStart(), 48);
                        EXPECT_EQ (editor->keyboard.getRangeEnd(), 83);
                        EXPECT_FALSE (editor->keyboard.getWantsKeyboardFocus());
                    }
                }
}

TEST (LumtaroEditorLayout, ChildrenAreStackedInTheirOrderWithTheOverlayOnTop)
{
    LumtaroProcessor processor;
    auto editor = openEditor (processor);
    auto& e = *editor;

    // The content's children are listed back to front. The about panel comes last, so it paints
    // over everything when shown.
    const juce::Component* order[] = { &e.brand, &e.levelDial, &e.keyboardToggle, &e.bandDisplay, &e.soloToggle,
                                       &e.unisonToggle, &e.carrierSelector, &e.voicesStepper, &e.pwmDial,
                                       &e.clarityDial, &e.formantDial, &e.mixDial, &e.widthDial, &e.sustainToggle,
                                       &e.keyboard, &e.logoHit, e.aboutPanel.get() };

    ASSERT_EQ (e.content.getNumChildComponents(), (int) std::size (order));
    for (int i = 0; i < (int) std::size (order); ++i)
        EXPECT_EQ (e.content.getChildComponent (i), order[i]) << i;

    EXPECT_FALSE (e.aboutPanel->isVisible());
    EXPECT_EQ (e.logoHit.getTooltip(), "About LUMTARO");
    EXPECT_EQ (e.soloToggle.getTooltip(), "Hear only the carrier");
    EXPECT_FALSE (e.pwmDial.showValue);
    // The editor and a child dial both use the editor-owned look-and-feel object.
    EXPECT_EQ (&e.getLookAndFeel(), &e.editorLookAndFeel);
    EXPECT_EQ (&e.widthDial.getLookAndFeel(), &e.editorLookAndFeel);
}

//==============================================================================
TEST (LumtaroEditorCarrier, ControlsFollowCarrierAndUnison)
{
    // UNISON and VOICES hide for carrier 1, and PWM shows only for carrier 2. With UNISON off,
    // VOICES stays visible but drops to 0.3 alpha and stops taking clicks.
    struct Case { int carrier; bool unison; bool unisonShown, voicesShown; float voicesAlpha; bool voicesClickable, pwmShown; };

    const Case cases[] = {
        { 0, true,  true,  true,  1.0f, true,  false },
        { 0, false, true,  true,  0.3f, false, false },
        { 1, true,  false, false, 1.0f, true,  false },
        { 1, false, false, false, 0.3f, false, false },
        { 2, true,  true,  true,  1.0f, true,  true  },
        { 2, false, true,  true,  0.3f, false, true  },
    };

    // Through host automation on an open editor, and from the state a fresh editor opens with.
    for (const bool beforeOpening : { false, true })
    {
        for (const auto& c : cases)
        {
            LumtaroProcessor processor;
            std::unique_ptr<LumtaroEditor> editor;
            // In the automated pass the editor exists before the parameters change, so its
            // parameter listeners must update it. Otherwise it is opened afterwards and reads the
            // parameters at construction.
            if (! beforeOpening)
                editor = openEditor (processor);

            setFromHost (processor, LumtaroParameters::carrier, (float) c.carrier);
            setFromHost (processor, LumtaroParameters::unison, c.unison ? 1.0f : 0.0f);

            if (beforeOpening)
                editor = openEditor (processor);

            const auto where = ::testing::Message() << "carrier " << c.carrier << " unison " << c.unison
                                                    << (beforeOpening ? " (at opening)" : " (automated)");
            EXPECT_EQ (editor->carrierSelector.selected, c.carrier) << where;
            EXPECT_EQ (editor->unisonToggle.getToggleState(), c.unison) << where;
            EXPECT_EQ (editor->unisonToggle.isVisible(), c.unisonShown) << where;
            EXPECT_EQ (editor->voicesStepper.isVisible(), c.voicesShown) << where;
            EXPECT_NEAR (editor->voicesStepper.getAlpha(), c.voicesAlpha, 1.0f / 255.0f) << where;  // stored as 8 bits

            bool self = false, children = true;
            // Both flags are read. Children must never take clicks, so a dimmed stepper cannot be
            // operated through any child either.
            editor->voicesStepper.getInterceptsMouseClicks (self, children);
            EXPECT_EQ (self, c.voicesClickable) << where;
            EXPECT_FALSE (children) << where;
            EXPECT_EQ (editor->pwmDial.isVisible(), c.pwmShown) << where;
        }
    }
}

TEST (LumtaroEditorCarrier, SelectorSendsOneGestureOnlyForAnotherSegment)
{
    LumtaroProcessor processor;
    auto editor = openEditor (processor);
    auto& carrier = parameter (processor, LumtaroParameters::carrier);
    // The log records the begins, ends and value changes of the carrier parameter, so gestures can
    // be counted.
    GestureLog log (carrier);

    // Segments of the 264 x 38 selector are 86.67 wide from x = 2.
    editor->carrierSelector.mouseDown (mouseEventAt (editor->carrierSelector, 30.0f, 19.0f));
    EXPECT_EQ (log.begins, 0);
    EXPECT_EQ (log.values, 0);

    // x = 200 lies past 2 + 2 x 86.67 = 175.33, in segment 2. It sends one begin, one value and
    // one end, and PWM appears.
    editor->carrierSelector.mouseDown (mouseEventAt (editor->carrierSelector, 200.0f, 19.0f));
    EXPECT_EQ (log.begins, 1);
    EXPECT_EQ (log.ends, 1);
    EXPECT_EQ (log.values, 1);
    EXPECT_EQ (juce::roundToInt (carrier.convertFrom0to1 (carrier.getValue())), 2);
    EXPECT_EQ (editor->carrierSelector.selected, 2);
    EXPECT_TRUE (editor->pwmDial.isVisible());

    // x = 120 falls between 88.67 and 175.33, in segment 1, which hides UNISON and PWM.
    editor->carrierSelector.mouseDown (mouseEventAt (editor->carrierSelector, 120.0f, 19.0f));
    EXPECT_EQ (log.begins, 2);
    EXPECT_EQ (log.ends, 2);
    EXPECT_EQ (editor->carrierSelector.selected, 1);
    EXPECT_FALSE (editor->unisonToggle.isVisible());
    EXPECT_FALSE (editor->pwmDial.isVisible());
}

TEST (LumtaroEditorCarrier, TogglesDriveTheirParameters)
{
    LumtaroProcessor processor;
    auto editor = openEditor (processor);

    // Each button is paired with the parameter it must drive; each loop pass opens a fresh gesture
    // log.
    const std::pair<juce::Button*, const char*> bindings[] = {
        { &editor->soloToggle, LumtaroParameters::carrierSolo },
        { &editor->unisonToggle, LumtaroParameters::unison },
        { &editor->sustainToggle, LumtaroParameters::sustain },
    };

    for (const auto& [button, id] : bindings)
    {
        auto& p = parameter (processor, id);
        GestureLog log (p);
        // Turning the toggle on moves the parameter past the halfway mark inside one gesture.
        button->setToggleState (true, juce::sendNotificationSync);
        EXPECT_GT (p.getValue(), 0.5f) << id;
        EXPECT_EQ (log.begins, 1) << id;

        // A host change to 0 must clear the button, which checks the binding in the other
        // direction.
        setFromHost (processor, id, 0.0f);
        EXPECT_FALSE (button->getToggleState()) << id;
    }

    // Switching UNISON by hand lights the stepper at once.
    editor->unisonToggle.setToggleState (true, juce::sendNotificationSync);
    // The loop left UNISON at 0 from the host, so this is an off-to-on change.
    EXPECT_FLOAT_EQ (editor->voicesStepper.getAlpha(), 1.0f);
}

//==============================================================================
TEST (LumtaroEditorKeyboard, RevealOpensAndClosesInEightTicks)
{
    LumtaroProcessor processor;
    auto editor = openEditor (processor);
    // A default state has no uiKeys, so the row starts hidden.
    ASSERT_FLOAT_EQ (editor->keyboardReveal, 0.0f);

    // A click: the toggle flips itself, then its callback sets the target.
    editor->keyboardToggle.setToggleState (true, juce::sendNotificationSync);
    // The callback only sets the target; reveal stays at 0 until the timer advances it.
    EXPECT_FLOAT_EQ (editor->keyboardTarget, 1.0f);
    EXPECT_FLOAT_EQ (editor->keyboardReveal, 0.0f);
    EXPECT_TRUE ((bool) processor.parameters.state.getProperty ("uiKeys"));

    // Reveal rises 0.14 per tick and is held at 1 on the eighth. The panel top is 442 - 104 x
    // reveal, rounded: 0.14 gives 427.44, so 427.
    const float opening[] = { 0.14f, 0.28f, 0.42f, 0.56f, 0.70f, 0.84f, 0.98f, 1.0f };
    const int openingTops[] = { 427, 413, 398, 384, 369, 355, 340, 338 };

    for (int tick = 0; tick < 8; ++tick)
    {
        editor->timerCallback();
        EXPECT_NEAR (editor->keyboardReveal, opening[tick], 1.0e-5f) << tick;
        EXPECT_EQ (editor->getLowerPanelBounds().getY(), openingTops[tick]) << tick;
        // The band display ends 16 pixels above the panel, so on every tick its height is the
        // panel top minus 72.
        EXPECT_EQ (editor->bandDisplay.getHeight(), openingTops[tick] - 72) << tick;
        // The keyboard and sustain toggle appear only when reveal reaches 1, not part way.
        EXPECT_EQ (editor->keyboard.isVisible(), tick == 7) << tick;
        EXPECT_EQ (editor->sustainToggle.isVisible(), tick == 7) << tick;
    }

    editor->keyboardToggle.setToggleState (false, juce::sendNotificationSync);
    EXPECT_FALSE ((bool) processor.parameters.state.getProperty ("uiKeys"));

    // Closing runs the same steps backwards from 1: 0.86 gives 442 - 89.44 = 352.56, so 353.
    const int closingTops[] = { 353, 367, 382, 396, 411, 425, 440, 442 };
    for (int tick = 0; tick < 8; ++tick)
    {
        editor->timerCallback();
        EXPECT_EQ (editor->getLowerPanelBounds().getY(), closingTops[tick]) << tick;
        // On closing they hide from the first tick, since reveal is below 1 at once.
        EXPECT_FALSE (editor->keyboard.isVisible()) << tick;
        EXPECT_FALSE (editor->sustainToggle.isVisible()) << tick;
    }
    EXPECT_FLOAT_EQ (editor->keyboardReveal, 0.0f);

    // Settled: further ticks leave the layout alone.
    editor->timerCallback();
    // A tick at the target changes nothing, so the panel stays at 442.
    EXPECT_EQ (editor->getLowerPanelBounds().getY(), 442);
}

TEST (LumtaroEditorKeyboard, ClickDuringTheAnimationTurnsItBack)
{
    LumtaroProcessor processor;
    auto editor = openEditor (processor);

    // setKeyboardShown sets the toggle as well as the target, as a click would.
    editor->setKeyboardShown (true);
    EXPECT_TRUE (editor->keyboardToggle.getToggleState());
    for (int tick = 0; tick < 3; ++tick)
        editor->timerCallback();
    // Three steps of 0.14 from 0.
    EXPECT_NEAR (editor->keyboardReveal, 0.42f, 1.0e-5f);

    // Reversing part way starts from the current reveal rather than from 1, so the first tick down
    // gives 0.28.
    editor->setKeyboardShown (false);
    EXPECT_FALSE (editor->keyboardToggle.getToggleState());
    editor->timerCallback();
    EXPECT_NEAR (editor->keyboardReveal, 0.28f, 1.0e-5f);
    editor->timerCallback();
    editor->timerCallback();
    EXPECT_NEAR (editor->keyboardReveal, 0.0f, 1.0e-6f);
    // With reveal at a tiny residue, the rounded panel top is already 442.
    EXPECT_EQ (editor->getLowerPanelBounds().getY(), 442);

    // Single-precision steps leave a residue above 0; the next tick lands exactly on the target.
    editor->timerCallback();
    EXPECT_EQ (editor->keyboardReveal, 0.0f);
    EXPECT_FALSE (editor->keyboard.isVisible());
}

//==============================================================================
TEST (LumtaroEditorTimer, MidiLampHoldsForSixTicksAfterEachNote)
{
    LumtaroProcessor processor;
    auto editor = openEditor (processor);

    editor->timerCallback();
    // No notes have been counted yet, so the lamp stays dark and midiSeen stays false.
    EXPECT_EQ (editor->midiHoldTicks, 0);
    EXPECT_FALSE (editor->midiSeen);

    // On each tick the editor compares this atomic count with lastNoteCount and restarts the hold
    // when they differ.
    processor.noteOnCounter.store (1);
    editor->timerCallback();
    EXPECT_EQ (editor->midiHoldTicks, 6);
    EXPECT_TRUE (editor->midiSeen);
    EXPECT_EQ (editor->lastNoteCount, 1);

    // The hold counts down by one per tick.
    for (int expected : { 5, 4, 3 })
    {
        editor->timerCallback();
        EXPECT_EQ (editor->midiHoldTicks, expected);
    }

    // A further note restarts the hold.
    processor.noteOnCounter.store (2);
    // Any change in the count restarts the hold at 6, even part way through the countdown.
    editor->timerCallback();
    EXPECT_EQ (editor->midiHoldTicks, 6);

    for (int tick = 0; tick < 6; ++tick)
        editor->timerCallback();
    EXPECT_EQ (editor->midiHoldTicks, 0);
    // At 0 the hold stays at 0 and does not go negative.
    editor->timerCallback();
    EXPECT_EQ (editor->midiHoldTicks, 0);
}

TEST (LumtaroEditorTimer, EditorOpenedAfterNotesSeesThemOnItsFirstTick)
{
    LumtaroProcessor processor;
    // These notes were counted before the editor existed, yet the first tick still sees a
    // difference and lights the lamp. So the editor's starting lastNoteCount is not taken from the
    // counter.
    processor.noteOnCounter.store (17);
    auto editor = openEditor (processor);

    // Signal is present too. Without midiSeen the warning would show after 45 ticks; here 100
    // ticks pass with it off.
    processor.modulatorPeak.store (0.5f);
    editor->timerCallback();
    EXPECT_EQ (editor->midiHoldTicks, 6);
    EXPECT_TRUE (editor->midiSeen);

    for (int tick = 0; tick < 100; ++tick)
    {
        editor->timerCallback();
        EXPECT_FALSE (editor->showNoMidiWarning) << tick;
    }
}

TEST (LumtaroEditorTimer, MeterDecaysAndSignalCountFollowsIt)
{
    LumtaroProcessor processor;
    auto editor = openEditor (processor);

    // A peak above the current meter level replaces it outright. signalTicks counts consecutive
    // ticks with the meter above 0.01.
    processor.modulatorPeak.store (0.5f);
    editor->timerCallback();
    EXPECT_FLOAT_EQ (editor->meterLevel, 0.5f);
    EXPECT_EQ (editor->signalTicks, 1);

    processor.modulatorPeak.store (0.0f);
    // With no new peak the meter decays each tick; from 0.5 it stays above 0.01 for 24 ticks.
    for (int tick = 1; tick <= 24; ++tick)
    {
        editor->timerCallback();
        EXPECT_GT (editor->meterLevel, 0.01f) << tick;
        EXPECT_EQ (editor->signalTicks, tick + 1) << tick;
    }

    editor->timerCallback();
    // On the 25th tick the meter is at or below 0.01, and the signal count drops straight to 0
    // rather than counting down.
    EXPECT_LE (editor->meterLevel, 0.01f);
    EXPECT_EQ (editor->signalTicks, 0);

    // A new peak above the decayed level takes over at once.
    processor.modulatorPeak.store (0.2f);
    editor->timerCallback();
    EXPECT_FLOAT_EQ (editor->meterLevel, 0.2f);
}

TEST (LumtaroEditorTimer, NoMidiWarningAfterFortyFiveTicksOfSignal)
{
    LumtaroProcessor processor;
    auto editor = openEditor (processor);
    // A steady modulator signal with no notes at all.
    processor.modulatorPeak.store (0.3f);

    // signalTicks reaches 45 on tick 45 with no warning, and the warning shows on tick 46. So it
    // needs more than 45 ticks of signal.
    for (int tick = 1; tick <= 45; ++tick)
    {
        editor->timerCallback();
        EXPECT_FALSE (editor->showNoMidiWarning) << tick;
    }

    editor->timerCallback();
    EXPECT_TRUE (editor->showNoMidiWarning);

    // The count is capped, not wrapped, however long the signal lasts.
    for (int tick = 0; tick < 1100; ++tick)
        editor->timerCallback();
    // 45 + 1 + 1100 ticks would give 1146 uncapped; the count stops at 1000.
    EXPECT_EQ (editor->signalTicks, 1000);
    EXPECT_TRUE (editor->showNoMidiWarning);

    // Silence ends it as soon as the meter is down.
    processor.modulatorPeak.store (0.0f);
    int ticks = 0;
    // Bounded at 100 ticks, so a warning that never clears fails the checks below instead of
    // hanging the test.
    while (editor->showNoMidiWarning && ticks < 100)
    {
        editor->timerCallback();
        ++ticks;
    }
    EXPECT_LE (editor->meterLevel, 0.01f);
    EXPECT_EQ (editor->signalTicks, 0);

    // Once a note has been seen the warning cannot come back in this editor.
    processor.noteOnCounter.fetch_add (1);
    processor.modulatorPeak.store (0.3f);
    for (int tick = 0; tick < 200; ++tick)
        editor->timerCallback();
    EXPECT_FALSE (editor->showNoMidiWarning);
    EXPECT_EQ (editor->signalTicks, 200);
}

//==============================================================================
TEST (LumtaroEditorAbout, TitleClickOpensTheOverlayAndItCloses)
{
    LumtaroProcessor processor;
    auto editor = openEditor (processor);
    auto& panel = *editor->aboutPanel;

    EXPECT_EQ (panel.extraText, "Undefined");   // a processor created outside any plug-in wrapper
    EXPECT_EQ (panel.link.getButtonText(), "talvano.example/lumtaro");
    EXPECT_EQ (panel.link.getURL().toString (false), "https://talvano.example/lumtaro/");
    // Both logos load, and the product logo is the same image the editor uses for its title.
    EXPECT_TRUE (panel.productLogo.isValid());
    EXPECT_TRUE (panel.makerLogo.isValid());
    EXPECT_EQ (panel.productLogo, editor->titleImage);

    // A click anywhere on logoHit opens the overlay, which is already the content's last child and
    // so covers everything.
    editor->logoHit.mouseDown (mouseEventAt (editor->logoHit, 100.0f, 15.0f));
    EXPECT_TRUE (panel.isVisible());
    EXPECT_EQ (editor->content.getChildComponent (editor->content.getNumChildComponents() - 1), &panel);

    // Escape is consumed, returning true, and hides the panel.
    EXPECT_TRUE (panel.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_FALSE (panel.isVisible());

    // Again, closed this time with the button.
    editor->logoHit.mouseDown (mouseEventAt (editor->logoHit, 10.0f, 5.0f));
    EXPECT_TRUE (panel.isVisible());
    // Calls the same callback that a click on the close button runs.
    panel.closeButton.onClick();
    EXPECT_FALSE (panel.isVisible());
}

//==============================================================================
TEST (LumtaroEditorLifecycle, DestroyingMidAnimationOrWithOverlayLeavesNothingBehind)
{
    LumtaroProcessor processor;

    // Four rounds share one processor. Even rounds open the row and odd rounds close it, rounds 2
    // and 3 also open the about panel, and each editor is destroyed after one tick at 644, 944,
    // 1244 and 1544 wide.
    for (int round = 0; round < 4; ++round)
    {
        auto editor = openEditor (processor);
        // Both timers run while the editor is open, and the editor is destroyed with them still
        // running.
        EXPECT_TRUE (editor->isTimerRunning());
        EXPECT_TRUE (editor->bandDisplay.isTimerRunning());

        editor->setKeyboardShown (round % 2 == 0);
        editor->timerCallback();
        if (round >= 2)
            editor->logoHit.mouseDown (mouseEventAt (editor->logoHit, 50.0f, 10.0f));

        editor->setSize (644 + round * 300, juce::roundToInt ((644 + round * 300) * 640.0 / 920.0));
        editor.reset();

        // The parameters are still fine to change with no editor listening.
        setFromHost (processor, LumtaroParameters::carrier, (float) (round % 3));
        setFromHost (processor, LumtaroParameters::unison, (float) (round % 2));
    }

    auto last = openEditor (processor);
    // The last round set the carrier to 3 % 3 = 0, and the new editor reads it from the state.
    EXPECT_EQ (last->carrierSelector.selected, 0);
}

TEST (LumtaroEditorLifecycle, ProcessorCreatesTheEditor)
{
    LumtaroProcessor processor;
    EXPECT_TRUE (processor.hasEditor());

    // createEditor returns a new editor that the caller owns, hence the unique_ptr.
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
    ASSERT_NE (dynamic_cast<LumtaroEditor*> (editor.get()), nullptr);
    // With no uiWidth stored, the editor opens at the 920 x 640 default.
    EXPECT_EQ (editor->getWidth(), 920);
    EXPECT_EQ (editor->getHeight(), 640);

    // The effect variant also gets a LumtaroEditor.
    LumtaroProcessor effect (LumtaroProcessor::Variant::effect);
    EXPECT_TRUE (effect.hasEditor());
    std::unique_ptr<juce::AudioProcessorEditor> effectEditor (effect.createEditor());
    EXPECT_NE (dynamic_cast<LumtaroEditor*> (effectEditor.get()), nullptr);
}

//==============================================================================
namespace
{
    // The editor in a desktop window of its own, at the default size.
    std::unique_ptr<LumtaroEditor> openOnDesktop (LumtaroProcessor& processor)
    {
        // Clearing uiWidth makes each desktop test start at the 920 default, even when cases reuse
        // one processor.
        processor.parameters.state.removeProperty ("uiWidth", nullptr);
        auto editor = openEditor (processor);
        editor->setVisible (true);
        // The peer gets a resizable native window, so corner drags and host requests go through a
        // real window.
        editor->addToDesktop (juce::ComponentPeer::windowIsResizable);
        return editor;
    }
}

// Every resize lands inside 644 x 448 .. 2024 x 1408 at 920:640, and the about
// panel then opens over the whole window.
TEST (LumtaroEditorOnScreen, ResizesStayInsideTheLimitsAtTheFixedRatio)
{
    if (! test_support::haveDisplay())
        GTEST_SKIP() << "no display";

    using By = testutil::WindowResize::By;
    // A wider request keeps the width and derives the height from 1.4375; a taller one keeps the
    // height and derives the width.
    const testutil::WindowResize resizes[] = {
        { "corner dragged far inwards",    By::corner, 100,  80,   644,  448 },
        { "corner dragged far outwards",   By::corner, 4000, 3000, 2024, 1408 },
        { "corner dragged sideways only",  By::corner, 1100, 640,  1100, 765 },   // 765.2 rounded
        { "host asks for too little",      By::host,   300,  200,  644,  448 },
        { "host asks for too much",        By::host,   5000, 3000, 2024, 1408 },
        { "host asks for a wider shape",   By::host,   1100, 700,  1100, 765 },
        { "host asks for a taller shape",  By::host,   1100, 900,  1294, 900 },   // 1293.75 rounded
    };

    LumtaroProcessor processor;
    processor.parameters.state.setProperty ("uiKeys", true, nullptr);   // the keyboard row shown too

    for (const auto& resize : resizes)
    {
        // A new editor per case, each reopening at 920 because openOnDesktop clears the stored
        // width.
        auto editor = openOnDesktop (processor);
        ASSERT_EQ (editor->getWidth(), 920);
        ASSERT_TRUE (editor->keyboard.isShowing());
        testutil::checkResizeThenAboutPanel (*editor, processor.parameters.state, resize,
                                             { &editor->levelDial, &editor->bandDisplay, &editor->keyboard });
        // Takes the editor off the desktop before it is destroyed at the end of the iteration.
        editor->removeFromDesktop();
    }
}

TEST (LumtaroEditorOnScreen, EscapeClosesTheAboutPanelRightAfterTheLogoClick)
{
    if (! test_support::haveDisplay())
        GTEST_SKIP() << "no display";

    LumtaroProcessor processor;
    auto editor = openOnDesktop (processor);
    testutil::checkEscapeClosesTheAboutPanelAfterTheLogoClick (*editor);
    editor->removeFromDesktop();
}

//==============================================================================
TEST (LumtaroEditorRenderer, EditorSwitchesItsWindowToTheSoftwareRenderer)
{
    // startEngine is the window's renderer index before the editor arrives; engine and switches
    // are what the peer reports afterwards. Going by the case names, index 0 is the software
    // renderer.
    struct Case { const char* name; int startEngine; bool windowFirst; int engine, switches; };

    const Case cases[] = {
        { "editor put into a window on another engine", 1, true,  0, 1 },
        { "window with the editor opened on another engine", 1, false, 0, 1 },
        { "window already on the software renderer", 0, true, 0, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        LumtaroProcessor processor;
        testutil::TwoEngineHostWindow window (c.startEngine);
        window.setBounds (0, 0, 920, 640);
        auto editor = openEditor (processor);

        // Two orders are tried: adding the editor to a window that already has a peer, and giving
        // the window a peer after the editor is inside. Either way the editor must end on engine 0
        // with one switch.
        if (c.windowFirst)
        {
            window.addToDesktop (0);
            window.addAndMakeVisible (*editor);
        }
        else
        {
            window.addAndMakeVisible (*editor);
            window.addToDesktop (0);
        }

        auto* peer = window.peer();
        ASSERT_NE (peer, nullptr);
        EXPECT_EQ (editor->getPeer(), peer);
        EXPECT_EQ (peer->engine, c.engine);
        // A window already on engine 0 reports no switch at all.
        EXPECT_EQ (peer->switches, c.switches);

        window.removeChildComponent (editor.get());
        window.removeFromDesktop();
    }

    // Without a window there is nothing to switch and nothing fails.
    LumtaroProcessor processor;
    auto editor = openEditor (processor);
    juce::Component parent;
    parent.addAndMakeVisible (*editor);
    // A parent with no peer leaves the editor without one, and adding the editor to it must not
    // fail.
    EXPECT_EQ (editor->getPeer(), nullptr);
}

//==============================================================================
namespace
{
    // peak is the largest output magnitude over all channels; noteOff is set when the block's MIDI
    // carries a note-off for the chosen note.
    struct BlockResult
    {
        float peak = 0.0f;
        bool noteOff = false;
    };

    // One block as a host would run it; reports the output peak and whether a
    // note-off for the note passed through the block's MIDI.
    BlockResult runBlock (LumtaroProcessor& processor, int note)
    {
        // One buffer sized for the larger of the input and output channel counts serves both, and
        // it is cleared so the only input is silence.
        juce::AudioBuffer<float> buffer (juce::jmax (processor.getTotalNumInputChannels(), processor.getTotalNumOutputChannels()), 512);
        buffer.clear();
        juce::MidiBuffer midi;
        // The MIDI buffer starts empty, so any event read afterwards, such as the expected
        // note-off, was added inside processBlock.
        processor.processBlock (buffer, midi);

        BlockResult result;
        for (int ch = 0; ch < processor.getTotalNumOutputChannels(); ++ch)
            result.peak = juce::jmax (result.peak, buffer.getMagnitude (ch, 0, buffer.getNumSamples()));
        // Any matching note-off in the block sets the flag; other events are ignored.
        for (const auto event : midi)
            result.noteOff = result.noteOff || (event.getMessage().isNoteOff() && event.getMessage().getNoteNumber() == note);
        return result;
    }
}

// Closing the editor while a key of its keyboard is held by the mouse: the
// mouse-up goes nowhere, so the keyboard must let go of the note itself.
TEST (LumtaroEditorOnScreen, ClosingTheEditorReleasesAKeyHeldByTheMouse)
{
    if (! test_support::haveDisplay())
        GTEST_SKIP() << "no display";

    LumtaroProcessor processor;
    // Prepared at 48 kHz with 512-sample blocks, the size runBlock uses.
    processor.prepareToPlay (48000.0, 512);
    setFromHost (processor, LumtaroParameters::carrierSolo, 1.0f);   // the carrier alone, audible without a modulator
    processor.parameters.state.setProperty ("uiKeys", true, nullptr);

    auto editor = openEditor (processor);
    editor->setVisible (true);
    editor->addToDesktop (0);
    auto* peer = editor->getPeer();
    ASSERT_NE (peer, nullptr);
    // The row must be on screen for the mouse to reach the key.
    ASSERT_TRUE (editor->keyboard.isShowing());

    constexpr int note = 64;
    // The key's rectangle is in keyboard coordinates. The point at the key's centre, y 65 of the
    // 72-pixel row, is mapped into editor coordinates for the peer.
    const auto key = editor->keyboard.getRectangleForKey (note);
    const auto position = editor->getLocalPoint (&editor->keyboard, juce::Point<float> (key.getCentreX(), 65.0f));
    auto time = juce::Time::currentTimeMillis();

    // Each call sends a mouse event at the same spot, 10 ms after the last; down holds the left
    // button.
    const auto send = [&] (bool down)
    {
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, position,
                                down ? juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier) : juce::ModifierKeys(),
                                juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, time += 10);
    };

    // A move comes first, so the following press lands on a component the mouse is already over.
    send (false);
    send (true);
    // The note must be on in channel 1 of the processor's keyboard state.
    ASSERT_TRUE (processor.keyboardState.isNoteOn (1, note));

    // Ten blocks let the note build up before its level is read.
    for (int block = 0; block < 10; ++block)
        runBlock (processor, note);
    EXPECT_GT (runBlock (processor, note).peak, 0.05f) << "the held key sounds";

    // The host closes the window with the button still down.
    editor.reset();

    // Destroying the editor must have released the note in the processor's keyboard state.
    EXPECT_FALSE (processor.keyboardState.isNoteOn (1, note));
    EXPECT_TRUE (runBlock (processor, note).noteOff) << "the release reaches the synthesiser in the next block";

    // Two seconds later the carrier has died away.
    BlockResult last;
    // 188 blocks of 512 samples at 48 kHz are 96,256 samples, just over two seconds.
    for (int block = 0; block < 188; ++block)
        last = runBlock (processor, note);
    EXPECT_LT (last.peak, 1.0e-3f);
}
