#pragma once

#include "game/GameService.h"
#include "http/ErrorLog.h"
#include "http/Routes.h"

namespace prismara
{

// The game's scripts: each is a POST whose form is read into the game's request, handed to
// the game service and answered with the plain-text reply the client parses. Refusals and
// storage failures are answered as the player should see them (WithFailureReplies).
class GameScripts
{
public:
    static void addTo (Routes& routes, GameService& game, ErrorLog& errors);
};

} // namespace prismara
