#pragma once

#include <cstdint>
#include <optional>
#include <shared_mutex>
#include <unordered_map>

namespace prismara
{

// Remembers which subject each Tri shows. A Tri keeps its subject for ever, so answers to
// a Tri seen before are judged without asking the storage again. Holds a bounded number
// of Tris and starts afresh when full.
class TriSubjects
{
public:
    explicit TriSubjects (std::size_t capacity = 1 << 18) : capacity (capacity) {}

    std::optional<std::int64_t> find (std::int64_t triId) const;
    void remember (std::int64_t triId, std::int64_t subjectId);

private:
    const std::size_t capacity;
    mutable std::shared_mutex mutex;
    std::unordered_map<std::int64_t, std::int64_t> subjects;
};

} // namespace prismara
