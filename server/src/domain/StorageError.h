#pragma once

#include <stdexcept>

namespace prismara
{

// The storage could not do its work (connection lost, disk full, ...). Its text is for
// the operator's log only and never reaches a player.
class StorageError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

} // namespace prismara
