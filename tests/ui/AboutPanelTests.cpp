#include "KitTestSupport.h"

#include <LumtaroImages.h>
#include <gtest/gtest.h>

namespace
{
    std::unique_ptr<AboutPanel> makePanel (const juce::String& extraText = "VST3")
    {
        return std::make_unique<AboutPanel> (
            juce::ImageCache::getFromMemory (LumtaroImages::lumtaro_logo_png, LumtaroImages::lumtaro_logo_pngSize),
            juce::ImageCache::getFromMemory (TalvanoImages::talvano_stacked_png, TalvanoImages::talvano_stacked_pngSize),
            extraText, WebAddresses::lumtaroPageShort, WebAddresses::lumtaroPage);
    }

    const juce::String middleDot = juce::String::charToString ((juce::juce_wchar) 0x00b7);
}

TEST (AboutPanel, StartsHiddenAndWantsTheKeyboard)
{
    auto panel = makePanel();
    EXPECT_FALSE (panel->isVisible());
    EXPECT_TRUE (panel->getWantsKeyboardFocus());
    EXPECT_TRUE (panel->link.isVisible());
    EXPECT_TRUE (panel->closeButton.isVisible());
    EXPECT_EQ (panel->extraText, "VST3");
    EXPECT_EQ (panel->productLogo.getWidth(), 1200);
    EXPECT_EQ (panel->makerLogo.getWidth(), 400);
}

TEST (AboutPanel, LinkAndCloseButtonAreSetUp)
{
    auto panel = makePanel();
    EXPECT_EQ (panel->link.getButtonText(), "talvano.example/lumtaro");
    EXPECT_EQ (panel->link.getURL().toString (false), "https://talvano.example/lumtaro/");
    EXPECT_EQ (panel->link.getTooltip(), "https://talvano.example/lumtaro/");
    EXPECT_EQ (panel->link.findColour (juce::HyperlinkButton::textColourId), Palette::accent);

    EXPECT_EQ (panel->closeButton.getButtonText(), "Close");
    EXPECT_EQ (panel->closeButton.findColour (juce::TextButton::buttonColourId), Palette::outline);
    EXPECT_EQ (panel->closeButton.findColour (juce::TextButton::textColourOffId), Palette::text);
}

namespace
{
    struct LayoutCase
    {
        int width, height;
        juce::Rectangle<int> card, link, close;
    };
}

class AboutPanelLayout : public ::testing::TestWithParam<LayoutCase> {};

TEST_P (AboutPanelLayout, CardIsCentredByIntegerHalves)
{
    const auto& c = GetParam();
    auto panel = makePanel();
    panel->setBounds (0, 0, c.width, c.height);

    EXPECT_EQ (panel->card, c.card);
    EXPECT_EQ (panel->link.getBounds(), c.link);
    EXPECT_EQ (panel->closeButton.getBounds(), c.close);
}

INSTANTIATE_TEST_SUITE_P (AboutPanel, AboutPanelLayout, ::testing::Values (
    LayoutCase { 920, 640, { 270, 160, 380, 320 }, { 294, 386, 332, 28 }, { 405, 422, 110, 30 } },
    LayoutCase { 960, 462, { 290, 71, 380, 320 },  { 314, 297, 332, 28 }, { 425, 333, 110, 30 } },
    LayoutCase { 379, 641, { -1, 160, 380, 320 },  { 23, 386, 332, 28 },  { 134, 422, 110, 30 } },
    LayoutCase { 100, 100, { -140, -110, 380, 320 }, { -116, 116, 332, 28 }, { -5, 152, 110, 30 } }));

TEST (AboutPanel, BuildLineWithoutExtraTextIsTheBuildDateAlone)
{
    auto panel = makePanel ("");
    const auto line = panel->buildLine();

    ASSERT_TRUE (line.startsWith ("built "));
    const auto date = line.fromFirstOccurrenceOf ("built ", false, false);

    // "Mmm dd yyyy" with the day right-aligned in two characters.
    ASSERT_EQ (date.length(), 11);
    const auto months = juce::StringArray::fromTokens ("Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec", false);
    EXPECT_TRUE (months.contains (date.substring (0, 3))) << date;
    EXPECT_EQ (date[3], ' ');
    EXPECT_TRUE (date[4] == ' ' || juce::CharacterFunctions::isDigit (date[4])) << date;
    EXPECT_TRUE (juce::CharacterFunctions::isDigit (date[5])) << date;
    EXPECT_EQ (date[6], ' ');
    EXPECT_TRUE (date.substring (7).containsOnly ("0123456789")) << date;
}

TEST (AboutPanel, BuildLineWithExtraTextHasTheMiddleDotBetweenTwoSpaces)
{
    auto plain = makePanel ("");
    auto vst3 = makePanel ("VST3");

    EXPECT_EQ (vst3->buildLine(), "VST3  " + middleDot + "  " + plain->buildLine());
    EXPECT_EQ (vst3->buildLine().toUTF8().sizeInBytes(), plain->buildLine().toUTF8().sizeInBytes() + 10)
        << "VST3, four spaces and the two-byte dot";
}

TEST (AboutPanel, EscapeWithoutModifiersIsConsumedAndHides)
{
    struct Case { juce::KeyPress key; bool consumed; };
    const Case cases[] = {
        { juce::KeyPress (juce::KeyPress::escapeKey), true },
        { juce::KeyPress (juce::KeyPress::escapeKey, juce::ModifierKeys::shiftModifier, 0), false },
        { juce::KeyPress (juce::KeyPress::escapeKey, juce::ModifierKeys::ctrlModifier, 0), false },
        { juce::KeyPress (juce::KeyPress::escapeKey, juce::ModifierKeys::altModifier, 0), false },
        { juce::KeyPress ('a'), false },
        { juce::KeyPress (juce::KeyPress::returnKey), false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.key.getTextDescription());
        auto panel = makePanel();
        panel->setBounds (0, 0, 920, 640);
        panel->setVisible (true);

        EXPECT_EQ (panel->keyPressed (c.key), c.consumed);
        EXPECT_EQ (panel->isVisible(), ! c.consumed);
    }
}

TEST (AboutPanel, PressOutsideTheCardHidesInsideDoesNothing)
{
    struct Case { float x, y; bool hides; };
    const Case cases[] = {
        { 10.0f, 10.0f, true },
        { 269.0f, 300.0f, true },    // just left of the card
        { 650.0f, 300.0f, true },    // first column right of it
        { 400.0f, 480.0f, true },    // first row below it
        { 400.0f, 159.0f, true },    // last row above it
        { 270.0f, 160.0f, false },   // the card's corner, outside the rounded outline
        { 649.0f, 479.0f, false },
        { 460.0f, 300.0f, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.x) + ", " + juce::String (c.y));
        auto panel = makePanel();
        panel->setBounds (0, 0, 920, 640);
        panel->setVisible (true);

        panel->mouseDown (testutil::mouseEventAt (*panel, c.x, c.y));
        EXPECT_EQ (panel->isVisible(), ! c.hides);
    }
}

TEST (AboutPanel, CloseButtonHides)
{
    auto panel = makePanel();
    panel->setVisible (true);
    ASSERT_TRUE (panel->closeButton.onClick != nullptr);
    panel->closeButton.onClick();
    EXPECT_FALSE (panel->isVisible());
}

TEST (AboutPanel, PaintDimsTheEditorAndDrawsTheCard)
{
    auto panel = makePanel();
    panel->setBounds (0, 0, 920, 640);
    panel->setVisible (true);
    const auto image = testutil::snapshot (*panel);

    // Backdrop: black at 0xa6 over nothing.
    EXPECT_EQ (testutil::pixel (image, 5, 5), juce::Colour (0xa6000000u));
    // Border: one-pixel outline on the card's left edge.
    EXPECT_LE (testutil::channelDistance (testutil::pixel (image, 270, 320), Palette::cardBorder), 2);
    // Inside the card, between rows: the vertical panel gradient.
    EXPECT_LE (testutil::channelDistance (testutil::pixel (image, 285, 160 + 72), Palette::panelTop.interpolatedWith (Palette::panelBottom, 72.0f / 320.0f)), 2);
    // The product logo row has ink; the row gap under it has none.
    bool logoInk = false;
    for (int x = 325; x < 595; ++x)
        logoInk = logoInk || testutil::channelDistance (testutil::pixel (image, x, 160 + 43), testutil::pixel (image, 285, 160 + 43)) > 30;
    EXPECT_TRUE (logoInk);
}

TEST (AboutPanel, MissingLogosLeaveTheRestOfTheCard)
{
    AboutPanel panel ({}, {}, "", "x", "https://talvano.example/");
    panel.setBounds (0, 0, 920, 640);
    panel.setVisible (true);
    const auto image = testutil::snapshot (panel);
    EXPECT_EQ (image.getWidth(), 920);
    EXPECT_LE (testutil::channelDistance (testutil::pixel (image, 270, 320), Palette::cardBorder), 2);
}

TEST (AboutPanel, LinkClickOpensTheProductPageThroughTheLauncher)
{
    auto panel = makePanel();
    panel->setBounds (0, 0, 920, 640);
    panel->setVisible (true);

    std::vector<juce::String> opened;
    panel->link.launchBrowser = [&opened] (const juce::URL& url) { opened.push_back (url.toString (false)); };

    // Through Component, where the handlers are public; Button's own ones run.
    auto& linkComponent = static_cast<juce::Component&> (panel->link);
    linkComponent.mouseDown (testutil::mouseEventAt (panel->link, 100.0f, 14.0f));
    linkComponent.mouseUp (testutil::mouseEventAt (panel->link, 100.0f, 14.0f));

    ASSERT_EQ (opened.size(), 1u);
    EXPECT_EQ (opened[0], "https://talvano.example/lumtaro/");
    EXPECT_TRUE (panel->isVisible());
}
