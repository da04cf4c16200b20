#pragma once

#include "Communication/RequestFailure.h"

#include <variant>

namespace prismara
{

/** A reply the server did not accept: its status and its sentence, shown as it stands. */
struct Refusal
{
    int statusCode = 0;
    juce::String sentence;
};

/** What a request to a game server script came to, read once: the accepted reply's record, the
    server's refusal, or the failure that left no reply. */
template <typename Answer> class ServerReply
{
public:
    ServerReply (Answer answer) : outcome (std::move (answer)) {}
    ServerReply (Refusal refusal) : outcome (std::move (refusal)) {}
    ServerReply (RequestFailure failure) : outcome (std::move (failure)) {}

    /** The accepted reply's record, or nullptr. */
    const Answer* answer() const { return std::get_if<Answer> (&outcome); }
    const Refusal* refusal() const { return std::get_if<Refusal> (&outcome); }
    const RequestFailure* failure() const { return std::get_if<RequestFailure> (&outcome); }

    /** What the player is told of a reply that was not accepted: the server's sentence, or
        what went wrong on the way. Empty for an accepted one. */
    juce::String whyNot() const
    {
        if (const auto* refused = refusal())
            return refused->sentence;

        if (const auto* failed = failure())
            return failed->text();

        return {};
    }

private:
    std::variant<Answer, Refusal, RequestFailure> outcome;
};

/** The records of the accepted replies, one per kind of reply. */

/** An accepted request whose reply carries nothing more. */
struct Accepted
{
};

/** The current client version, with the message and link for older clients. */
struct VersionNews
{
    juce::String version, message, link;
};

/** A statistics text, shown as it stands. */
struct Statistics
{
    juce::String text;
};

/** A subject to make a Tri of. */
struct Subject
{
    int id = 0;
    juce::String word;
};

/** Another player's Tri to guess. */
struct TriToGuess
{
    int id = 0;
    juce::String maker;
    juce::String data;
};

/** The judgement of an answer: right, or wrong and perhaps close, and what it earned. */
struct GuessVerdict
{
    bool correct = false;
    bool close = false;
    /** What the answer earned the player; 0 from a server that does not say. */
    int points = 0;
};

/** The hints given for a Tri so far, this one included, and what this one shows. */
struct Hint
{
    int count = 0;
    juce::String text;
};

/** The subject of a Tri given up. */
struct GivenUp
{
    juce::String subject;
};

} // namespace prismara
