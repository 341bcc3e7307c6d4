#pragma once

// Hot loops are built twice, for baseline x86-64 and for AVX2, and the loader picks
// one by the CPU it runs on (through ELF indirect functions); other compilers and
// targets get the single baseline build.
#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__) && defined(__ELF__)
    #define TALVANO_HOT_CLONES __attribute__((target_clones("avx2", "default")))
#else
    #define TALVANO_HOT_CLONES
#endif
