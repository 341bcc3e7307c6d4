#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The maker's logo mark for an editor header, with a thin divider separating it
// from the product logo on its left. It brightens under the mouse; a click opens
// the maker's plug-ins page in the browser.
class TalvanoBrand : public juce::Component, public juce::SettableTooltipClient
{
public:
    TalvanoBrand();
    ~TalvanoBrand() override;

    void mouseUp (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;

    juce::Image logo;
    bool showDivider = true;

    // How the page is opened; replaceable so tests can watch clicks without a browser.
    std::function<void (const juce::URL&)> launchBrowser = [] (const juce::URL& page) { page.launchInDefaultBrowser(); };

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TalvanoBrand)
};
