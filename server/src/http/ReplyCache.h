#pragma once

#include "http/HttpExchange.h"

#include <chrono>
#include <cstddef>
#include <functional>
#include <mutex>
#include <string>
#include <unordered_map>

namespace prismara
{

// Replies that cost much to build (a page of drawn Tris) and are the same for everyone,
// built once and shared by every connection that sends them, each with an ETag so that a
// client holding it gets a 304. A reply is built again once it is older than freshFor, by
// one request while the others go on sending the one before; at most maxEntries are kept.
class ReplyCache
{
public:
    using Clock = std::chrono::steady_clock;

    ReplyCache (std::chrono::milliseconds freshFor, std::size_t maxEntries);
    ReplyCache (const ReplyCache&) = delete;
    ReplyCache& operator= (const ReplyCache&) = delete;

    // The reply kept under the key, built by build() when it is missing or stale. A reply
    // other than a 200 is passed on and not kept.
    HttpResponse get (const std::string& key, const std::function<HttpResponse()>& build);

private:
    struct Entry
    {
        HttpResponse reply;
        Clock::time_point built;
        bool rebuilding = false;
    };

    void keep (const std::string& key, HttpResponse reply, Clock::time_point built);

    const std::chrono::milliseconds freshFor;
    const std::size_t maxEntries;
    std::mutex mutex;
    std::unordered_map<std::string, Entry> entries;
};

} // namespace prismara
