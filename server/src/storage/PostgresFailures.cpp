/*
 * Turns libpqxx exceptions into StorageError and tells by a poll that does not wait whether an
 * idle connection is still quiet.
 */
#include "storage/PostgresFailures.h"

#include "domain/StorageError.h"

#include <poll.h>
#include <pqxx/pqxx>
#include <string>

namespace prismara
{

std::exception_ptr AsStorageError (std::exception_ptr failure, const std::function<void()>& dropConnection)
{
    // broken_connection derives from pqxx::failure, so its handler has to come first for the
    // connection to be dropped.
    try
    {
        std::rethrow_exception (failure);
    }
    catch (const pqxx::broken_connection& error)
    {
        dropConnection();
        return std::make_exception_ptr (StorageError (std::string ("postgres: connection lost: ") + error.what()));
    }
    catch (const pqxx::failure& error)
    {
        return std::make_exception_ptr (StorageError (std::string ("postgres: ") + error.what()));
    }
    catch (...)
    {
        return std::current_exception();
    }
}

bool IdleConnectionUsable (const pqxx::connection& connection)
{
    if (! connection.is_open())
        return false;
    pollfd socket{ connection.sock(), POLLIN, 0 };
    // Waiting bytes, a hangup and a failed poll all give a non-zero result, hence false.
    return poll (&socket, 1, 0) == 0;
}

} // namespace prismara
