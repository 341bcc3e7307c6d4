/*
 * Runs the shared accepted-state checks on a Lumtaro processor. Each test hands a check a factory,
 * so the check can build as many fresh processors as it needs. Most tests also give it
 * "PARAMETERS", the tag the checks look for in a saved state.
 */
#include "engine/vocoder/LumtaroProcessor.h"
#include "tests/common/AcceptedStateChecks.h"

#include <gtest/gtest.h>

namespace
{
    // Each call returns a new, default-constructed processor, so no check sees state that another
    // check left behind.
    std::unique_ptr<juce::AudioProcessor> makeLumtaro() { return std::make_unique<LumtaroProcessor>(); }
}

TEST (LumtaroAcceptedState, SavedValuesThatAreNotFiniteLoadAsTheDefaultForEveryKind)
{
    // A choice, a whole number, a float and a switch.
    accepted_state::expectNonFiniteSavedValuesLoadAsDefaults (makeLumtaro, { "bands", "voices", "level", "unison" });
}

TEST (LumtaroAcceptedState, OnlyWhatAStateOfOursHoldsIsKept)
{
    accepted_state::expectOnlyWhatWeKnowIsKept (makeLumtaro, "PARAMETERS");
}

TEST (LumtaroAcceptedState, OnlyOurPartOfABlockIsTakenRuleByRule)
{
    // Besides the tag, this check takes three extra names that it looks for in a saved block.
    accepted_state::expectOnlyOurPartIsTaken (makeLumtaro, "PARAMETERS", { "stateVersion", "uiWidth", "uiKeys" });
}

TEST (LumtaroAcceptedState, EveryAcceptedBlockIsSavedSmallAndSavesAgainUnchanged)
{
    accepted_state::expectEveryAcceptedBlockSavesAgainUnchanged (makeLumtaro, "PARAMETERS");
}

TEST (LumtaroAcceptedState, TypedTextGivesEveryParameterAFiniteValueInRange)
{
    accepted_state::expectTypedTextStaysFiniteAndInRange (makeLumtaro);
}

TEST (LumtaroAcceptedState, SwitchesStandOnTheStepsTheStateGivesAndTheHostHearsOfEachMove)
{
    accepted_state::expectSwitchesStandOnTheirStepsAfterALoad (makeLumtaro, "PARAMETERS");
}
