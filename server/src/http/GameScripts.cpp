/*
 * Registers the POST routes through which clients play. addScript wraps each small lambda in a
 * handler that parses the request body, hands the form and the client's address to the lambda and
 * sends the text it returns. The lambdas keep a reference to the game service, which must
 * therefore outlive the routes. A missing field throws before the service is called.
 */
#include "http/GameScripts.h"

#include "http/FormFields.h"
#include "http/Replies.h"

namespace prismara
{

namespace
{

using Script = std::function<std::string (const FormFields&, const std::string& clientAddress)>;

// The body is parsed even for scripts that ignore the form, so a malformed one is refused there
// too. A normal return gives status 200, the response's default; exceptions pass through to
// whoever runs the route.
void addScript (Routes& routes, const std::string& name, Script script, Routes::Lane lane = Routes::Lane::workers)
{
    routes.add (
        "POST", name,
        [script = std::move (script)] (const HttpRequest& request)
        {
            HttpResponse response;
            response.body = script (FormFields::parse (request.body), request.clientAddress);
            return response;
        },
        lane);
}

} // namespace

void GameScripts::addTo (Routes& routes, GameService& game)
{
    addScript (routes, "VersionCheck.php",
               [&game] (const FormFields&, const std::string&) { return Replies::version (game.version()); });
    // Runs in the password lane, as log-in does, so that waiting for a hash does not hold one of
    // the common workers.
    addScript (
        routes, "CreateUser.php",
        [&game] (const FormFields& form, const std::string& address)
        {
            game.createUser (form.required ("username"), form.required ("password"), address);
            return Replies::success();
        },
        Routes::Lane::passwordHashes);
    addScript (
        routes, "LogIn.php",
        [&game] (const FormFields& form, const std::string& address)
        {
            // Arguments are evaluated in no fixed order, so when several fields are missing, the
            // one named in the refusal may vary.
            game.logIn (form.required ("username"), form.required ("password"), form.required ("deviceid"), address);
            return Replies::success();
        },
        Routes::Lane::passwordHashes);
    // Reads no password, so the default lane will do.
    addScript (routes, "LogOut.php",
               [&game] (const FormFields& form, const std::string& address)
               {
                   game.logOut (form.required ("username"), form.required ("deviceid"), address);
                   return Replies::success();
               });
    addScript (routes, "GetTriStats.php",
               [&game] (const FormFields& form, const std::string&)
               { return Replies::triStats (game.triStats (form.required ("username"))); });
    addScript (routes, "GetGuessStats.php",
               [&game] (const FormFields& form, const std::string&)
               { return Replies::guessStats (game.guessStats (form.required ("username"))); });
    addScript (routes, "GetSubject.php",
               [&game] (const FormFields&, const std::string&) { return Replies::subject (game.randomSubject()); });
    addScript (routes, "UploadTri.php",
               [&game] (const FormFields& form, const std::string& address)
               {
                   return Replies::uploaded (game.uploadTri (form.required ("username"), form.required ("answer"),
                                                             form.required ("data"), address));
               });
    addScript (routes, "GetSomethingToGuess.php",
               [&game] (const FormFields&, const std::string& address)
               { return Replies::triToGuess (game.triToGuess (address)); });
    // The numbers a client reports, such as tries, are passed on as the text received; nothing is
    // converted here.
    addScript (routes, "TakeAGuess.php",
               [&game] (const FormFields& form, const std::string& address)
               {
                   const bool correct = game.takeAGuess (form.required ("username"), form.required ("answer"),
                                                         form.required ("tri"), form.required ("timespent"),
                                                         form.required ("hints"), form.required ("tries"), address);
                   // A wrong guess is an ordinary result with status 200, not a thrown failure.
                   return Replies::guessJudged (correct);
               });
}

} // namespace prismara
