/*
 * Shows a pointing-hand cursor and calls onClick, when set, on mouse press.
 */
#include "ui/kit/LogoHit.h"

LogoHit::LogoHit()
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

LogoHit::~LogoHit() = default;

void LogoHit::mouseDown (const juce::MouseEvent&)
{
    if (onClick)
        onClick();
}
