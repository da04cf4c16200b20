#pragma once

#include <stdexcept>
#include <string>

namespace prismara
{

// Why a request was turned down; decides the HTTP status sent with the refusal text.
enum class RefusalKind
{
    badInput,
    wrongCredentials,
    noSession,
    notFound,
    conflict,
    tooMany,
    unavailable
};

// A request the game rules turn down. The text is shown to the player as it stands,
// so it must be a short sentence the player understands.
class Refusal : public std::runtime_error
{
public:
    Refusal (RefusalKind kind, const std::string& text);

    RefusalKind kind() const { return kind_; }

private:
    RefusalKind kind_;
};

// The storage could not do its work (connection lost, disk full, ...). Its text is for
// the operator's log only and never reaches a player.
class StorageError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

} // namespace prismara
