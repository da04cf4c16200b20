/*
 * Registers one handler per game script, each of which parses the posted form, calls a GameService
 * method and turns the outcome into reply text through Replies. A local helper in addTo gives
 * every script the same wrapping, so a script body only has to return its success text. Refusals
 * and storage failures leave the body as exceptions and are answered by the WithFailureReplies
 * wrapper. The handlers keep a reference to the game service, which therefore has to outlive the
 * routes.
 */
#include "routes/GameScripts.h"

#include "common/Protocol.h"
#include "routes/FailureReplies.h"
#include "routes/FormFields.h"
#include "game/Refusal.h"
#include "routes/Replies.h"

namespace prismara
{

namespace
{

namespace Scripts = Protocol::Scripts;
namespace Fields = Protocol::Fields;

using Script = std::function<std::string (const FormFields&, const std::string& clientAddress)>;

// Braced initialisers are evaluated left to right, so when several fields are bad the first in
// this order decides which refusal the player sees. The upload id is read as optional, so a form
// without it is not refused here.
NewTri NewTriIn (const FormFields& form)
{
    return { form.required (Fields::username), form.wholeNumber (Fields::answer, NewTri::maxSubjectId, "subject id"),
             form.required (Fields::data), form.optional (Fields::uploadId) };
}

Guess GuessIn (const FormFields& form)
{
    // The values are matched to Guess by position, so their order has to follow its own. Each
    // number is read with the upper limit Guess sets and the words that name it.
    return { form.required (Fields::username),
             form.required (Fields::answer),
             form.wholeNumber (Fields::tri, Guess::maxTriId, "Tri id"),
             form.wholeNumber (Fields::timeSpent, Guess::maxTimeSpent, "time spent"),
             form.wholeNumber (Fields::hints, Guess::maxHints, "hint count"),
             form.wholeNumber (Fields::tries, Guess::maxTries, "count of tries") };
}

// Shared by the hint and give-up scripts, and bound by the same Tri id limit as a guess, so a Tri
// that can be guessed at can also be asked about.
HelpRequest HelpRequestIn (const FormFields& form)
{
    return { form.required (Fields::username), form.wholeNumber (Fields::tri, Guess::maxTriId, "Tri id") };
}

} // namespace

void GameScripts::addTo (Routes& routes, GameService& game, ErrorLog& errors)
{
    // Captures by reference because it is only called while addTo runs; what outlives the call,
    // the script and the recogniser, is moved into the route.
    const auto add = [&routes, &errors] (const char* name, Script script, Routes::Lane lane = Routes::Lane::workers,
                                         Routes::Recogniser recognised = {})
    {
        routes.add ("POST", name,
                    WithFailureReplies (
                        [script = std::move (script)] (const HttpRequest& request)
                        {
                            HttpResponse response;
                            // The form is parsed inside the wrapped handler, so a Refusal raised
                            // while reading it is answered like one raised by the game.
                            response.body = script (FormFields::parse (request.body), request.clientAddress);
                            return response;
                        },
                        errors),
                    lane, std::move (recognised));
    };
    add (Scripts::versionCheck,
         [&game] (const FormFields&, const std::string&) { return Replies::version (game.version()); });
    add (
        Scripts::createUser,
        [&game] (const FormFields& form, const std::string& address)
        {
            // Success is returned only if the call did not throw, so the bare success word means
            // the account was made.
            game.createUser (form.required (Fields::username), form.required (Fields::password), address);
            return Replies::success();
        },
        Routes::Lane::password);
    add (
        Scripts::logIn,
        [&game] (const FormFields& form, const std::string& address)
        {
            game.logIn (form.required (Fields::username), form.required (Fields::password),
                        form.required (Fields::deviceId), address);
            return Replies::success();
        },
        Routes::Lane::password,
        [&game] (const HttpRequest& request)
        {
            // The recogniser is handed to the routes outside the WithFailureReplies wrapper, so it
            // deals with a Refusal itself. Such a request simply counts as not returning; the
            // log-in script reads the same fields again and its refusal is what the player is
            // told.
            try
            {
                const auto form = FormFields::parse (request.body);
                return game.isReturning (form.required (Fields::username), form.required (Fields::deviceId),
                                         request.clientAddress);
            }
            catch (const Refusal&)
            {
                return false;
            }
        });
    add (Scripts::logOut,
         [&game] (const FormFields& form, const std::string& address)
         {
             game.logOut (form.required (Fields::username), form.required (Fields::deviceId), address);
             return Replies::success();
         });
    add (Scripts::getTriStats, [&game] (const FormFields& form, const std::string&)
         { return Replies::triStats (game.triStats (form.required (Fields::username))); });
    add (Scripts::getGuessStats, [&game] (const FormFields& form, const std::string&)
         { return Replies::guessStats (game.guessStats (form.required (Fields::username))); });
    add (Scripts::getSubject,
         [&game] (const FormFields&, const std::string&) { return Replies::subject (game.randomSubject()); });
    add (Scripts::uploadTri, [&game] (const FormFields& form, const std::string& address)
         { return Replies::uploaded (game.uploadTri (NewTriIn (form), address)); });
    // The form goes unread: the client's address is all the game gets to choose a Tri by.
    add (Scripts::getSomethingToGuess, [&game] (const FormFields&, const std::string& address)
         { return Replies::triToGuess (game.triToGuess (address)); });
    add (Scripts::takeAGuess,
         [&game] (const FormFields& form, const std::string& address)
         {
             return Replies::guessJudged (
                 game.takeAGuess (GuessIn (form), address),
                 { form.has (Fields::close, Fields::closeAsked), form.has (Fields::points, Fields::pointsAsked) });
         });
    add (Scripts::getHint, [&game] (const FormFields& form, const std::string& address)
         { return Replies::hint (game.hint (HelpRequestIn (form), address)); });
    add (Scripts::giveUp, [&game] (const FormFields& form, const std::string& address)
         { return Replies::gaveUp (game.giveUp (HelpRequestIn (form), address)); });
}

} // namespace prismara
