/*
 * Fuzzes Nerrin's state loading in-process: each libFuzzer entry point goes through
 * openSession<Rig> with false, where the vocoder target passes true.
 */
#include "tests/fuzz/InProcessRig.h"
#include "tests/fuzz/LargeBlocks.h"

// Nerrin's setStateInformation, in-process, with a voice through the chain.
namespace
{
    using Rig = fuzz::InProcessRig<NerrinProcessor>;
}

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    fuzz::openSession<Rig> (false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, size_t size)
{
    fuzz::openSession<Rig> (false).run (data, size);
    return 0;
}

extern "C" size_t LLVMFuzzerCustomMutator (std::uint8_t* data, size_t size, size_t maxSize, unsigned seed)
{
    // The custom mutator gives fuzz::mutate one shape, the session's savedShape.
    return fuzz::mutate (data, size, maxSize, seed, { &fuzz::openSession<Rig> (false).savedShape() });
}
