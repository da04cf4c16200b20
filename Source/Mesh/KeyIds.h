#pragma once

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace prismara
{

/** Maps 64-bit keys to dense ids 0, 1, 2, ...; emptied in constant time. An open-addressing
    table whose slots count as empty unless written since the last reset. Defined here in full
    so that the triangle search's many lookups are inlined. */
class KeyIds
{
public:
    KeyIds() = default;

    /** Forgets every key and makes room for the expected number of keys. */
    void reset (size_t expectedKeys)
    {
        size_t capacity = 16;
        while (capacity < 2 * expectedKeys + 2)
            capacity <<= 1;

        if (capacity > keys.size())
        {
            keys.assign (capacity, 0);
            ids.assign (capacity, 0);
            generations.assign (capacity, 0);
            generation = 0;
        }

        mask = keys.size() - 1;
        count = 0;

        if (++generation == 0)
        {
            std::fill (generations.begin(), generations.end(), 0u);
            generation = 1;
        }
    }

    /** The key's id, or -1 when it has none. */
    int find (std::uint64_t key) const
    {
        for (size_t i = firstSlot (key);; i = (i + 1) & mask)
        {
            if (generations[i] != generation)
                return -1;
            if (keys[i] == key)
                return ids[i];
        }
    }

    /** The key's id; a key without one is given the next id first. */
    int findOrAdd (std::uint64_t key)
    {
        for (size_t i = firstSlot (key);; i = (i + 1) & mask)
        {
            if (generations[i] != generation)
            {
                generations[i] = generation;
                keys[i] = key;
                ids[i] = count;
                return count++;
            }

            if (keys[i] == key)
                return ids[i];
        }
    }

    /** How many keys have an id. */
    int size() const noexcept { return count; }

private:
    // 2^64 divided by the golden ratio: the product's top bits spread nearby keys over the table.
    static constexpr std::uint64_t hashMultiplier = 0x9E3779B97F4A7C15ull;

    // The product's top 24 bits pick the first slot, enough for every table the mesh needs.
    size_t firstSlot (std::uint64_t key) const noexcept { return (size_t)((key * hashMultiplier) >> 40) & mask; }

    std::vector<std::uint64_t> keys;
    std::vector<std::uint32_t> generations;
    std::vector<int> ids;
    std::uint32_t generation = 0;
    int count = 0;
    size_t mask = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KeyIds)
};

} // namespace prismara
