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
        brand.setBounds (100, 100, 116, 28);
        brand.setVisible (true);
        brand.addToDesktop (0);
        ASSERT_NE (brand.getPeer(), nullptr);
    }

    void TearDown() override
    {
        if (brand.isOnDesktop())
            brand.removeFromDesktop();
    }

    void send (float x, float y, bool buttonDown)
    {
        // JUCE asks the system where the pointer really is when it decides about
        // hovering, so the real pointer goes where the event says.
        juce::Desktop::setMousePosition (brand.localPointToGlobal (juce::Point<float> (x, y)).roundToInt());

        time += 10;
        brand.getPeer()->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, { x, y },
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

    LaunchLog log;
    TalvanoBrand brand;
    juce::int64 time = juce::Time::currentTimeMillis();
};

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
