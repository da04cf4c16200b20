/*
 * Answers edge sums from an open-addressed hash table and asks the model only on a miss. Both end
 * points pack into one order-free key, whose slot is found by linear probing. The table doubles
 * before it gets more than half full, and sums are returned by value, so growth never invalidates
 * an earlier result.
 */
#include "Fit/EdgeSumsCache.h"

#include <utility>

namespace prismara
{

EdgeSumsCache::EdgeSumsCache (const PreviewErrorModel& modelToUse) : model (modelToUse), slots ((size_t)1 << bits) {}

PreviewErrorModel::EdgeSums EdgeSumsCache::sumsAlong (juce::Point<int> a, juce::Point<int> b)
{
    const auto packed = [] (juce::Point<int> p)
    { return (std::uint32_t) (std::uint16_t)p.x << 16 | (std::uint16_t)p.y; };
    const auto first = packed (a), second = packed (b);
    const auto key = first < second ? (std::uint64_t)first << 32 | second : (std::uint64_t)second << 32 | first;

    // Key 0 marks an empty slot, so this edge is never stored.
    if (key == 0)
        return model.sumsAlong (a, b);

    auto* slot = &slotFor (key);

    if (slot->key == 0)
    {
        // Kept at most half full, so that a search ends soon after its home slot.
        if (2 * (used + 1) > slots.size())
        {
            grow();
            // Growing replaced the vector, so the old slot pointer dangles.
            slot = &slotFor (key);
        }

        slot->key = key;
        slot->sums = model.sumsAlong (a, b);
        ++used;
    }

    return slot->sums;
}

EdgeSumsCache::Slot& EdgeSumsCache::slotFor (std::uint64_t key)
{
    const auto mask = slots.size() - 1;

    for (auto index = (size_t)((key * 0x9e3779b97f4a7c15ULL) >> (64 - bits));; index = (index + 1) & mask)
        if (slots[index].key == key || slots[index].key == 0)
            return slots[index];
}

void EdgeSumsCache::grow()
{
    auto old = std::exchange (slots, std::vector<Slot> (slots.size() * 2));
    // Raised before reinserting, because slotFor() takes its home index from the top bits.
    ++bits;

    for (const auto& slot : old)
        if (slot.key != 0)
            slotFor (slot.key) = slot;
}

} // namespace prismara
