/*
 * Registers the server's metrics once, at construction, and turns reported events into updates of
 * them. The members other than the registry are references into families that it owns, so it must
 * be declared before them and outlive their use. Events update counters and histograms as they
 * happen, whereas the session gauge is set only when exposition() is called.
 */
#include "metrics/ServerMetrics.h"

#include <limits>

namespace prismara
{

namespace
{

// These strings become label values that monitoring queries may match on, so changing one starts a
// new series. A value outside the listed cases is counted as other.
const char* CauseName (LoginRefusal cause)
{
    switch (cause)
    {
    case LoginRefusal::badInput:
        return "bad_input";
    case LoginRefusal::throttled:
        return "throttled";
    case LoginRefusal::unknownName:
        return "unknown_name";
    case LoginRefusal::wrongPassword:
        return "bad_password";
    case LoginRefusal::banned:
        return "banned";
    }
    return "other";
}

// Must be kept in step with CauseName: a cause missing here would appear in the exposition only
// after its first refusal.
constexpr LoginRefusal allCauses[] = { LoginRefusal::badInput, LoginRefusal::throttled, LoginRefusal::unknownName,
                                       LoginRefusal::wrongPassword, LoginRefusal::banned };

} // namespace

// A family without labels has a single metric, under the empty list of values. withLabels ({})
// makes it here, so later updates need no lookup and it shows from the first scrape.
ServerMetrics::ServerMetrics()
    : requests (registry.addCounters ("prismara_requests_total", "Requests answered, by route and HTTP status.",
                                      { "route", "status" })),
      // From a quick read (0.5 ms) to a slow password check or a stalled disk (10 s).
      durations (registry.addHistograms (
          "prismara_request_duration_seconds", "Seconds from a request's arrival to its reply, by route.", { "route" },
          { 0.0005, 0.001, 0.0025, 0.005, 0.01, 0.025, 0.05, 0.1, 0.25, 0.5, 1, 2.5, 5, 10 })),
      batchSizes (registry
                      .addHistograms ("prismara_commit_batch_writes",
                                      "Writes committed together in one group commit (one transaction).", {},
                                      { 1, 2, 4, 8, 16, 32, 64, 128, 256, 512, 1024 })
                      .withLabels ({})),
      loginRefusals (registry.addCounters ("prismara_login_refusals_total", "Log-ins refused, by cause.", { "cause" })),
      sessions (registry
                    .addGauges ("prismara_live_sessions",
                                "Sessions that are still valid, of all players, counted when scraped.")
                    .withLabels ({}))
{
    // Every cause shows from the start, also while it is still 0.
    for (const auto cause : allCauses)
        loginRefusals.withLabels ({ CauseName (cause) });
}

void ServerMetrics::requestAnswered (const std::string& route, int status, double seconds)
{
    // An empty route with status 404 counts under route (none) and status 404, and its time under
    // route (none) alone.
    const std::string label = route.empty() ? unmatchedRoute : route;
    requests.withLabels ({ label, std::to_string (status) }).increment();
    durations.withLabels ({ label }).observe (seconds);
}

void ServerMetrics::committed (std::size_t writes)
{
    batchSizes.observe (static_cast<double> (writes));
}

void ServerMetrics::loginRefused (LoginRefusal cause)
{
    loginRefusals.withLabels ({ CauseName (cause) }).increment();
}

std::string ServerMetrics::exposition (std::optional<std::int64_t> liveSessions)
{
    // Set before the registry renders, so that the text carries this call's count. Without a
    // count, NaN replaces the previous value rather than leaving it to look current.
    sessions.set (liveSessions ? static_cast<double> (*liveSessions) : std::numeric_limits<double>::quiet_NaN());
    return registry.exposition();
}

} // namespace prismara
