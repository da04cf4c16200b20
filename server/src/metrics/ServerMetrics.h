#pragma once

#include "domain/LoginRefusal.h"
#include "metrics/MetricsRegistry.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace prismara
{

// What the server tells its operator's monitoring: requests by route and status and how
// long they took, how many writes each group commit held, refused log-ins by cause and the
// live sessions. Each layer reports through a hook of its own (the HTTP server's request
// observer, the storage's commit observer, the game's log-in refusal listener), so none of
// them knows this class.
class ServerMetrics
{
public:
    // Route label of requests that no route took.
    static constexpr const char* unmatchedRoute = "(none)";

    ServerMetrics();

    void requestAnswered (const std::string& route, int status, double seconds);
    void committed (std::size_t writes);
    void loginRefused (LoginRefusal cause);

    // The exposition of everything, with the live sessions as counted for this scrape
    // (NaN when they could not be counted).
    std::string exposition (std::optional<std::int64_t> liveSessions);

private:
    MetricsRegistry registry;
    MetricFamily<Counter>& requests;
    MetricFamily<Histogram>& durations;
    Histogram& batchSizes;
    MetricFamily<Counter>& loginRefusals;
    Gauge& sessions;
};

} // namespace prismara
