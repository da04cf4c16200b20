/*
 * Turns each game script into one asynchronous call and each reply text into a typed record. Every
 * public call builds a script request and passes it to ask with a handler, a success test and a
 * reader. When the response comes, ReadReply sorts it into a failure, an accepted record or a
 * refusal, and the handler gets that result. Readers run only on replies that passed the test, so
 * they may rely on the success word being in front. The request queue is the only state the calls
 * share.
 */
#include "Communication/GameServer.h"

#include "Communication/DeviceId.h"
#include "Communication/ServerProtocol.h"

namespace prismara
{

namespace
{
// Kept as a juce::String because replies are compared with it and ReadStatistics cuts at its
// length.
const juce::String successWord{ Protocol::successWord };

/** A reply's fields after the success word, split at every separator, empty fields kept and
    nothing trimmed; a field past the end reads as empty text. Field 0 is the success word. */
juce::StringArray Fields (const juce::String& reply, const char* separator)
{
    juce::StringArray fields;
    // The empty set of quote characters makes quotation marks ordinary text; otherwise separators
    // between a pair of them would not split the reply.
    fields.addTokens (reply, separator, {});
    return fields;
}

/** Reads a response into its record: accepted when it passes the script's test of the success
    word; any other reply is the server's refusal, and an error status without a
    word is a failure, since there is nothing to show of it. */
template <typename Answer, typename Reader>
ServerReply<Answer> ReadReply (const ServerResponse& response, GameServer::SuccessTest test, const Reader& read)
{
    // Checked first, because a failed exchange has no reply text to judge.
    if (response.failure.has_value())
        return *response.failure;

    const auto& text = response.text;

    // The word alone decides, not the status code. Under the whole test one extra character after
    // the word turns the reply into a refusal; under the prefix test that text is left for the
    // reader.
    if (test == GameServer::SuccessTest::whole ? text == successWord : text.startsWith (successWord))
        return read (text);

    // An empty reply with status 500 ends here as a failure, while an empty reply with status 200
    // goes on to become a refusal with no text.
    if (text.isEmpty() && response.statusCode >= 400)
        return RequestFailure::ofStatus (response.statusCode);

    return Refusal{ response.statusCode, text };
}

Accepted ReadAccepted (const juce::String&)
{
    // Acceptance is the whole news. Where the prefix test is used, as in uploadTri, text after the
    // word is dropped here.
    return {};
}

juce::String Number (int value)
{
    return juce::String (value);
}

juce::String Id (int id)
{
    // Ids are held as int but sent unsigned: 7 goes out as "7" and -1 as "4294967295". Number, by
    // contrast, keeps the minus sign.
    return juce::String ((juce::uint32)id);
}
} // namespace

GameServer::GameServer (DatabaseCommunication::AtStop atStop) : queue (atStop) {}

template <typename Answer, typename Reader>
void GameServer::ask (const juce::URL& request, Handler<Answer> onReply, SuccessTest test, Reader read)
{
    // The test and reader are captured by value, since the reply arrives after this call has
    // returned. Nothing of the GameServer itself is captured. The handler is called without a
    // check, so it must not be empty.
    queue.request (request, [onReply = std::move (onReply), test, read] (const ServerResponse& response)
                   { onReply (ReadReply<Answer> (response, test, read)); });
}

void GameServer::checkVersion (Handler<VersionNews> onReply)
{
    ask (ScriptRequest (Protocol::Scripts::versionCheck), std::move (onReply), SuccessTest::prefix,
         [] (const juce::String& reply)
         {
             namespace Layout = Protocol::VersionReply;
             const auto fields = Fields (reply, Layout::separator);
             // A short reply is still accepted; the fields it lacks reach the handler as empty
             // text.
             return VersionNews{ fields[Layout::version], fields[Layout::message], fields[Layout::link] };
         });
}

void GameServer::createUser (const juce::String& username, const juce::String& password, Handler<Accepted> onReply)
{
    // The whole test fits a script that answers with the bare word: a longer text is handed to the
    // player's side as a refusal.
    ask (ScriptRequest (Protocol::Scripts::createUser,
                        { { Protocol::Fields::username, username }, { Protocol::Fields::password, password } }),
         std::move (onReply), SuccessTest::whole, ReadAccepted);
}

void GameServer::logIn (const juce::String& username, const juce::String& password, Handler<Accepted> onReply)
{
    // Worked out on the calling thread before the request is queued, not on the worker.
    const auto deviceId = DeviceId();
    juce::Logger::outputDebugString (deviceId);
    ask (ScriptRequest (Protocol::Scripts::logIn, { { Protocol::Fields::username, username },
                                                    { Protocol::Fields::password, password },
                                                    { Protocol::Fields::deviceId, deviceId } }),
         std::move (onReply), SuccessTest::whole, ReadAccepted);
}

void GameServer::logOut (const juce::String& username, Handler<Accepted> onReply)
{
    // Computed again rather than remembered from logIn; the two ids match as long as the facts
    // that DeviceId hashes have not changed.
    const auto deviceId = DeviceId();
    juce::Logger::outputDebugString (deviceId);
    ask (ScriptRequest (Protocol::Scripts::logOut,
                        { { Protocol::Fields::username, username }, { Protocol::Fields::deviceId, deviceId } }),
         std::move (onReply), SuccessTest::whole, ReadAccepted);
}

namespace
{
/** A statistics reply: everything after the success word, shown as it stands. */
Statistics ReadStatistics (const juce::String& reply)
{
    // Cuts by length instead of splitting, so separators inside the statistics stay in the text. A
    // reply of just the success word gives empty statistics.
    return { reply.substring (successWord.length()) };
}
} // namespace

void GameServer::getTriStats (const juce::String& username, Handler<Statistics> onReply)
{
    ask (ScriptRequest (Protocol::Scripts::getTriStats, { { Protocol::Fields::username, username } }),
         std::move (onReply), SuccessTest::prefix, ReadStatistics);
}

void GameServer::getGuessStats (const juce::String& username, Handler<Statistics> onReply)
{
    // Takes the same path and reader as getTriStats; the script asked is the only difference.
    ask (ScriptRequest (Protocol::Scripts::getGuessStats, { { Protocol::Fields::username, username } }),
         std::move (onReply), SuccessTest::prefix, ReadStatistics);
}

void GameServer::getSubject (Handler<Subject> onReply)
{
    ask (ScriptRequest (Protocol::Scripts::getSubject), std::move (onReply), SuccessTest::prefix,
         [] (const juce::String& reply)
         {
             namespace Layout = Protocol::SubjectReply;
             const auto fields = Fields (reply, Layout::separator);
             // A missing or non-numeric id reads as 0 and is still delivered as an accepted
             // subject, so a handler that needs a real id has to check for it.
             return Subject{ fields[Layout::id].getIntValue(), fields[Layout::word] };
         });
}

void GameServer::uploadTri (const juce::String& username, int subjectId, const juce::String& triData,
                            const juce::String& uploadId, Handler<Accepted> onReply)
{
    // The upload id is passed on unchanged: the caller makes it, and must reuse it when sending
    // the same Tri again.
    ask (ScriptRequest (Protocol::Scripts::uploadTri, { { Protocol::Fields::username, username },
                                                        { Protocol::Fields::answer, Id (subjectId) },
                                                        { Protocol::Fields::data, triData },
                                                        { Protocol::Fields::uploadId, uploadId } }),
         std::move (onReply), SuccessTest::prefix, ReadAccepted);
}

void GameServer::getSomethingToGuess (Handler<TriToGuess> onReply)
{
    ask (ScriptRequest (Protocol::Scripts::getSomethingToGuess), std::move (onReply), SuccessTest::prefix,
         [] (const juce::String& reply)
         {
             namespace Layout = Protocol::TriReply;
             const auto fields = Fields (reply, Layout::separator);
             // The Tri's data is taken from a single field, so it must not contain a separator
             // character; anything after one would land in a further field and be left out.
             return TriToGuess{ fields[Layout::id].getIntValue(), fields[Layout::maker], fields[Layout::data] };
         });
}

void GameServer::takeAGuess (const Guess& guess, Handler<GuessVerdict> onReply)
{
    // The last two fields carry fixed values, so every guess asks for closeness and points along
    // with the verdict.
    ask (ScriptRequest (Protocol::Scripts::takeAGuess, { { Protocol::Fields::username, guess.username },
                                                         { Protocol::Fields::answer, guess.answer },
                                                         { Protocol::Fields::tri, Id (guess.triId) },
                                                         { Protocol::Fields::timeSpent, Number (guess.secondsSpent) },
                                                         { Protocol::Fields::hints, Number (guess.hints) },
                                                         { Protocol::Fields::tries, Number (guess.tries) },
                                                         { Protocol::Fields::close, Protocol::Fields::closeAsked },
                                                         { Protocol::Fields::points, Protocol::Fields::pointsAsked } }),
         std::move (onReply), SuccessTest::prefix,
         [] (const juce::String& reply)
         {
             namespace Layout = Protocol::GuessReply;
             const auto fields = Fields (reply, Layout::separator);
             // Any non-zero number counts as a correct verdict; "0", a word or a missing field
             // counts as incorrect. Closeness needs an exact match with the protocol's text, and
             // points that are left out read as 0.
             return GuessVerdict{ fields[Layout::verdict].getIntValue() != 0,
                                  fields[Layout::closeness] == Layout::close, fields[Layout::points].getIntValue() };
         });
}

void GameServer::getHint (const juce::String& username, int triId, Handler<Hint> onReply)
{
    ask (ScriptRequest (Protocol::Scripts::getHint,
                        { { Protocol::Fields::username, username }, { Protocol::Fields::tri, Id (triId) } }),
         std::move (onReply), SuccessTest::prefix,
         [] (const juce::String& reply)
         {
             namespace Layout = Protocol::HintReply;
             const auto fields = Fields (reply, Layout::separator);
             // A count that is missing or not a number becomes 0, and the reply still counts as
             // accepted.
             return Hint{ fields[Layout::count].getIntValue(), fields[Layout::text] };
         });
}

void GameServer::giveUp (const juce::String& username, int triId, Handler<GivenUp> onReply)
{
    ask (ScriptRequest (Protocol::Scripts::giveUp,
                        { { Protocol::Fields::username, username }, { Protocol::Fields::tri, Id (triId) } }),
         std::move (onReply), SuccessTest::prefix,
         [] (const juce::String& reply)
         {
             namespace Layout = Protocol::GiveUpReply;
             // One field is needed, so the split array lives just for this expression. A reply
             // without a subject gives an empty text, not a refusal.
             return GivenUp{ Fields (reply, Layout::separator)[Layout::subject] };
         });
}

} // namespace prismara
