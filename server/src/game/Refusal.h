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

} // namespace prismara
