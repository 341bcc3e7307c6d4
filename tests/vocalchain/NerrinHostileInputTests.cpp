#include "NerrinTestSupport.h"

#include "tests/common/HostileInput.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace nerrin_test;
using namespace hostile_input;

// Whatever a host sends for one block, finite or not, Nerrin sounds normally
// again once normal input returns.
namespace
{
    // A voice-like input: a 150 Hz pulse train's first harmonics and some hiss,
    // a little different on the two sides.
    float voice (int t, int channel)
    {
        double v = 0.0;
        for (int h = 1; h <= 24; ++h)
            v += 0.25 / h * std::sin (2.0 * M_PI * 150.0 * h * t / rate + channel * 0.3 * h);
        return static_cast<float> (v) + hiss (t, channel);
    }

    std::unique_ptr<NerrinProcessor> makePrepared()
    {
        auto p = std::make_unique<NerrinProcessor>();
        p->setRateAndBufferSizeDetails (rate, block);
        p->prepareToPlay (rate, block);
        return p;
    }
}

// Huge finite input used to overflow the input high-pass into NaN and silence
// the chain until the next prepare.
TEST (NerrinHostileInput, soundsAtANormalLevelOneBlockAfterAnyInput)
{
    expectNormalLevelOneBlockAfterAnyInput ({ [] { return makePrepared(); }, voice });
}

TEST (NerrinHostileInput, inputWithoutAudioActsAsSilence)
{
    expectInputWithoutAudioActsAsSilence ({ [] { return makePrepared(); }, voice });
}

// Nothing of a hostile block stays behind for good. Checked with ECHO and
// VERB off: their tails rightly repeat the block for seconds, though they
// still run and would carry a NaN into the sum.
TEST (NerrinHostileInput, forgetsAnyInputWithinOnePointTwoSeconds)
{
    const auto withoutTails = []
    {
        auto p = makePrepared();
        setParameter (*p, "echoOn", 0.0f);
        setParameter (*p, "verbOn", 0.0f);
        return p;
    };

    expectForgetsAnyInputWithinOnePointTwoSeconds ({ withoutTails, voice });
}
