#pragma once

#include "engine/vocalchain/NerrinProcessor.h"
#include "ui/vocalchain/NerrinEditor.h"

#include <memory>

namespace nerrin_editor_test
{
    // An editor shown in a desktop window of its own (needs a display).
    inline std::unique_ptr<NerrinEditor> openOnDesktop (NerrinProcessor& processor)
    {
        auto editor = std::make_unique<NerrinEditor> (processor);
        editor->setVisible (true);
        editor->addToDesktop (0);
        return editor;
    }
}
