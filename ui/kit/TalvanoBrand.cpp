/*
 * Loads the maker's wide logo from embedded data and shows the short page address as its tooltip.
 * A plain click released inside the bounds hands the full page URL to launchBrowser. paint draws
 * an optional divider and the logo, brighter while hovered.
 */
#include "ui/kit/TalvanoBrand.h"

#include "ui/kit/EmbeddedImages.h"
#include "ui/kit/ImageDrawing.h"
#include "ui/kit/WebAddresses.h"

TalvanoBrand::TalvanoBrand()
    : logo (juce::ImageCache::getFromMemory (TalvanoImages::talvano_wide_png, TalvanoImages::talvano_wide_pngSize))
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    setTooltip (WebAddresses::pluginsPageShort);
    setTitle ("Talvano website");
    // Without this, moving the mouse in or out would not repaint, and the 0.65 or 0.95 opacity
    // chosen from isMouseOver would lag behind.
    setRepaintsOnMouseActivity (true);
}

TalvanoBrand::~TalvanoBrand() = default;

void TalvanoBrand::mouseUp (const juce::MouseEvent& e)
{
    // Only a plain click counts: a drag, or a release after leaving, is the user
    // changing their mind.
    if (e.mouseWasDraggedSinceMouseDown())
        return;

    if (! getLocalBounds().toFloat().contains (e.position))
        return;

    if (launchBrowser)
        launchBrowser (juce::URL (WebAddresses::pluginsPage));
}

void TalvanoBrand::paint (juce::Graphics& g)
{
    const float w = (float) getWidth(), h = (float) getHeight();
    auto logoArea = getLocalBounds().toFloat();

    if (showDivider)
    {
        const float d = juce::jmin (h, 24.0f);
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x40));
        g.fillRect (0.0f, h * 0.5f - d * 0.5f, 1.0f, d);
        // With the divider on, the logo loses the left 16 px, or the whole width if narrower, so
        // line and logo never overlap.
        logoArea.removeFromLeft (juce::jmin (w, 16.0f));
    }

    drawImageFitted (g, logo, logoArea, isMouseOver (false) ? 0.95f : 0.65f,
                     getPosition().toFloat(), juce::RectanglePlacement::centred);
}
