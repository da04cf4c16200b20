#include "routes/MetricsPage.h"

#include "metrics/ExpositionWriter.h"
#include "domain/StorageError.h"

namespace prismara
{

void MetricsPage::addTo (Routes& routes, ServerMetrics& metrics, GameService& game)
{
    routes.add ("GET", "metrics",
                [&metrics, &game] (const HttpRequest&)
                {
                    std::optional<std::int64_t> liveSessions;
                    try
                    {
                        liveSessions = game.liveSessions();
                    }
                    catch (const StorageError&)
                    {
                        // Left unknown: while the database is away, the other metrics still
                        // tell the operator what goes on.
                    }
                    HttpResponse response;
                    response.contentType = ExpositionWriter::contentType;
                    response.body = metrics.exposition (liveSessions);
                    return response;
                });
}

} // namespace prismara
