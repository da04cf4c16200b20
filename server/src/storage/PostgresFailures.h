#pragma once

#include <exception>
#include <functional>

namespace prismara
{

// A failure of a database call as its caller sees it: PostgreSQL's own failures become a
// StorageError, and a connection that broke is first let go by dropConnection, so that the
// next call connects again; anything else is passed on as it is.
std::exception_ptr AsStorageError (std::exception_ptr failure, const std::function<void()>& dropConnection);

} // namespace prismara
