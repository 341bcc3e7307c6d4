#include "tests/fuzz/InProcessRig.h"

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
