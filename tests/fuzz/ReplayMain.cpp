// Runs a fuzz target over stored inputs without libFuzzer: every file named on
// the command line, and every file in each directory named, in name order.
// Each file's name goes to stderr before it runs, so a crash, a sanitizer
// report or a hang is pinned on the input that made it.
//   <target> PATH...

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerInitialize (int* argc, char*** argv);
extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, size_t size);

namespace
{
    std::vector<std::filesystem::path> inputsIn (const std::filesystem::path& path)
    {
        std::vector<std::filesystem::path> files;
        if (std::filesystem::is_directory (path))
        {
            for (const auto& entry : std::filesystem::directory_iterator (path))
                if (entry.is_regular_file())
                    files.push_back (entry.path());
            std::sort (files.begin(), files.end());
        }
        else if (std::filesystem::is_regular_file (path))
            files.push_back (path);
        return files;
    }
}

int main (int argc, char** argv)
{
    std::vector<std::filesystem::path> files;
    for (int i = 1; i < argc; ++i)
    {
        const auto found = inputsIn (argv[i]);
        if (found.empty())
        {
            std::fprintf (stderr, "fuzz replay: no inputs in %s\n", argv[i]);
            return 1;
        }
        files.insert (files.end(), found.begin(), found.end());
    }
    if (files.empty())
    {
        std::fprintf (stderr, "usage: %s FILE_OR_DIRECTORY...\n", argv[0]);
        return 2;
    }

    LLVMFuzzerInitialize (&argc, &argv);

    for (const auto& file : files)
    {
        std::fprintf (stderr, "fuzz replay: %s\n", file.c_str());
        std::fflush (stderr);

        std::ifstream in (file, std::ios::binary);
        const std::vector<char> contents ((std::istreambuf_iterator<char> (in)), std::istreambuf_iterator<char>());
        // A heap block of exactly the input's size, as libFuzzer gives one, so
        // that a read one byte past the end is caught.
        const auto size = contents.size();
        const std::unique_ptr<std::uint8_t[]> data (size > 0 ? new std::uint8_t[size] : nullptr);
        std::copy (contents.begin(), contents.end(), data.get());
        LLVMFuzzerTestOneInput (data.get(), size);
    }

    std::printf ("fuzz replay: %zu inputs ran clean\n", files.size());
    return 0;
}
