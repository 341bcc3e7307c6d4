/*
 * Runs the shared accepted-state checks against fresh Nerrin processors. They cover non-finite
 * saved values, state content that is not ours, re-saving, typed text and switch steps. Checks
 * that read or write a state block name it by the NERRIN tag.
 */
#include "engine/vocalchain/NerrinProcessor.h"
#include "tests/common/AcceptedStateChecks.h"

#include <gtest/gtest.h>

namespace
{
    // A factory rather than one instance, so each check can build as many fresh processors as it
    // needs.
    std::unique_ptr<juce::AudioProcessor> makeNerrin() { return std::make_unique<NerrinProcessor>(); }
}

TEST (NerrinAcceptedState, SavedValuesThatAreNotFiniteLoadAsTheDefaultForEveryKind)
{
    // A choice, a float with a skewed range and a switch.
    accepted_state::expectNonFiniteSavedValuesLoadAsDefaults (makeNerrin, { "delayDiv", "decay", "verbOn" });
}

TEST (NerrinAcceptedState, OnlyWhatAStateOfOursHoldsIsKept)
{
    accepted_state::expectOnlyWhatWeKnowIsKept (makeNerrin, "NERRIN");
}

TEST (NerrinAcceptedState, OnlyOurPartOfABlockIsTakenRuleByRule)
{
    accepted_state::expectOnlyOurPartIsTaken (makeNerrin, "NERRIN", { "uiWidth" });
}

TEST (NerrinAcceptedState, EveryAcceptedBlockIsSavedSmallAndSavesAgainUnchanged)
{
    accepted_state::expectEveryAcceptedBlockSavesAgainUnchanged (makeNerrin, "NERRIN");
}

TEST (NerrinAcceptedState, TypedTextGivesEveryParameterAFiniteValueInRange)
{
    accepted_state::expectTypedTextStaysFiniteAndInRange (makeNerrin);
}

TEST (NerrinAcceptedState, SwitchesStandOnTheStepsTheStateGivesAndTheHostHearsOfEachMove)
{
    accepted_state::expectSwitchesStandOnTheirStepsAfterALoad (makeNerrin, "NERRIN");
}
