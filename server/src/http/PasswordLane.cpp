/*
 * Hands each job to one of two separate NetworkTurns, chosen by whether the client is recognised;
 * a refusal there is final, as the other is not tried.
 */
#include "http/PasswordLane.h"

#include <utility>

namespace prismara
{

PasswordLane::PasswordLane (Size strangers, Size recognised)
    : strangers (strangers.threads, strangers.perNetwork, strangers.total),
      recognised (recognised.threads, recognised.perNetwork, recognised.total)
{
}

bool PasswordLane::trySubmit (const std::string& network, bool recognisedClient, std::function<void()> job)
{
    return (recognisedClient ? recognised : strangers).trySubmit (network, std::move (job));
}

} // namespace prismara
