// Faults made on purpose, one a run, to show that the sanitizer tree catches
// each and that test.sh's summary names the function of ours that made it.
// Built and run only in that tree, by check-planted-faults.sh.
#include <array>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{
// One past the end of the first array is the first element of the second,
// inside the same object: AddressSanitizer alone sees nothing there.
struct BandState
{
    std::array<float, 8> levels {};
    std::array<float, 8> weights {};
};

[[gnu::noinline]] float readPastArrayMember (const BandState& state, std::size_t index)
{
    return state.levels[index];
}

// Past the size but inside the capacity: memory the vector owns.
[[gnu::noinline]] float readPastVectorSize (const std::vector<float>& samples, std::size_t index)
{
    return samples[index];
}

// The overflow itself happens in memcpy; the summary must still reach us.
[[gnu::noinline]] void copyPastHeapBuffer (float* destination, const float* source, std::size_t count)
{
    std::memcpy (destination, source, count * sizeof (float));
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf (stderr, "usage: %s array-member|vector-capacity|heap-copy\n", argv[0]);
        return 2;
    }

    const std::string fault = argv[1];
    // One more than the last valid index, computed at run time so that the
    // compiler cannot see the fault and remove or reject it.
    const auto onePast = static_cast<std::size_t> (argc) + 6;
    float value = 0.0f;

    if (fault == "array-member")
    {
        auto state = std::make_unique<BandState>();
        value = readPastArrayMember (*state, onePast);
    }
    else if (fault == "vector-capacity")
    {
        std::vector<float> samples;
        samples.reserve (16);
        samples.resize (8);
        value = readPastVectorSize (samples, onePast);
    }
    else if (fault == "heap-copy")
    {
        const std::vector<float> source (16);
        const auto destination = std::make_unique<float[]> (8);
        copyPastHeapBuffer (destination.get(), source.data(), onePast + 1);
        value = destination[0];
    }
    else
    {
        std::fprintf (stderr, "unknown fault %s\n", fault.c_str());
        return 2;
    }

    // Reaching here means the fault went unseen.
    std::printf ("%s ran to the end (%g)\n", fault.c_str(), static_cast<double> (value));
    return 0;
}
