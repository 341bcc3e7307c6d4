#include "tests/fuzz/InProcessRig.h"
#include "tests/fuzz/LargeBlocks.h"

// The vocoder processor's setStateInformation, in-process, with a note held
// so that the carrier sounds while the voice comes in on the side-chain.
namespace
{
    using Rig = fuzz::InProcessRig<LumtaroProcessor>;
}

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    fuzz::openSession<Rig> (true);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, size_t size)
{
    fuzz::openSession<Rig> (true).run (data, size);
    return 0;
}

extern "C" size_t LLVMFuzzerCustomMutator (std::uint8_t* data, size_t size, size_t maxSize, unsigned seed)
{
    return fuzz::mutate (data, size, maxSize, seed, { &fuzz::openSession<Rig> (true).savedShape() });
}
