#include "KitTestSupport.h"

#include "tests/common/DisplaySupport.h"

#include <gtest/gtest.h>


using testutil::Operation;

namespace
{
    // Paints the component through a recording context and returns the logo draw.
    std::vector<Operation> recordLogoDraws (juce::Component& component)
    {
        juce::Image target (juce::Image::ARGB, component.getWidth(), component.getHeight(), true);
        testutil::RecordingContext context (target);
        juce::Graphics g (context);
        component.paintEntireComponent (g, false);
        return context.ofKind (Operation::Kind::drawImage);
    }

    struct LaunchLog
    {
        std::vector<juce::String> opened;

        std::function<void (const juce::URL&)> launcher()
        {
            return [this] (const juce::URL& url) { opened.push_back (url.toString (false)); };
        }
    };

}

//==============================================================================
TEST (LogoHit, PressCallsOnClickOnce)
{
    LogoHit hit;
    hit.setBounds (24, 18, 224, 30);
    EXPECT_EQ (hit.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::PointingHandCursor));

    int clicks = 0;
    hit.onClick = [&clicks] { ++clicks; };
    hit.mouseDown (testutil::mouseEventAt (hit, 10.0f, 10.0f));
    EXPECT_EQ (clicks, 1);

    // Acting on the press: a release adds nothing.
    hit.mouseUp (testutil::mouseEventAt (hit, 10.0f, 10.0f));
    EXPECT_EQ (clicks, 1);
}

TEST (LogoHit, WithoutOnClickIgnoresPresses)
{
    LogoHit hit;
    hit.setBounds (0, 0, 200, 30);
    EXPECT_FALSE (hit.onClick);
    hit.mouseDown (testutil::mouseEventAt (hit, 5.0f, 5.0f));
    SUCCEED();
}

TEST (LogoHit, PaintsNothing)
{
    LogoHit hit;
    hit.setBounds (0, 0, 50, 20);
    EXPECT_TRUE (testutil::sameImage (testutil::snapshot (hit), juce::Image (juce::Image::ARGB, 50, 20, true)));
}

//==============================================================================
TEST (TalvanoBrand, IsSetUpAsALinkToThePluginsPage)
{
    TalvanoBrand brand;
    EXPECT_TRUE (brand.logo.isValid());
    EXPECT_EQ (brand.logo.getWidth(), 720);
    EXPECT_EQ (brand.logo.getHeight(), 110);
    EXPECT_TRUE (brand.showDivider);
    EXPECT_EQ (brand.getTooltip(), "talvano.example/plugins");
    EXPECT_EQ (brand.getTitle(), "Talvano website");
    EXPECT_EQ (brand.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::PointingHandCursor));

    // Decoded once through the image cache and shared.
    TalvanoBrand another;
    EXPECT_EQ (brand.logo.getPixelData(), another.logo.getPixelData());
}

TEST (TalvanoBrand, DividerIsAOnePixelLineAtTheLeftEdge)
{
    TalvanoBrand brand;
    brand.setBounds (262, 19, 116, 28);
    const auto image = testutil::snapshot (brand);

    for (int y = 0; y < 28; ++y)
    {
        SCOPED_TRACE (y);
        const auto colour = testutil::pixel (image, 0, y);
        if (y >= 2 && y < 26)
            EXPECT_EQ (colour, juce::Colour (0x40ffffffu));
        else
            EXPECT_EQ (colour.getAlpha(), 0);

        // Nothing between the divider and the logo area.
        EXPECT_EQ (testutil::pixel (image, 8, y).getAlpha(), 0);
    }
}

TEST (TalvanoBrand, LogoIsFittedRightOfTheDividerAndSnapped)
{
    TalvanoBrand brand;
    brand.setBounds (262, 19, 116, 28);

    const auto draws = recordLogoDraws (brand);
    ASSERT_EQ (draws.size(), 1u);
    // (16, 6.36, 100, 15.28), snapped in the parent's pixel grid.
    EXPECT_EQ (draws[0].image.getWidth(), 100);
    EXPECT_EQ (draws[0].image.getHeight(), 15);
    EXPECT_NEAR (draws[0].transform.getTranslationX(), 16.0f, 1.0e-4f);
    EXPECT_NEAR (draws[0].transform.getTranslationY(), 6.0f, 1.0e-4f);
    EXPECT_FLOAT_EQ (draws[0].opacity, 0.65f);
}

TEST (TalvanoBrand, WithoutDividerTheLogoUsesTheWholeBounds)
{
    TalvanoBrand brand;
    brand.showDivider = false;
    brand.setBounds (0, 0, 116, 28);

    const auto draws = recordLogoDraws (brand);
    ASSERT_EQ (draws.size(), 1u);
    EXPECT_EQ (draws[0].image.getWidth(), 116);
    // No divider: above the fitted logo the left column stays empty.
    EXPECT_EQ (testutil::pixel (testutil::snapshot (brand), 0, 3).getAlpha(), 0);
}

TEST (TalvanoBrand, NarrowerThanTheDividerGapDrawsOnlyTheDivider)
{
    TalvanoBrand brand;
    brand.setBounds (0, 0, 12, 28);
    EXPECT_TRUE (recordLogoDraws (brand).empty());
}

TEST (TalvanoBrand, PlainClickOpensThePageOnceOnRelease)
{
    LaunchLog log;
    TalvanoBrand brand;
    brand.launchBrowser = log.launcher();
    brand.setBounds (0, 0, 116, 28);

    brand.mouseDown (testutil::mouseEventAt (brand, 50.0f, 14.0f));
    EXPECT_TRUE (log.opened.empty());

    brand.mouseUp (testutil::mouseEventAt (brand, 50.0f, 14.0f));
    ASSERT_EQ (log.opened.size(), 1u);
    EXPECT_EQ (log.opened[0], "https://talvano.example/plugins/");
}

TEST (TalvanoBrand, DragOrReleaseOutsideOpensNothing)
{
    struct Case { float x, y; bool dragged; };
    const Case cases[] = {
        { 50.0f, 14.0f, true },
        { 116.0f, 14.0f, false },
        { 50.0f, 28.0f, false },
        { -1.0f, 14.0f, false },
        { 50.0f, -1.0f, false },
    };

    for (const auto& c : cases)
    {
        LaunchLog log;
        TalvanoBrand brand;
        brand.launchBrowser = log.launcher();
        brand.setBounds (0, 0, 116, 28);
        brand.mouseUp (testutil::mouseEventAt (brand, c.x, c.y, c.dragged));
        EXPECT_TRUE (log.opened.empty()) << c.x << ", " << c.y;
    }
}

//==============================================================================
// Real mouse input through a window's peer: JUCE itself decides about hover and
// drags, from event positions and time stamps given here (no waiting involved).
class BrandOnScreen : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (! test_support::haveDisplay())
            GTEST_SKIP() << "no display";

        brand.launchBrowser = log.launcher();
        brand.setBounds (20, 10, 116, 28);
        header.addAndMakeVisible (brand);
        header.setBounds (100, 100, 156, 48);
        header.setVisible (true);
        header.addToDesktop (0);
        ASSERT_NE (header.getPeer(), nullptr);

        // JUCE still remembers the pointer where an earlier test left it, maybe
        // over this new window; every test starts with it away from the brand.
        send (500.0f, 14.0f, false);
    }

    void TearDown() override
    {
        if (header.isOnDesktop())
            header.removeFromDesktop();
    }

    // (x, y) in the brand's own coordinates.
    void send (float x, float y, bool buttonDown)
    {
        // JUCE asks the system where the pointer really is when it decides about
        // hovering, so the real pointer goes where the event says.
        juce::Desktop::setMousePosition (brand.localPointToGlobal (juce::Point<float> (x, y)).roundToInt());

        time += 10;
        header.getPeer()->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse,
                                            header.getLocalPoint (&brand, juce::Point<float> (x, y)),
                                            buttonDown ? juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier)
                                                       : juce::ModifierKeys(),
                                            juce::MouseInputSource::defaultPressure,
                                            juce::MouseInputSource::defaultOrientation, time);
    }

    float logoOpacity()
    {
        const auto draws = recordLogoDraws (brand);
        return draws.empty() ? -1.0f : draws[0].opacity;
    }

    // What the window shows of the brand once its pending repaints have gone out.
    juce::Image onScreen()
    {
        const auto window = testutil::windowPixels (header);
        return window.isValid() ? window.getClippedImage (brand.getBounds()).createCopy() : juce::Image();
    }

    // A dark, opaque header for the brand to sit on, as in the editors.
    struct Header : juce::Component
    {
        Header() { setOpaque (true); }
        void paint (juce::Graphics& g) override { g.fillAll (Palette::backgroundTop); }
    };

    struct CountingBrand : TalvanoBrand
    {
        void paint (juce::Graphics& g) override
        {
            ++paints;
            TalvanoBrand::paint (g);
        }

        int paints = 0;
    };

    LaunchLog log;
    Header header;
    CountingBrand brand;
    juce::int64 time = juce::Time::currentTimeMillis();
};

// The hover repaint has to reach the screen, not just change what the next paint
// would draw: the window's pixels over the logo brighten while the pointer is on
// the brand and return when it leaves.
TEST_F (BrandOnScreen, HoverRepaintReachesTheScreen)
{
    const auto idle = onScreen();
    ASSERT_TRUE (idle.isValid());
    ASSERT_EQ (idle.getWidth(), 116);
    const int idlePaints = brand.paints;

    // The logo sits in (16, 6, 100, 15); the divider at x = 0 must not change.
    const juce::Rectangle<int> logoArea (16, 6, 100, 15);
    // The logo's light over the dark header.
    const auto ink = [&logoArea] (const juce::Image& image)
    {
        double sum = 0.0;
        for (int y = logoArea.getY(); y < logoArea.getBottom(); ++y)
            for (int x = logoArea.getX(); x < logoArea.getRight(); ++x)
                sum += image.getPixelAt (x, y).getBrightness() - Palette::backgroundTop.getBrightness();
        return sum;
    };

    send (50.0f, 14.0f, false);
    const auto hovered = onScreen();

    EXPECT_GT (brand.paints, idlePaints) << "entering must repaint";
    EXPECT_NEAR (ink (hovered) / ink (idle), 0.95 / 0.65, 0.1) << "the hovered logo is drawn at 0.95 instead of 0.65";
    EXPECT_EQ (hovered.getPixelAt (0, 14), idle.getPixelAt (0, 14));

    const int hoveredPaints = brand.paints;
    send (500.0f, 14.0f, false);
    const auto left = onScreen();
    EXPECT_GT (brand.paints, hoveredPaints) << "leaving must repaint";
    EXPECT_TRUE (testutil::sameImage (left, idle));
}

TEST_F (BrandOnScreen, HoverRaisesTheLogoOpacity)
{
    EXPECT_FLOAT_EQ (logoOpacity(), 0.65f);

    send (50.0f, 14.0f, false);
    EXPECT_TRUE (brand.isMouseOver (false));
    EXPECT_FLOAT_EQ (logoOpacity(), 0.95f);

    send (500.0f, 14.0f, false);
    EXPECT_FALSE (brand.isMouseOver (false));
    EXPECT_FLOAT_EQ (logoOpacity(), 0.65f);
}

TEST_F (BrandOnScreen, DragPastTheThresholdOpensNothing)
{
    send (40.0f, 14.0f, false);
    send (40.0f, 14.0f, true);
    send (60.0f, 16.0f, true);   // well past JUCE's few-pixel drag threshold
    send (60.0f, 16.0f, false);
    EXPECT_TRUE (log.opened.empty());
}

TEST_F (BrandOnScreen, ClickOpensThePageOnce)
{
    send (40.0f, 14.0f, false);
    send (40.0f, 14.0f, true);
    EXPECT_TRUE (log.opened.empty());
    send (40.0f, 14.0f, false);
    ASSERT_EQ (log.opened.size(), 1u);
    EXPECT_EQ (log.opened[0], "https://talvano.example/plugins/");
}
