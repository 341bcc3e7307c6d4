#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <limits>

namespace test_support
{
    // Every parameter of a processor, handed NaN, +inf and -inf the way a host
    // hands over a value (set, then listeners told): the raw value the engine
    // reads stays finite, on the default before the parameter ever had a
    // finite value and on the last finite value after, and the parameter
    // itself reads that value back.
    inline void expectNonFiniteValuesKeepTheLastFinite (juce::AudioProcessorValueTreeState& parameters)
    {
        const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();

        for (auto* base : parameters.processor.getParameters())
        {
            auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (base);
            ASSERT_NE (parameter, nullptr);
            const auto& raw = *parameters.getRawParameterValue (parameter->paramID);
            SCOPED_TRACE (parameter->paramID.toStdString());

            const float defaultValue = parameter->convertFrom0to1 (parameter->getDefaultValue());
            parameter->setValueNotifyingHost (nan);
            EXPECT_EQ (raw.load(), defaultValue) << "NaN before any finite value";
            EXPECT_NEAR (parameter->getValue(), parameter->getDefaultValue(), 1.0e-6f);

            // Inside the range, on the far half from the default, away from both ends.
            parameter->setValueNotifyingHost (parameter->getDefaultValue() < 0.5f ? 0.7f : 0.3f);
            const float set = raw.load(), setNormalised = parameter->getValue();
            ASSERT_NE (set, defaultValue);

            for (const float bad : { nan, inf, -inf, nan })
            {
                parameter->setValueNotifyingHost (bad);
                EXPECT_EQ (raw.load(), set) << "after " << bad;
                EXPECT_EQ (parameter->getValue(), setNormalised) << "after " << bad;
            }
        }
    }
}
