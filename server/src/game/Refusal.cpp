/*
 * Carries the player's text as what(), with the kind beside it.
 */
#include "game/Refusal.h"

namespace prismara
{

Refusal::Refusal (RefusalKind kind, const std::string& text) : std::runtime_error (text), kind_ (kind) {}

} // namespace prismara
