#pragma once

#include <functional>

namespace prismara
{

// Why a log-in was turned down, as the operator counts it.
enum class LoginRefusal
{
    // A field too long, or a device id that is not one.
    badInput,
    throttled,
    unknownName,
    wrongPassword,
    banned
};

// Told of every refused log-in, on the thread that refused it.
using LoginRefusalListener = std::function<void (LoginRefusal)>;

} // namespace prismara
