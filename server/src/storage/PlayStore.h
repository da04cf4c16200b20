#pragma once

#include "domain/Records.h"
#include "storage/LimitBook.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace prismara
{

// The quotas an answer counts against, at the time now (see LimitBook::take).
struct AttemptQuotas
{
    std::vector<Quota> quotas;
    std::int64_t now = 0;
};

// The steps that answers, hints and give-ups are made of, each a read or a write of data
// alone: which of them run, and in which order, the game decides. They run inside one
// transaction of the storage (see PlayStore::inTransaction), so what a step reads holds for
// the steps after it.
class PlayTransaction
{
public:
    virtual ~PlayTransaction() = default;

    // True when the name has a session from the address opened at or after notBefore.
    virtual bool hasSession (const std::string& guesser, const std::string& address, std::int64_t notBefore) = 0;
    // The Tri with what the guesser did with it; empty when there is no such Tri. A Tri read
    // here stays until the transaction ends.
    virtual std::optional<TriPlay> triPlay (std::int64_t triId, const std::string& guesser) = 0;
    // The guesser's wrong answers to the Tri.
    virtual std::int64_t wrongAnswers (std::int64_t triId, const std::string& guesser) = 0;
    // Counts one action against each quota and returns nothing; or, when any is used up,
    // counts nothing and returns the index of the first that is. The counts are kept where
    // the storage's limit book keeps them.
    virtual std::optional<std::size_t> takeQuotas (const AttemptQuotas& quotas) = 0;

    // Stores the answer as it is.
    virtual void addAttempt (const Attempt& attempt) = 0;
    // Counts the guesser among the Tri's guessers unless they were already.
    virtual void countGuesser (std::int64_t triId, const std::string& guesser) = 0;
    // One more wrong answer towards the Tri's difficulty.
    virtual void countWrongAnswer (std::int64_t triId) = 0;
    // Stores the solve unless the guesser solved the Tri already, adding it to the Tri's
    // counts and to its guesser's and maker's statistics and points. False when it was there.
    virtual bool addSolve (const Solve& solve) = 0;
    // One more hint for the guesser and Tri, up to mostHints; returns the hints given.
    virtual std::int64_t addHint (std::int64_t triId, const std::string& guesser, std::int64_t mostHints) = 0;
    // Stores that the guesser gave up on the Tri and counts it in their statistics.
    virtual void addGiveUp (std::int64_t triId, const std::string& guesser) = 0;
};

// Where answers, hints and give-ups are recorded.
class PlayStore
{
public:
    using Steps = std::function<void (PlayTransaction&)>;

    virtual ~PlayStore() = default;

    // Runs steps in one transaction and returns once it is durable; what they threw is
    // rethrown and nothing of them is kept.
    virtual void inTransaction (const Steps& steps) = 0;

    // A storage that records many wrong answers in one statement takes this one there and
    // says what became of it: the steps of a wrong answer, in that statement's own words.
    // Empty from a storage without one, where the answer goes through inTransaction.
    virtual std::optional<AttemptRecording> recordWrongAnswerTogether (const Attempt& attempt,
                                                                       const std::string& address,
                                                                       std::int64_t notBefore,
                                                                       const AttemptQuotas& quotas) = 0;
};

} // namespace prismara
