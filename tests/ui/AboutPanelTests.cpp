#include "KitTestSupport.h"

#include "ui/kit/BuildDate.h"

#include <LumtaroImages.h>
#include <NerrinImages.h>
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

namespace
{
    // Sets the module build date for one test; none is set outside it.
    struct ScopedBuildDate
    {
        explicit ScopedBuildDate (const char* date) { BuildDate::set (date); }
        ~ScopedBuildDate() { BuildDate::set (nullptr); }
    };

    // "Mmm dd yyyy" as a date on the local calendar, the day right-aligned in two characters.
    juce::String compilerDateForm (juce::Time t)
    {
        const char* months[] = { "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec" };
        return juce::String (months[t.getMonth()]) + " " + juce::String (t.getDayOfMonth()).paddedLeft (' ', 2)
             + " " + juce::String (t.getYear());
    }
}

TEST (AboutPanel, BuildLineShowsTheDateTheModuleProvides)
{
    struct Case { const char* date; const char* extra; juce::String line; };
    const Case cases[] = {
        { "Dec  5 2026", "",     "built Dec  5 2026" },
        { "Dec  5 2026", "VST3", "VST3  " + middleDot + "  built Dec  5 2026" },
        { "Jan 31 2027", "Standalone", "Standalone  " + middleDot + "  built Jan 31 2027" },
        // No module has set its date: no day at all, never one that is not the
        // module's own (the host tests rely on that to see a module that forgot).
        { nullptr,       "VST3", "VST3  " + middleDot + "  built " },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.line);
        const ScopedBuildDate date (c.date);
        EXPECT_EQ (makePanel (c.extra)->buildLine(), c.line);
    }
}

TEST (AboutPanel, ThisBuildProvidesTheDayItWasLinked)
{
    // The generated date source is part of every build of the target, so the
    // date is the day the executable was linked, whenever the kit was compiled.
    const juce::String date (talvanoModuleBuildDate());
    const auto linked = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getLastModificationTime();

    // A reproducible build fixes the date instead.
    if (juce::SystemStats::getEnvironmentVariable ("SOURCE_DATE_EPOCH", "").isEmpty())
    {
        EXPECT_EQ (date, compilerDateForm (linked));
    }

    const ScopedBuildDate scoped (talvanoModuleBuildDate());
    EXPECT_EQ (makePanel ("")->buildLine(), "built " + date);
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

//==============================================================================
// The card's rows as the panel asks for them: which image goes where at which
// opacity, and which text in which font and colour, read from recorded calls.
namespace
{
    using testutil::Operation;

    // The glyph runs that drawing `text` into `area` with `font` produces.
    std::vector<Operation> glyphsOfText (const juce::String& text, const juce::Font& font, juce::Rectangle<int> area)
    {
        return testutil::ofKind (testutil::record (area.getRight() + 1, area.getBottom() + 1, [&] (juce::Graphics& g)
        {
            g.setFont (font);
            g.drawText (text, area, juce::Justification::centred, true);
        }), Operation::Kind::glyphs);
    }

    // The recorded text runs in the given colour, joined.
    std::vector<Operation> glyphsInColour (const std::vector<Operation>& operations, juce::Colour colour)
    {
        std::vector<Operation> result;
        for (const auto& op : testutil::ofKind (operations, Operation::Kind::glyphs))
            if (! op.fill.isGradient() && op.fill.colour == colour)
                result.push_back (op);
        return result;
    }

    void expectSameText (const std::vector<Operation>& drawn, const std::vector<Operation>& expected, const char* what)
    {
        SCOPED_TRACE (what);
        ASSERT_EQ (drawn.size(), expected.size());
        for (size_t i = 0; i < drawn.size(); ++i)
        {
            EXPECT_EQ (drawn[i].glyphs, expected[i].glyphs);
            ASSERT_EQ (drawn[i].positions.size(), expected[i].positions.size());
            for (size_t j = 0; j < drawn[i].positions.size(); ++j)
            {
                EXPECT_NEAR (drawn[i].positions[j].x, expected[i].positions[j].x, 1.0e-3f);
                EXPECT_NEAR (drawn[i].positions[j].y, expected[i].positions[j].y, 1.0e-3f);
            }
            EXPECT_FLOAT_EQ (drawn[i].font.getHeight(), expected[i].font.getHeight());
            EXPECT_EQ (drawn[i].font.isBold(), expected[i].font.isBold());
        }
    }
}

TEST (AboutPanel, RowsShowLogosVersionBuildLineAndLinkInTheirBoxes)
{
    const ScopedBuildDate date ("Dec  5 2026");
    auto panel = makePanel ("VST3");
    panel->setBounds (0, 0, 920, 640);
    panel->setVisible (true);

    // The panel without its children, then the link on its own.
    const auto own = testutil::record (920, 640, [&panel] (juce::Graphics& g) { panel->paint (g); });

    // Images land snapped to whole pixels at the size they cover: the 1200 x 125
    // product logo fitted into (325, 184, 270, 38), the 400 x 258 maker logo into
    // (415, 277, 90, 58).
    const auto images = testutil::ofKind (own, Operation::Kind::drawImage);
    ASSERT_EQ (images.size(), 2u);
    EXPECT_EQ (images[0].area, juce::Rectangle<float> (325.0f, 189.0f, 270.0f, 28.0f)) << "product logo";
    EXPECT_FLOAT_EQ (images[0].opacity, 1.0f);
    EXPECT_EQ (images[1].area, juce::Rectangle<float> (415.0f, 277.0f, 90.0f, 58.0f)) << "maker logo";
    EXPECT_FLOAT_EQ (images[1].opacity, 0.85f);

    // Which image is which: the maker logo is the stacked one, taller than wide.
    EXPECT_GT (images[0].image.getWidth(), images[0].image.getHeight() * 5);
    EXPECT_LT (images[1].image.getWidth(), images[1].image.getHeight() * 2);

    expectSameText (glyphsInColour (own, Palette::text),
                    glyphsOfText ("Version 1.0.0", makeFont (22.0f, true, 0.0f), { 294, 240, 332, 30 }), "version");
    expectSameText (glyphsInColour (own, Palette::labelText),
                    glyphsOfText ("VST3  " + middleDot + "  built Dec  5 2026", makeFont (12.0f, false, 0.0f), { 294, 342, 332, 22 }),
                    "build line");

    // The link paints itself, in its own coordinates: a HyperlinkButton writes its
    // text one unit in from each side and centred vertically, so with the kit's
    // font and centred justification the text must sit where drawText puts it in
    // the link bounds (cx + 24, cy + 226, 332, 28) less one unit at each end.
    auto linkText = glyphsInColour (testutil::record (panel->link), Palette::accent);
    ASSERT_EQ (panel->link.getBounds(), juce::Rectangle<int> (294, 386, 332, 28));
    for (auto& run : linkText)
        for (auto& p : run.positions)
            p += panel->link.getPosition().toFloat();

    expectSameText (linkText, glyphsOfText ("talvano.example/lumtaro", makeFont (15.0f, false, 0.0f), { 295, 386, 330, 28 }),
                    "link");
    ASSERT_EQ (linkText.size(), 1u);
    EXPECT_FLOAT_EQ (linkText[0].font.getExtraKerningFactor(), 0.0f);
    EXPECT_EQ (linkText[0].font.getTypefaceName(), makeFont (15.0f, false, 0.0f).getTypefaceName());
}

//==============================================================================
// The product logos are centred by the about card and aligned left by the
// editors' headers, so their ink has to span the image with equal margins,
// and end inside it: ink cut by an edge shows as a flat end wherever it is drawn.
namespace
{
    struct ProductLogo
    {
        const char* name;
        const char* data;
        int size;
    };

    const ProductLogo productLogos[] = {
        { "lumtaro", LumtaroImages::lumtaro_logo_png, LumtaroImages::lumtaro_logo_pngSize },
        { "nerrin",  NerrinImages::nerrin_logo_png,   NerrinImages::nerrin_logo_pngSize },
    };

    void PrintTo (const ProductLogo& logo, std::ostream* os) { *os << logo.name; }

    // Bounds of the pixels of `area` where `isInk` holds (empty when there are none).
    juce::Rectangle<int> inkBounds (const juce::Image& image, juce::Rectangle<int> area, const std::function<bool (juce::Colour)>& isInk)
    {
        juce::Rectangle<int> ink;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (isInk (image.getPixelAt (x, y)))
                    ink = ink.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : ink.getUnion ({ x, y, 1, 1 });
        return ink;
    }
}

class ProductLogoInk : public ::testing::TestWithParam<ProductLogo> {};

TEST_P (ProductLogoInk, SpansTheImageWithEqualMargins)
{
    const auto image = juce::ImageCache::getFromMemory (GetParam().data, GetParam().size);
    const auto ink = inkBounds (image, image.getBounds(), [] (juce::Colour c) { return c.getAlpha() > 64; });
    ASSERT_FALSE (ink.isEmpty());

    const int left = ink.getX(), right = image.getWidth() - ink.getRight();
    EXPECT_NEAR (left, right, 3) << "ink spans columns " << ink.getX() << " to " << ink.getRight();
    EXPECT_LT (juce::jmax (left, right), image.getHeight() / 3) << "small margins";

    const int top = ink.getY(), bottom = image.getHeight() - ink.getBottom();
    EXPECT_NEAR (top, bottom, 3) << "ink spans rows " << ink.getY() << " to " << ink.getBottom();
}

// A border of a sixteenth of the image's height stays clear on every side:
// nothing there is more than faintly visible, the halo's tail included.
TEST_P (ProductLogoInk, EndsInsideAClearBorderOnEverySide)
{
    const auto image = juce::ImageCache::getFromMemory (GetParam().data, GetParam().size);
    const int border = image.getHeight() / 16;
    const auto inner = image.getBounds().reduced (border);

    for (const auto& [edge, band] : { std::pair { "top",    image.getBounds().withBottom (inner.getY()) },
                                      std::pair { "bottom", image.getBounds().withTop (inner.getBottom()) },
                                      std::pair { "left",   image.getBounds().withRight (inner.getX()) },
                                      std::pair { "right",  image.getBounds().withLeft (inner.getRight()) } })
    {
        const auto ink = inkBounds (image, band, [] (juce::Colour c) { return c.getAlpha() > 8; });
        EXPECT_TRUE (ink.isEmpty()) << "ink at " << ink.toString() << " in the " << edge << " border of "
                                    << border << " px";
    }
}

TEST_P (ProductLogoInk, SitsCentredInTheAboutCard)
{
    AboutPanel panel (juce::ImageCache::getFromMemory (GetParam().data, GetParam().size), {}, "", "x", "https://talvano.example/");
    panel.setBounds (0, 0, 920, 640);
    panel.setVisible (true);
    const auto image = testutil::snapshot (panel);

    // The logo row (cy + 20, 46 high) inside the card's border, against the
    // card's own gradient at the row's left end.
    const auto ink = inkBounds (image, { 272, 180, 376, 46 }, [&image] (juce::Colour c)
    {
        return testutil::channelDistance (c, testutil::pixel (image, 290, 203)) > 48;
    });
    ASSERT_FALSE (ink.isEmpty());
    EXPECT_NEAR ((float) (ink.getX() + ink.getRight()) / 2.0f, 460.0f, 1.5f)
        << "ink spans " << ink.getX() << " to " << ink.getRight() << " in the card (270 to 650)";
}

INSTANTIATE_TEST_SUITE_P (AboutPanel, ProductLogoInk, ::testing::ValuesIn (productLogos),
                          [] (const auto& testInfo) { return std::string (testInfo.param.name); });
