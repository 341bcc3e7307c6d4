#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Invisible click area laid over a product logo that the editor paints itself.
// It reacts on the press, so the about panel appears without waiting for release.
class LogoHit : public juce::Component, public juce::SettableTooltipClient
{
public:
    LogoHit();
    ~LogoHit() override;

    void mouseDown (const juce::MouseEvent& e) override;

    std::function<void()> onClick;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LogoHit)
};
