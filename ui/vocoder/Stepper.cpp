/*
 * Implements a stepper bound to one parameter. The attachment callback rounds each parameter value
 * into `value` and repaints. A press on the minus or plus box sends value ∓ 1, clamped to the
 * parameter's range, as one gesture. resized places both boxes, and paint and mouseDown reuse
 * those rectangles.
 */
#include "Stepper.h"

#include "ui/kit/Fonts.h"
#include "ui/kit/Palette.h"

#include <cmath>

Stepper::Stepper (juce::AudioProcessorValueTreeState& state, const juce::String& parameterID, const juce::String& labelText)
    : label (labelText),
      parameter (state.getParameter (parameterID)),
      attachment (*parameter,
                  [this] (float v)
                  {
                      // Rounding lets a non-integer parameter value still display and step from
                      // the nearest whole number.
                      value = (int) std::lroundf (v);
                      repaint();
                  },
                  nullptr)
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    // Copies the current parameter value into `value` right away, so the first paint shows it
    // instead of the default 3.
    attachment.sendInitialUpdate();
}

Stepper::~Stepper() = default;

void Stepper::resized()
{
    const float w = (float) getWidth(), h = (float) getHeight();
    const float cx = w / 2.0f;
    // The two boxes are 24-unit squares on the bottom edge, 14 units either side of centre. For
    // example, 104 wide puts minus at x 14 to 38 and plus at 66 to 90.
    minusBounds = { cx - 38.0f, h - 24.0f, 24.0f, 24.0f };
    plusBounds  = { cx + 14.0f, h - 24.0f, 24.0f, 24.0f };
}

void Stepper::mouseDown (const juce::MouseEvent& e)
{
    const auto p = e.position;

    int delta;
    if (minusBounds.contains (p))
        delta = -1;
    else if (plusBounds.contains (p))
        delta = 1;
    else
        return;

    const auto& range = parameter->getNormalisableRange();
    // The range ends are truncated to int. At either end the clamp leaves target equal to value,
    // and the gesture is still sent.
    const int lo = (int) range.start, hi = (int) range.end;
    const int target = juce::jlimit (lo, hi, value + delta);

    attachment.setValueAsCompleteGesture ((float) target);
}

void Stepper::paint (juce::Graphics& g)
{
    const float w = (float) getWidth(), h = (float) getHeight();

    g.setColour (Palette::labelText);
    g.setFont (makeFont (9.5f, true, 0.2f));
    g.drawText (label, juce::Rectangle<float> (0.0f, 0.0f, w, juce::jmin (h, 14.0f)), juce::Justification::centred, true);

    for (const auto* b : { &minusBounds, &plusBounds })
    {
        g.setColour (juce::Colour (0xff0d1424u));
        g.fillRoundedRectangle (*b, 7.0f);
        g.setColour (Palette::outline);
        g.drawRoundedRectangle (b->reduced (0.5f), 7.0f, 1.0f);
    }

    g.setColour (Palette::text);
    const auto m = minusBounds.getCentre();
    g.drawLine (m.x - 4.0f, m.y, m.x + 4.0f, m.y, 1.6f);
    const auto pc = plusBounds.getCentre();
    g.drawLine (pc.x - 4.0f, pc.y, pc.x + 4.0f, pc.y, 1.6f);
    g.drawLine (pc.x, pc.y - 4.0f, pc.x, pc.y + 4.0f, 1.6f);

    g.setColour (Palette::valueText);
    g.setFont (makeValueFont (14.0f));
    g.drawText (juce::String (value),
                juce::Rectangle<float> (w / 2.0f - 14.0f, minusBounds.getCentreY() - 12.0f, 28.0f, 24.0f),
                juce::Justification::centred, true);
}
