/*
 * Caches the subject of each Tri behind a reader-writer lock, so lookups can run side by side
 * while remember waits for sole access.
 */
#include "game/TriSubjects.h"

#include <mutex>

namespace prismara
{

std::optional<std::int64_t> TriSubjects::find (std::int64_t triId) const
{
    std::shared_lock<std::shared_mutex> lock (mutex);
    const auto found = subjects.find (triId);
    if (found == subjects.end())
        return std::nullopt;
    return found->second;
}

void TriSubjects::remember (std::int64_t triId, std::int64_t subjectId)
{
    std::unique_lock<std::shared_mutex> lock (mutex);
    // A full map is emptied even if triId is already in it.
    if (subjects.size() >= capacity)
        subjects.clear();
    subjects[triId] = subjectId;
}

} // namespace prismara
