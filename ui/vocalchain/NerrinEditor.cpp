/*
 * Builds the vocal-chain editor. Every control is bound to the processor's parameter state by an
 * attachment and placed on a content component that resized scales to the window width. A 100 ms
 * timer runs updateControls, which swaps the delay-time and tempo controls and dims switched-off
 * sections. The preset box loads factory presets through the processor and is matched to the
 * current values once, on opening. The window width is written into the parameter state's tree and
 * read back the next time an editor is built on it.
 */
#include "ui/vocalchain/NerrinEditor.h"

#include "engine/vocalchain/FactoryPresets.h"
#include "engine/vocalchain/NerrinParameters.h"

#include <NerrinImages.h>

#include <cmath>
#include <functional>
#include <initializer_list>

namespace
{
    // Both limits keep the design aspect: 672 and 2112 are 0.7 and 2.2 times 960, and 462 scaled
    // by the same factors gives 323 and 1016.
    constexpr int minimumWidth = 672, minimumHeight = 323;
    constexpr int maximumWidth = 2112, maximumHeight = 1016;
    constexpr const char* uiWidthProperty = "uiWidth";

    juce::Image loadEmbeddedImage (const void* data, int size)
    {
        return juce::ImageCache::getFromMemory (data, size);
    }

    float rawValue (juce::AudioProcessorValueTreeState& state, const char* parameterID)
    {
        const auto* value = state.getRawParameterValue (parameterID);
        // A missing parameter reads as 0, so matchesPreset sees a plain mismatch instead of
        // dereferencing null.
        return value != nullptr ? value->load() : 0.0f;
    }

    bool presetValueMatches (float a, float b) noexcept
    {
        // Values within 0.005 count as equal: 0.503 matches 0.5, 0.51 does not.
        return std::abs (a - b) < 0.005f;
    }

    // Dimmed controls keep working: a switched-off section can still be set up
    // before it is switched back on.
    void setSectionActive (bool on, std::initializer_list<juce::Component*> components)
    {
        for (auto* component : components)
            component->setAlpha (on ? 1.0f : 0.32f);
    }

    bool matchesPreset (juce::AudioProcessorValueTreeState& state, const ChainParameters& preset)
    {
        namespace id = NerrinParameters;

        for (const auto& [parameterID, value] : { std::pair<const char*, float> { id::comp, preset.comp },
                                                  { id::drive, preset.drive }, { id::air, preset.air },
                                                  { id::width, preset.width }, { id::delay, preset.delay } })
            if (! presetValueMatches (rawValue (state, parameterID), value))
                return false;

        // The division is a choice index, so it is compared exactly after truncating the stored
        // float: 2.0 matches preset 2, while 1.9 becomes 1.
        if (static_cast<int> (rawValue (state, id::delayDiv)) != preset.delayDiv)
            return false;

        for (const auto& [parameterID, value] : { std::pair<const char*, float> { id::reverb, preset.reverb },
                                                  { id::decay, preset.decay }, { id::output, preset.output },
                                                  { id::shimmer, preset.shimmer } })
            if (! presetValueMatches (rawValue (state, parameterID), value))
                return false;

        return true;
    }

    // Runs when its menu item is chosen, before the menu reports the choice.
    struct MenuPick final : juce::PopupMenu::CustomCallback
    {
        explicit MenuPick (std::function<void()> action) : onPick (std::move (action)) {}

        bool menuItemTriggered() override
        {
            onPick();
            // Returning true lets the menu go on to report the pick, so the combo box still takes
            // the selection afterwards.
            return true;
        }

        std::function<void()> onPick;
    };
}

NerrinEditor::NerrinEditor (NerrinProcessor& owner)
    : AudioProcessorEditor (owner),
      processor (owner),
      toneToggle ("TONE", loadEmbeddedImage (NerrinImages::title_tone_png, NerrinImages::title_tone_pngSize)),
      spaceToggle ("SPACE", loadEmbeddedImage (NerrinImages::title_space_png, NerrinImages::title_space_pngSize)),
      echoToggle ("ECHO", loadEmbeddedImage (NerrinImages::title_echo_png, NerrinImages::title_echo_pngSize)),
      verbToggle ("VERB", loadEmbeddedImage (NerrinImages::title_verb_png, NerrinImages::title_verb_pngSize)),
      syncToggle ("SYNC", juce::Image()),
      unisonToggle ("UNISON", juce::Image()),
      compDial (owner.parameters, NerrinParameters::comp, "COMP", Palette::accent, false, 0),
      driveDial (owner.parameters, NerrinParameters::drive, "DRIVE", Palette::accent, false, 0),
      airDial (owner.parameters, NerrinParameters::air, "AIR", Palette::accent, false, 0),
      widthDial (owner.parameters, NerrinParameters::width, "WIDTH", Palette::accent, false, 0),
      delayDial (owner.parameters, NerrinParameters::delay, "LEVEL", Palette::accent, false, 0),
      reverbDial (owner.parameters, NerrinParameters::reverb, "REVERB", Palette::accent, false, 0),
      decayDial (owner.parameters, NerrinParameters::decay, "DECAY", Palette::accent, false, 0),
      shimmerDial (owner.parameters, NerrinParameters::shimmer, "SHIMMER", Palette::accentViolet, false, 0),
      lowCutDial (owner.parameters, NerrinParameters::lowCut, "LOW CUT", Palette::accentViolet, false, 1),
      highCutDial (owner.parameters, NerrinParameters::highCut, "HIGH CUT", Palette::accentViolet, false, 1),
      outputDial (owner.parameters, NerrinParameters::output, "OUTPUT", Palette::accent, true, 1),
      spectrum (owner),
      mixBar (owner.parameters, NerrinParameters::mix, "MIX", false),
      delayTimeBar (owner.parameters, NerrinParameters::delayMs, juce::String(), true),
      tempoBar (owner.parameters, NerrinParameters::tempo, juce::String(), true)
{
    auto& state = processor.parameters;

    // Children inherit this look-and-feel through content; the destructor sets it back to null
    // before the member is destroyed.
    setLookAndFeel (&lookAndFeel);
    logo = loadEmbeddedImage (NerrinImages::nerrin_logo_png, NerrinImages::nerrin_logo_pngSize);
    mixBar.setLabelImage (loadEmbeddedImage (NerrinImages::title_mix_png, NerrinImages::title_mix_pngSize));

    addAndMakeVisible (content);
    content.addAndMakeVisible (brand);
    brand.setBounds (243, 18, 116, 28);

    for (auto* child : std::initializer_list<juce::Component*> {
             &toneToggle, &spaceToggle, &echoToggle, &verbToggle, &syncToggle, &unisonToggle,
             &compDial, &driveDial, &airDial, &widthDial, &delayDial, &reverbDial, &decayDial, &shimmerDial,
             &lowCutDial, &highCutDial, &outputDial, &spectrum, &mixBar, &delayTimeBar, &tempoBar,
             &delayDivBox, &presetBox })
        content.addAndMakeVisible (child);

    namespace id = NerrinParameters;
    const struct
    {
        DotToggle& toggle;
        // A reference to the owning pointer, so the loop below can create each attachment in
        // place.
        std::unique_ptr<ButtonAttachment>& attachment;
        const char* parameterID;
        const char* tooltip;
    } toggles[] = {
        { toneToggle, toneAttachment, id::toneOn, "Compressor, de-esser, EQ and saturation" },
        { spaceToggle, spaceAttachment, id::spaceOn, "Width and unison" },
        { echoToggle, echoAttachment, id::echoOn, "Ping-pong delay" },
        { verbToggle, verbAttachment, id::verbOn, "Reverb and shimmer" },
        { syncToggle, syncAttachment, id::delaySync, "Follow the tempo (note values) or use a free time in ms" },
        { unisonToggle, unisonAttachment, id::unison, "Four detuned voices spread wide" },
    };

    // Attachments come first, so the initial toggle states are set before any onClick handler
    // exists to react to them.
    for (const auto& t : toggles)
        t.attachment = std::make_unique<ButtonAttachment> (state, t.parameterID, t.toggle);

    // A click refreshes visibility and dimming at once, rather than up to 100 ms later on the
    // timer.
    for (const auto& t : toggles)
        t.toggle.onClick = [this] { updateControls(); };

    for (const auto& t : toggles)
        t.toggle.setTooltip (t.tooltip);

    // IDs start at 1 because ComboBox reserves 0 for no selection; the attachment maps the choice
    // parameter by index, so this list must stay in the parameter's order.
    delayDivBox.addItemList ({ "1/8", "1/8 dotted", "1/4", "1/4 dotted", "1/2" }, 1);
    delayDivAttachment = std::make_unique<juce::AudioProcessorValueTreeState::ComboBoxAttachment> (
        state, id::delayDiv, delayDivBox);

    presetBox.setTextWhenNothingSelected ("Choose...");
    for (size_t i = 0; i < factoryPresets.size(); ++i)
    {
        // The ID is row + 1, and loadPreset receives ID - 1, which is the row again.
        const int itemId = static_cast<int> (i) + 1;

        // A combo box reports only a change of selection, so choosing the preset it
        // already shows would load nothing, and after moving a control the user could
        // not return to that preset. The menu item reports that one pick itself; it
        // runs before the box takes the pick, while the box still shows the old item.
        juce::PopupMenu::Item item (factoryPresets[i].name);
        item.itemID = itemId;
        item.customCallback = juce::ReferenceCountedObjectPtr<juce::PopupMenu::CustomCallback> (
            new MenuPick ([this, itemId]
            {
                // Acts only when the pick equals the item already shown; any other pick changes
                // the selection and onChange loads it, so this check avoids loading twice.
                if (presetBox.getSelectedId() == itemId)
                    processor.loadPreset (itemId - 1);
            }));
        presetBox.getRootMenu()->addItem (std::move (item));
    }
    // Fires only on changes sent with notification; selectMatchingPreset uses
    // dontSendNotification, so opening the editor loads nothing.
    presetBox.onChange = [this] { processor.loadPreset (presetBox.getSelectedId() - 1); };

    selectMatchingPreset();

    // Covers the same 200 x 30 design box that paint draws the logo into, so clicks on the painted
    // logo land here.
    content.addAndMakeVisible (logoHit);
    logoHit.setBounds (26, 17, 200, 30);
    logoHit.setTooltip ("About NERRIN");

    aboutPanel = std::make_unique<AboutPanel> (
        logo,
        loadEmbeddedImage (TalvanoImages::talvano_stacked_png, TalvanoImages::talvano_stacked_pngSize),
        juce::AudioProcessor::getWrapperTypeDescription (processor.wrapperType),
        WebAddresses::nerrinPageShort, WebAddresses::nerrinPage);
    content.addChildComponent (*aboutPanel);
    aboutPanel->setBounds (0, 0, designWidth, designHeight);

    logoHit.onClick = [this]
    {
        // Brought to the front each time it opens and given focus, because it shares content with
        // every control.
        aboutPanel->setVisible (true);
        aboutPanel->toFront (true);
        aboutPanel->grabKeyboardFocus();
    };

    // The ratio and limits keep every window size a uniform scale of the design canvas, which
    // resized relies on.
    constrainer.setFixedAspectRatio (static_cast<double> (designWidth) / static_cast<double> (designHeight));
    constrainer.setSizeLimits (minimumWidth, minimumHeight, maximumWidth, maximumHeight);
    setConstrainer (&constrainer);
    setResizable (true, true);

    // A stored width is clamped to the limits, and 960 is used when there is none. The height
    // follows the aspect: 1200 wide gives 1200 x 462 / 960 = 577.5, rounded to 578.
    const int width = juce::jlimit (minimumWidth, maximumWidth,
                                    static_cast<int> (state.state.getProperty (uiWidthProperty, designWidth)));
    setSize (width, juce::roundToInt (width * static_cast<double> (designHeight) / static_cast<double> (designWidth)));

    // Runs once before the timer starts, so visibility, dimming and hostTempoKnown are already
    // right at the first paint.
    updateControls();
    // Polled because hostBpm is an atomic the processor writes, not a parameter, so no attachment
    // reports its changes.
    startTimer (100);
}

NerrinEditor::~NerrinEditor()
{
    // Stopped first so no tick reaches the controls while members are being destroyed.
    stopTimer();
    setConstrainer (nullptr);
    setLookAndFeel (nullptr);
}

void NerrinEditor::selectMatchingPreset()
{
    // Matched once, on opening: afterwards the box shows what the user picked,
    // even when a control has moved since.
    for (size_t row = 0; row < factoryPresets.size(); ++row)
    {
        // The first matching row wins; with no match the box keeps showing "Choose...".
        if (matchesPreset (processor.parameters, factoryPresets[row].values))
        {
            presetBox.setSelectedId (static_cast<int> (row) + 1, juce::dontSendNotification);
            return;
        }
    }
}

void NerrinEditor::parentHierarchyChanged()
{
    // Checked on every hierarchy change once a native window exists; any engine other than index 0
    // is switched back to 0.
    if (auto* peer = getPeer())
        if (peer->getCurrentRenderingEngine() != 0)
            peer->setCurrentRenderingEngine (0);
}

void NerrinEditor::timerCallback()
{
    updateControls();
}

void NerrinEditor::updateControls()
{
    const bool sync = syncToggle.getToggleState();
    delayDivBox.setVisible (sync);
    delayTimeBar.setVisible (! sync);

    // NaN fails the comparison, so an unusable host tempo counts as none.
    const bool known = processor.hostBpm.load() > 0.0f;
    tempoBar.setVisible (! known);

    // The layout reruns only when this flips, not on every tick; the repaint shows or hides the
    // TEMPO caption drawn by paint.
    if (known != hostTempoKnown)
    {
        hostTempoKnown = known;
        layoutControls();
        repaint();
    }

    // Dimming is reapplied on every tick, so section switches made by automation or presets show
    // up within 100 ms.
    setSectionActive (toneToggle.getToggleState(), { &compDial, &driveDial, &airDial });
    setSectionActive (spaceToggle.getToggleState(), { &widthDial, &unisonToggle });
    setSectionActive (echoToggle.getToggleState(), { &delayDial, &syncToggle, &delayDivBox, &delayTimeBar });
    setSectionActive (verbToggle.getToggleState(), { &reverbDial, &decayDial, &shimmerDial });
}

void NerrinEditor::resized()
{
    // A host may collapse the window to nothing while hiding it; a zero scale
    // would leave the canvas without an inverse transform, and a width of 0 is
    // not a size the user chose, so neither is applied nor stored.
    if (getWidth() <= 0)
        return;

    // The scale comes from the width alone, and the constrainer keeps the height in proportion:
    // 1440 wide gives 1.5.
    const float scale = static_cast<float> (getWidth()) / static_cast<float> (designWidth);
    content.setBounds (0, 0, designWidth, designHeight);
    content.setTransform (juce::AffineTransform::scale (scale));

    layoutControls();

    // Stored on every resize, including the one that setSize triggers in the constructor.
    processor.parameters.state.setProperty (uiWidthProperty, getWidth(), nullptr);
    repaint();
}
