#include "tests/common/TestRunStatus.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

// gtest entry point for every test executable that uses JUCE: the message
// manager must exist before processors, parameters or components are made.
int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    juce::ScopedJuceInitialiser_GUI juce;
    return test_support::runStatus (RUN_ALL_TESTS());
}
