#pragma once

#include "Communication/DatabaseCommunication.h"
#include "Communication/ServerReply.h"

namespace prismara
{

/** The game server's scripts as calls: each builds its request, queues it on the owner's own
    request queue, and hands the reply, read once into its record (ServerReply), to the handler
    on the message thread. Requests of one GameServer run in order, one at a time. */
class GameServer
{
public:
    template <typename Answer> using Handler = std::function<void (const ServerReply<Answer>&)>;

    explicit GameServer (DatabaseCommunication::AtStop atStop = DatabaseCommunication::AtStop::dropQueued);

    void checkVersion (Handler<VersionNews> onReply);
    void createUser (const juce::String& username, const juce::String& password, Handler<Accepted> onReply);

    /** Logs in from this computer: its device id goes with the request (and to the debug log). */
    void logIn (const juce::String& username, const juce::String& password, Handler<Accepted> onReply);
    void logOut (const juce::String& username, Handler<Accepted> onReply);

    void getTriStats (const juce::String& username, Handler<Statistics> onReply);
    void getGuessStats (const juce::String& username, Handler<Statistics> onReply);

    void getSubject (Handler<Subject> onReply);
    /** The same `uploadId` on a retry lets the server store the Tri at most once. */
    void uploadTri (const juce::String& username, int subjectId, const juce::String& triData,
                    const juce::String& uploadId, Handler<Accepted> onReply);

    /** An answer to a Tri, with what the server is told of the player's effort on it. */
    struct Guess
    {
        juce::String username;
        juce::String answer;
        int triId = 0;
        int secondsSpent = 0;
        int hints = 0;
        int tries = 0; // earlier answers to this Tri judged incorrect
    };

    void getSomethingToGuess (Handler<TriToGuess> onReply);
    void takeAGuess (const Guess& guess, Handler<GuessVerdict> onReply);
    void getHint (const juce::String& username, int triId, Handler<Hint> onReply);
    void giveUp (const juce::String& username, int triId, Handler<GivenUp> onReply);

    /** Whether a script's accepted reply is the success word alone or begins with it. */
    enum class SuccessTest
    {
        whole,
        prefix
    };

private:
    template <typename Answer, typename Reader>
    void ask (const juce::URL& request, Handler<Answer> onReply, SuccessTest test, Reader read);

    DatabaseCommunication queue;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GameServer)
};

} // namespace prismara
