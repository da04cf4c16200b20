/*
 * Counts quotas and failures through SQL functions of the database. A take is queued in the
 * batcher, which hands the collected works to takeTogether; that sends them as one statement on
 * the book's own connection and writes each refusal back through the pointer its take left. The
 * failure methods skip the batcher and query the storage directly.
 */
#include "storage/PostgresLimitBook.h"

#include "storage/PostgresArrays.h"
#include "storage/PostgresFailures.h"
#include "storage/PostgresStorageInternals.h"

namespace prismara
{

namespace
{

// The statement of a batch of takes, prepared on the limit book's own connection only.
constexpr const char* takeEach = "limit_take_each";

} // namespace

PostgresLimitBook::PostgresLimitBook (PostgresStorage& storage, Connector connect)
    : storage (storage), connect (std::move (connect)),
      batcher ([this] (const auto& works) { return takeTogether (works); })
{
}

PostgresLimitBook::~PostgresLimitBook() = default;

std::optional<std::size_t> PostgresLimitBook::take (const std::vector<Quota>& quotas, std::int64_t now)
{
    std::optional<std::size_t> refused;
    // The batch holds pointers to this call's arguments and local result, so run must not return
    // before the batch is answered. Without quotas there is nothing to count and no batch is
    // joined.
    if (! quotas.empty())
        batcher.run ([&] (PostgresTakeBatch& batch) { batch.takes.push_back ({ &quotas, now, &refused }); });
    return refused;
}

// One statement for every take of the batch; should it fail, every take fails with it.
std::vector<std::exception_ptr> PostgresLimitBook::takeTogether (const std::vector<const Work*>& works)
{
    PostgresTakeBatch batch;
    for (const auto* work : works)
        (*work) (batch);
    QuotaArrays quotas;
    // Request numbers start at 1, as positions do in QuotaArrays.
    for (std::size_t request = 0; request < batch.takes.size(); ++request)
        quotas.add (static_cast<int> (request + 1), *batch.takes[request].quotas, batch.takes[request].now);
    try
    {
        if (! connection || ! IdleConnectionUsable (*connection))
        {
            auto fresh = connect();
            fresh->prepare (takeEach,
                            "SELECT request, refused FROM limit_take_each(" + QuotaArrays::placeholders (1) + ")");
            // Stored only once prepared, so a failed prepare cannot leave a connection lacking the
            // statement.
            connection = std::move (fresh);
        }
        pqxx::nontransaction statement (*connection);
        const auto refusals =
            statement.exec_prepared (takeEach, pqxx::prepare::make_dynamic_params (quotas.parameters()));
        // Only refused takes have a row; the others keep their empty result. A row (3, 2) sets
        // takes[2] to quota index 1.
        for (const auto& row : refusals)
            *batch.takes.at (row[0].as<std::size_t>() - 1).refused = row[1].as<std::size_t>() - 1;
        return {};
    }
    catch (...)
    {
        return std::vector<std::exception_ptr> (
            works.size(), AsStorageError (std::current_exception(), [this] { connection.reset(); }));
    }
}

bool PostgresLimitBook::countFailure (const std::vector<FailureCount>& keys, const Backoff& backoff, std::int64_t now)
{
    // The two arrays are parallel: a key and its free failures share a position.
    std::vector<std::string> names;
    std::vector<int> freeFailures;
    for (const auto& key : keys)
    {
        names.push_back (key.key);
        freeFailures.push_back (key.freeFailures);
    }
    return storage
        .query ("limit_count_failure", ArrayLiteral (names), ArrayLiteral (freeFailures),
                backoff.firstDelayMilliseconds, backoff.longestDelayMilliseconds, backoff.memoryMilliseconds, now)[0][0]
        .as<bool>();
}

void PostgresLimitBook::takeBackFailure (const std::string& key)
{
    storage.query ("limit_take_back", key);
}

void PostgresLimitBook::forgetFailures (const std::string& key)
{
    storage.query ("limit_forget", key);
}

} // namespace prismara
