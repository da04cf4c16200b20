#pragma once

#include <exception>
#include <functional>
#include <pqxx/connection>

namespace prismara
{

// A failure of a database call as its caller sees it: PostgreSQL's own failures become a
// StorageError, and a connection that broke is first let go by dropConnection, so that the
// next call connects again; anything else is passed on as it is.
std::exception_ptr AsStorageError (std::exception_ptr failure, const std::function<void()>& dropConnection);

// Whether an idle connection can take a statement. The server sends nothing to an idle
// connection but the notice that it ended it (on a restart or an administrator's command),
// so one with bytes or an end waiting to be read is stale: it would fail the next
// statement. Looks without a round trip.
bool IdleConnectionUsable (const pqxx::connection& connection);

} // namespace prismara
