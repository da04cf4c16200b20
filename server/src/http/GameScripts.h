#pragma once

#include "game/GameService.h"
#include "http/Routes.h"

namespace prismara
{

// The game's scripts: each is a POST that reads a form, calls the game service and
// answers with the plain-text reply the client parses. Failures are thrown; the server
// turns them into refusals.
class GameScripts
{
public:
    static void addTo (Routes& routes, GameService& game);
};

} // namespace prismara
