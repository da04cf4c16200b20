#include "game/Play.h"

#include "game/Points.h"
#include "game/TriDifficulty.h"
#include "storage/PlayStore.h"

namespace prismara
{

AttemptRecording Play::answer (const Attempt& attempt, const PlayContext& context)
{
    if (! attempt.correct)
        if (const auto together =
                store.recordWrongAnswerTogether (attempt, context.address, context.notBefore, context.quotas))
            return *together;
    AttemptRecording recording;
    store.inTransaction (
        [&] (PlayTransaction& steps)
        {
            // A group commit that failed runs its writes again one by one: the first run counts for nothing.
            recording = {};
            if (! steps.hasSession (attempt.guesser, context.address, context.notBefore))
                return;
            const auto tri = steps.triPlay (attempt.triId, attempt.guesser, context.helpPlace);
            if (! tri)
            {
                recording.outcome = AttemptOutcome::noSuchTri;
                return;
            }
            if (attempt.correct && tri->gaveUp)
            {
                recording.outcome = AttemptOutcome::gaveUp;
                return;
            }
            if (const auto refused = steps.takeQuotas (context.quotas))
            {
                recording = { AttemptOutcome::limited, *refused };
                return;
            }
            recording.outcome = AttemptOutcome::recorded;
            const bool firstSolve = attempt.correct && tri->maker != attempt.guesser && ! tri->solved;
            // Scored from the hints the server gave and the wrong answers it recorded, not the
            // counts the form claims, and from the difficulty before this answer.
            const auto wrongAnswers = firstSolve ? steps.wrongAnswers (attempt.triId, attempt.guesser) : 0;
            steps.addAttempt (attempt);
            // Answers to one's own Tri are kept and count for nothing.
            if (tri->maker == attempt.guesser)
                return;
            steps.countGuesser (attempt.triId, attempt.guesser);
            if (firstSolve)
            {
                // A word the guesser knew from another Tri earns nobody anything.
                const auto difficulty = TriDifficulty::of (tri->counts);
                const bool scores = ! tri->knowsSubject;
                recording.guesserPoints =
                    scores ? Points::forGuesser (difficulty, wrongAnswers, tri->hints, attempt.timeSpent) : 0;
                steps.addSolve ({ attempt.triId, attempt.guesser, attempt.timeSpent, recording.guesserPoints,
                                  scores ? Points::forMaker (difficulty) : 0 });
                learn (steps, attempt.triId, attempt.guesser, context);
            }
            else if (! attempt.correct && ! tri->solved)
                steps.countWrongAnswer (attempt.triId);
        });
    return recording;
}

HelpRecording Play::hint (std::int64_t triId, const std::string& guesser, const PlayContext& context,
                          std::int64_t mostHints)
{
    return help (triId, guesser, context,
                 [&] (PlayTransaction& steps, const TriPlay&, HelpRecording& recording)
                 { recording.hints = steps.addHint (triId, guesser, context.helpPlace, mostHints); });
}

HelpRecording Play::giveUp (std::int64_t triId, const std::string& guesser, const PlayContext& context)
{
    return help (triId, guesser, context,
                 [&] (PlayTransaction& steps, const TriPlay& tri, HelpRecording&)
                 {
                     if (tri.gaveUp || tri.solved)
                         return;
                     steps.addGiveUp (triId, guesser, context.helpPlace);
                     learn (steps, triId, guesser, context);
                     // A guesser who gave up is one who did not solve it.
                     steps.countGuesser (triId, guesser);
                 });
}

// What one of the many people behind a shared account knows says nothing of the others.
void Play::learn (PlayTransaction& steps, std::int64_t triId, const std::string& guesser, const PlayContext& context)
{
    if (context.helpPlace.empty())
        steps.learnSubject (triId, guesser);
}

// Help is counted as an answer once the guesser's session and the Tri are found, and then
// given unless the Tri is the guesser's own.
template <typename Help>
HelpRecording Play::help (std::int64_t triId, const std::string& guesser, const PlayContext& context, Help&& given)
{
    HelpRecording recording;
    store.inTransaction (
        [&] (PlayTransaction& steps)
        {
            // As for answers, a second run starts afresh.
            recording = {};
            if (! steps.hasSession (guesser, context.address, context.notBefore))
                return;
            const auto tri = steps.triPlay (triId, guesser, context.helpPlace);
            if (! tri)
            {
                recording.outcome = HelpOutcome::noSuchTri;
                return;
            }
            if (const auto refused = steps.takeQuotas (context.quotas))
            {
                recording = { HelpOutcome::limited, *refused };
                return;
            }
            if (tri->maker == guesser)
            {
                recording.outcome = HelpOutcome::ownTri;
                return;
            }
            given (steps, *tri, recording);
            recording.outcome = HelpOutcome::given;
        });
    return recording;
}

} // namespace prismara
