#pragma once

#include <cstdint>

namespace prismara
{

// What the mesh asks of the compiler beyond standard C++, each with a plain fallback.

#if defined(__x86_64__) && defined(__GNUC__)
// Loops over all kept lines or all centres run twice as wide where the processor can.
#define PRISMARA_WIDEST_VECTORS __attribute__ ((target_clones ("avx2", "default")))
#else
#define PRISMARA_WIDEST_VECTORS
#endif

/** The index of the lowest set bit of a word that is not zero. */
inline int FirstSetBit (std::uint64_t bits)
{
#if defined(__GNUC__)
    return __builtin_ctzll (bits);
#else
    int index = 0;

    for (; (bits & 1) == 0; bits >>= 1)
        ++index;

    return index;
#endif
}

} // namespace prismara
