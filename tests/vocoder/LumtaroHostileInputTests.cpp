#include "LumtaroTestSupport.h"

#include "tests/common/HostileInput.h"

#include <gtest/gtest.h>

using namespace lumtaro_test;
using namespace hostile_input;

// Whatever a host sends for one block, finite or not, the vocoder sounds
// normally again once normal input returns.
namespace
{
    // A voice-like modulator: a 150 Hz pulse train's first harmonics and some hiss.
    float voice (int t, int channel)
    {
        float v = 0.0f;
        for (int h = 1; h <= 24; ++h)
            v += sine (t, 150.0 * h, rate, 0.25f / static_cast<float> (h));
        return v + hiss (t, channel);
    }

    // A chord held from the first block.
    juce::MidiBuffer chordInFirstBlock (int blockIndex)
    {
        juce::MidiBuffer midi;
        if (blockIndex == 0)
            for (int note : { 45, 52, 57, 60, 64 })
                midi.addEvent (juce::MidiMessage::noteOn (1, note, static_cast<juce::uint8> (100)), 0);
        return midi;
    }

    Rig rigFor (LumtaroProcessor::Variant variant)
    {
        return { [variant] { return makePrepared (variant, rate, block); }, voice, chordInFirstBlock };
    }
}

// Huge finite input used to overflow the bank's filters and silence it until
// the next prepare.
TEST (LumtaroHostileInput, soundsAtANormalLevelOneBlockAfterAnyInput)
{
    for (const auto variant : { LumtaroProcessor::Variant::instrument, LumtaroProcessor::Variant::effect })
    {
        expectNormalLevelOneBlockAfterAnyInput (rigFor (variant));
        if (::testing::Test::HasFatalFailure())
            return;
    }
}

TEST (LumtaroHostileInput, inputWithoutAudioActsAsSilence)
{
    expectInputWithoutAudioActsAsSilence (rigFor (LumtaroProcessor::Variant::instrument));
}

TEST (LumtaroHostileInput, forgetsAnyInputWithinOnePointTwoSeconds)
{
    expectForgetsAnyInputWithinOnePointTwoSeconds (rigFor (LumtaroProcessor::Variant::instrument));
}
