#pragma once

#include "http/ErrorLog.h"
#include "http/Routes.h"

namespace prismara
{

// The handler with the failures a player is told of answered here: a refusal of the game
// with its own text and status, a storage failure with a short sentence and 503 while its
// details go to the operator's log. Any other failure goes on to the server, which logs it
// and answers 500.
Routes::Handler WithFailureReplies (Routes::Handler handler, ErrorLog& errors);

} // namespace prismara
