#pragma once

#include "game/GameService.h"
#include "http/Routes.h"
#include "metrics/ServerMetrics.h"

namespace prismara
{

// The page a Prometheus server scrapes, GET "metrics". It belongs on routes of its own,
// served on an address players do not reach, never beside the game's scripts.
class MetricsPage
{
public:
    static void addTo (Routes& routes, ServerMetrics& metrics, GameService& game);
};

} // namespace prismara
