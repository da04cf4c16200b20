/*
 * Serves kept replies under a mutex that is released while build() runs, so a slow build does not
 * hold up requests for other keys. The rebuilding flag of a stale entry marks that one request has
 * taken on the work; it has to be cleared or the entry replaced or erased on every way out of
 * get().
 */
#include "http/ReplyCache.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string_view>
#include <utility>

namespace prismara
{

namespace
{

// A strong validator from the bytes themselves, so that a page built again unchanged keeps
// its tag.
std::string TagOf (const std::string& body)
{
    char tag[24];
    std::snprintf (tag, sizeof tag, "\"%016zx\"", std::hash<std::string_view>() (body));
    return tag;
}

HttpResponse Shareable (HttpResponse reply)
{
    // Copies of the reply can then share one body instead of duplicating its bytes.
    auto body = std::make_shared<const std::string> (std::move (reply.body));
    reply.body.clear();
    reply.headers.emplace_back ("ETag", TagOf (*body));
    reply.sharedBody = std::move (body);
    return reply;
}

} // namespace

// At least one entry is allowed, because with zero keep() would look for the oldest entry of an
// empty map and erase its end.
ReplyCache::ReplyCache (std::chrono::milliseconds freshFor, std::size_t maxEntries)
    : freshFor (freshFor), maxEntries (std::max<std::size_t> (1, maxEntries))
{
}

HttpResponse ReplyCache::get (const std::string& key, const std::function<HttpResponse()>& build)
{
    // Taken before the build, so the time spent building counts towards the reply's age.
    const auto now = Clock::now();
    {
        std::lock_guard<std::mutex> lock (mutex);
        const auto found = entries.find (key);
        if (found != entries.end())
        {
            auto& entry = found->second;
            if (now - entry.built < freshFor || entry.rebuilding)
                return entry.reply;
            entry.rebuilding = true;
        }
    }
    HttpResponse reply;
    try
    {
        reply = build();
    }
    catch (...)
    {
        std::lock_guard<std::mutex> lock (mutex);
        // Looked up again, since the entry may have been evicted while the lock was free. A flag
        // left set would keep the old reply in use with no further rebuild.
        if (const auto found = entries.find (key); found != entries.end())
            found->second.rebuilding = false;
        throw;
    }
    if (reply.status != 200)
    {
        std::lock_guard<std::mutex> lock (mutex);
        // The stale reply goes too, so the next request builds afresh.
        entries.erase (key);
        return reply;
    }
    reply = Shareable (std::move (reply));
    keep (key, reply, now);
    return reply;
}

void ReplyCache::keep (const std::string& key, HttpResponse reply, Clock::time_point built)
{
    std::lock_guard<std::mutex> lock (mutex);
    // Replacing a kept key evicts nothing; a new key in a full cache pushes out the entry built
    // longest ago.
    if (entries.count (key) == 0 && entries.size() >= maxEntries)
        entries.erase (std::min_element (entries.begin(), entries.end(),
                                         [] (const auto& a, const auto& b)
                                         { return a.second.built < b.second.built; }));
    entries[key] = Entry{ std::move (reply), built, false };
}

} // namespace prismara
