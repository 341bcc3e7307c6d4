#pragma once

// The shared UI test support plus what only the kit's own tests need.

#include "tests/common/UiTestSupport.h"
#include "ui/kit/HuxLookAndFeel.h"

namespace testutil
{
    // A processor with a parameter state to attach the kit's dials to.
    class TestProcessor : public ParameterHost
    {
    public:
        TestProcessor();
    };
}
