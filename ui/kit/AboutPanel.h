#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Overlay covering the whole editor: dims it and shows a fixed-size card with the
// product logo, the version, the maker's logo, a build line, a link to the product
// page and a Close button. It starts hidden; the editor shows it and gives it focus.
class AboutPanel : public juce::Component
{
public:
    // JUCE's hyperlink with the browser launch made replaceable, so tests can
    // click it without opening anything.
    class Link : public juce::HyperlinkButton
    {
    public:
        std::function<void (const juce::URL&)> launchBrowser = [] (const juce::URL& page) { page.launchInDefaultBrowser(); };

    protected:
        void clicked() override;
    };

    // extraText is put in front of the build line (the plug-in format's name) and may be empty.
    AboutPanel (juce::Image productLogo, juce::Image makerLogo, juce::String extraText,
                const juce::String& linkText, const juce::String& linkURL);
    ~AboutPanel() override;

    void mouseDown (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void resized() override;

    // "built <date>", preceded by the extra text and a separator when there is one.
    juce::String buildLine() const;

    juce::Image productLogo;
    juce::Image makerLogo;
    juce::String extraText;
    juce::Rectangle<int> card;
    Link link;
    juce::TextButton closeButton;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AboutPanel)
};
