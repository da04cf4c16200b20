#include "game/GameService.h"

#include "game/CloseAnswer.h"
#include "game/GuessChoice.h"
#include "game/HintText.h"
#include "game/PasswordRules.h"
#include "game/PlayerName.h"
#include "game/Refusal.h"
#include "game/SubjectList.h"
#include "game/Points.h"
#include "game/TriData.h"
#include "game/TriDifficulty.h"
#include "game/Utf8Text.h"
#include "domain/Clock.h"
#include "storage/AccountStore.h"
#include "storage/EmbeddedFiles.h"
#include "storage/PlayStore.h"
#include "storage/ScoreStore.h"
#include "storage/Storage.h"
#include "storage/TriStore.h"

#include <random>
#include <stdexcept>

namespace prismara
{

namespace
{

// 250 characters of up to four bytes each.
constexpr std::size_t maxNameBytes = 4 * 250;
constexpr std::size_t maxDeviceIdBytes = 128;
constexpr std::size_t maxUploadIdBytes = 128;
// A client without upload ids that sends a Tri again, after its request timed out while
// the server stored it, does so within minutes; an hour later the same mesh from the same
// maker is a Tri made again on purpose.
constexpr std::int64_t uploadRepeatSeconds = 3600;
constexpr std::size_t maxAnswerBytes = 1000;
// Tris handed out are drawn from this many of the least solved ones and as many from a
// random place in the pool.
constexpr int guessCandidates = 20;

std::mt19937_64& RandomEngine()
{
    thread_local std::mt19937_64 engine{ std::random_device{}() };
    return engine;
}

Refusal NotLoggedIn()
{
    return Refusal (RefusalKind::noSession, "You are not logged in, please log in again");
}

Refusal NoSuchTri()
{
    return Refusal (RefusalKind::notFound, "That Tri does not exist");
}

Refusal UnknownSubject()
{
    return Refusal (RefusalKind::unavailable, "This server cannot help with that Tri yet, please try again later");
}

// The refusal for help that was not given; makers know their subjects already, so giving up
// one's own Tri is no refusal.
void RefuseHelp (const HelpRecording& recording, bool ownTriRefused)
{
    switch (recording.outcome)
    {
    case HelpOutcome::noSession:
        throw NotLoggedIn();
    case HelpOutcome::noSuchTri:
        throw NoSuchTri();
    case HelpOutcome::limited:
        PlayLimits::refuseAnswer (recording.refusedQuota);
    case HelpOutcome::ownTri:
        if (ownTriRefused)
            throw Refusal (RefusalKind::badInput, "You made this Tri, so there are no hints for you");
        break;
    case HelpOutcome::given:
        break;
    }
}

bool IsPrintableText (const std::string& text)
{
    return Utf8Text::isValid (text) && ! Utf8Text::hasControlCharacters (text);
}

void CheckName (const std::string& name)
{
    if (name.size() > maxNameBytes || ! IsPrintableText (name))
        throw Refusal (RefusalKind::badInput, "Usernames must be 2 to 250 letters, digits or signs");
    const auto length = Utf8Text::characterCount (name);
    if (length < 2)
        throw Refusal (RefusalKind::badInput, "Username Too Short");
    if (length > 250)
        throw Refusal (RefusalKind::badInput, "Username Too Long");
}

void CheckDeviceId (const std::string& deviceId)
{
    if (deviceId.empty() || deviceId.size() > maxDeviceIdBytes || ! IsPrintableText (deviceId))
        throw Refusal (RefusalKind::badInput, "The device id is not valid");
}

std::vector<std::string> ShippedSubjects()
{
    for (const auto& file : EmbeddedFiles())
        if (file.name == "subjects.txt")
            return SubjectList::parse (file.content);
    throw std::logic_error ("subjects.txt is not embedded");
}

} // namespace

GameService::GameService (Storage& storage, PasswordHasher& hasher, GameSettings settings,
                          LoginRefusalListener loginRefused)
    : accounts (storage.accounts()), tris (storage.tris()), scores (storage.scores()), play (storage.play()),
      hasher (hasher), settings (std::move (settings)), loginRefused (std::move (loginRefused)),
      throttle (storage.limits()), limits (storage.limits(), this->settings.limits)
{
}

void GameService::start()
{
    tris.addMissingSubjects (ShippedSubjects());
    subjects = tris.subjects();
    for (const auto& subject : subjects)
        subjectWords.emplace (subject.id, subject.word);

    const auto guestHash = accounts.passwordHash (guestName);
    if (! guestHash || ! hasher.verify (*guestHash, settings.guestPassword))
        accounts.putUser (guestName, hasher.hash (settings.guestPassword));

    // Names made before names had keys get theirs; of two that share a key, the older
    // keeps it and the other goes on working without one.
    std::vector<std::pair<std::string, std::string>> keys;
    for (const auto& name : accounts.namesWithoutKey())
        keys.emplace_back (name, PlayerName::key (name));
    if (! keys.empty())
        accounts.addNameKeys (keys);
}

VersionInfo GameService::version() const
{
    return { settings.clientVersion, settings.versionMessage, settings.versionLink };
}

void GameService::createUser (const std::string& name, const std::string& password, const std::string& address)
{
    CheckName (name);
    PlayerName::checkNew (name);
    PasswordRules::checkNew (name, password);
    limits.newAccount (address, PlayLimits::Clock::now());
    if (! accounts.addUser (name, PlayerName::key (name), hasher.hash (password)))
        throw Refusal (RefusalKind::conflict, "Username already taken");
    // The client treats a new account as logged in without sending its device id, so
    // the session is bound to the address alone until the player logs out.
    accounts.openSession ({ name, "", address }, false);
}

void GameService::logIn (const std::string& name, const std::string& password, const std::string& deviceId,
                         const std::string& address)
{
    const Refusal wrong (RefusalKind::wrongCredentials, "Wrong username or password");
    if (name.size() > maxNameBytes || password.size() > PasswordRules::maxBytes)
        throw refusedLogIn (LoginRefusal::badInput, wrong);
    try
    {
        CheckDeviceId (deviceId);
    }
    catch (const Refusal& refusal)
    {
        throw refusedLogIn (LoginRefusal::badInput, refusal);
    }
    // Anyone may know the guest's password, so failures under its name say nothing; every
    // log-in under it counts instead, so that nobody can keep the password checks busy with it.
    const bool countName = name != guestName;
    if (! countName)
    {
        try
        {
            limits.guestLogIn (address, PlayLimits::Clock::now());
        }
        catch (const Refusal& refusal)
        {
            throw refusedLogIn (LoginRefusal::throttled, refusal);
        }
    }
    if (! throttle.reserve (name, address, countName, LoginThrottle::Clock::now()))
        throw refusedLogIn (
            LoginRefusal::throttled,
            Refusal (RefusalKind::tooMany, "Too many failed log-ins, please wait a few minutes and try again"));

    // The guest's password ships in every client, so its hash protects nothing; comparing
    // the text keeps a flood of guest log-ins off the few hash slots players need.
    if (! countName && password != settings.guestPassword)
        throw refusedLogIn (LoginRefusal::wrongPassword, wrong);
    if (countName)
    {
        // An unknown name takes as long as a wrong password, so the reply does not tell them apart.
        const auto storedHash = accounts.passwordHash (name);
        if (! storedHash)
        {
            hasher.verifyNothing (password);
            throw refusedLogIn (LoginRefusal::unknownName, wrong);
        }
        const auto turn =
            isReturning (name, deviceId, address) ? PasswordHasher::Turn::first : PasswordHasher::Turn::inOrder;
        if (! hasher.verify (*storedHash, password, turn))
            throw refusedLogIn (LoginRefusal::wrongPassword, wrong);
    }
    throttle.succeeded (name, address, countName);
    // Players have one session at a time; the shared guest account has one per device. The
    // ban is checked in the session's own transaction, so a ban under way cannot miss it.
    // Only someone who knows the password learns that the name is banned.
    if (! accounts.openSession ({ name, deviceId, address }, name != guestName))
        throw refusedLogIn (LoginRefusal::banned,
                            Refusal (RefusalKind::noSession, "This name is banned from this server"));
    if (countName)
        returning.loggedIn (name, deviceId, address);
}

bool GameService::isReturning (const std::string& name, const std::string& deviceId, const std::string& address) const
{
    // Everyone knows the guest's password: nobody returns as the guest.
    return name != guestName && returning.knows (name, deviceId, address);
}

void GameService::resetPassword (const std::string& name, const std::string& password)
{
    requireKnownPlayer (name);
    if (name == guestName)
        throw Refusal (RefusalKind::badInput, "The guest's password is set with --guest-password");
    PasswordRules::checkNew (name, password);
    accounts.putUser (name, hasher.hash (password));
}

void GameService::logOut (const std::string& name, const std::string& deviceId, const std::string& address)
{
    CheckDeviceId (deviceId);
    if (! accounts.closeSession (name, deviceId, address))
        throw Refusal (RefusalKind::noSession, "You were not logged in on this device");
}

std::int64_t GameService::liveSessions()
{
    return accounts.liveSessionCount (oldestLiveSessionStart());
}

TriStats GameService::triStats (const std::string& name)
{
    requireKnownPlayer (name);
    const auto solves = scores.solvesOfTrisBy (name);
    return { scores.trisMadeBy (name), solves };
}

GuessSummary GameService::guessStats (const std::string& name)
{
    requireKnownPlayer (name);
    return scores.solvesBy (name);
}

Subject GameService::randomSubject() const
{
    if (subjects.empty())
        throw Refusal (RefusalKind::notFound, "There are no subjects on this server");
    std::uniform_int_distribution<std::size_t> pick (0, subjects.size() - 1);
    return subjects[pick (RandomEngine())];
}

std::int64_t GameService::uploadTri (const NewTri& tri, const std::string& address)
{
    requireSession (tri.maker, address);
    if (tri.uploadId.size() > maxUploadIdBytes || ! IsPrintableText (tri.uploadId))
        throw Refusal (RefusalKind::badInput, "The upload id is not valid");
    const auto subject = subjectWords.find (tri.subjectId);
    if (subject == subjectWords.end())
        throw Refusal (RefusalKind::badInput, "Unknown subject, please go back and start a new Tri");
    const TriUpload upload{ tri.maker, subject->first, TriData::validated (tri.data), tri.uploadId,
                            SecondsSinceEpoch() - uploadRepeatSeconds };
    // A repeat is answered as the upload it repeats was, and takes nothing from the limit.
    if (const auto stored = tris.repeatedUpload (upload))
        return *stored;
    limits.upload (tri.maker, PlayLimits::Clock::now());
    const auto id = tris.addUpload (upload);
    triSubjects.remember (id, subject->first);
    return id;
}

TriToGuess GameService::triToGuess (const std::string& address)
{
    // The shared guest account is many people, so its Tris and solves say nothing about
    // the person asking.
    const auto alone = accounts.onlyPlayerAt (address, oldestLiveSessionStart());
    const auto excluded = alone && *alone != guestName ? *alone : std::string();
    std::uniform_real_distribution<double> share (0.0, 1.0);
    const auto startShare = share (RandomEngine());
    // Tris of a subject the player knows only once no other is left.
    auto candidates = tris.guessCandidates (guessCandidates, startShare, excluded, true);
    if (candidates.empty() && ! excluded.empty())
        candidates = tris.guessCandidates (guessCandidates, startShare, excluded, false);
    if (candidates.empty())
        throw Refusal (RefusalKind::notFound, excluded.empty() ? "There are no Tris to guess yet, why not make one?"
                                                               : "You have seen every Tri there is, why not make one?");
    if (const auto tri = tris.tri (GuessChoice::pick (candidates, RandomEngine())))
    {
        triSubjects.remember (tri->id, tri->subjectId);
        return { tri->id, tri->maker, tri->data };
    }
    // Removed between the two reads.
    throw Refusal (RefusalKind::notFound, "There are no Tris to guess yet, why not make one?");
}

Verdict GameService::takeAGuess (const Guess& guess, const std::string& address)
{
    if (guess.guesser.size() > maxNameBytes)
        throw NotLoggedIn();
    if (guess.answer.size() > maxAnswerBytes || ! Utf8Text::isValid (guess.answer))
        throw Refusal (RefusalKind::badInput, "Answers must be text of at most 1000 bytes");
    // Nothing typed is no answer: it is not stored, takes no quota and costs no points.
    if (Utf8Text::comparable (guess.answer).empty())
        throw Refusal (RefusalKind::badInput, "Please type an answer before sending it");
    const auto word = subjectWordOfTri (guess.triId);
    Attempt attempt{
        guess.triId,     guess.guesser,
        guess.answer,    ! word.empty() && Utf8Text::comparable (guess.answer) == Utf8Text::comparable (word),
        guess.timeSpent, guess.hints,
        guess.tries
    };
    attempt.close = ! attempt.correct && ! word.empty() && CloseAnswer::isClose (guess.answer, word);
    // The session, the Tri and the answer limits are checked in the transaction that records
    // the attempt: no attempt slips in after the log-out that ended it, a Tri an operator
    // removed after its subject was read here is refused as gone, and an answer refused for
    // any of these counts against no limit, so made-up names leave nothing behind.
    const auto quotas = answerQuotas (guess.guesser, guess.triId, address);
    const auto recording = play.answer (attempt, playContext (guess.guesser, address, quotas));
    switch (recording.outcome)
    {
    case AttemptOutcome::noSession:
        throw NotLoggedIn();
    case AttemptOutcome::noSuchTri:
        throw NoSuchTri();
    case AttemptOutcome::gaveUp:
        throw Refusal (RefusalKind::conflict, "You gave up on this Tri, so you cannot solve it any more");
    case AttemptOutcome::limited:
        PlayLimits::refuseAnswer (recording.refusedQuota);
    case AttemptOutcome::recorded:
        break;
    }
    return { attempt.correct, attempt.close, recording.guesserPoints };
}

Hint GameService::hint (const HelpRequest& request, const std::string& address)
{
    const auto word = subjectToHelpWith (request);
    const auto quotas = answerQuotas (request.guesser, request.triId, address);
    const auto given = play.hint (request.triId, request.guesser, playContext (request.guesser, address, quotas),
                                  HintText::mostHints (word));
    RefuseHelp (given, true);
    return { given.hints, HintText::after (given.hints, word) };
}

std::string GameService::giveUp (const HelpRequest& request, const std::string& address)
{
    auto word = subjectToHelpWith (request);
    const auto quotas = answerQuotas (request.guesser, request.triId, address);
    RefuseHelp (play.giveUp (request.triId, request.guesser, playContext (request.guesser, address, quotas)), false);
    return word;
}

std::string GameService::subjectToHelpWith (const HelpRequest& request)
{
    if (request.guesser.size() > maxNameBytes)
        throw NotLoggedIn();
    auto word = subjectWordOfTri (request.triId);
    if (word.empty())
        throw UnknownSubject();
    return word;
}

AttemptQuotas GameService::answerQuotas (const std::string& name, std::int64_t triId, const std::string& address) const
{
    return limits.answerQuotas (name, name == guestName, address, triId, PlayLimits::Clock::now());
}

PlayContext GameService::playContext (const std::string& name, const std::string& address,
                                      const AttemptQuotas& quotas) const
{
    // Guests share one account and are told apart by their session's address alone, so what
    // one guest gave up on or was hinted binds that guest, not every guest.
    return { address, oldestLiveSessionStart(), quotas, name == guestName ? address : std::string() };
}

std::string GameService::subjectWordOfTri (std::int64_t triId)
{
    const auto word = subjectWords.find (subjectOfTri (triId));
    // A subject another server process added after this one started: answers to its Tris
    // are wrong here until this process starts again and reads it.
    return word == subjectWords.end() ? std::string() : word->second;
}

std::int64_t GameService::subjectOfTri (std::int64_t triId)
{
    if (const auto known = triSubjects.find (triId))
        return *known;
    const auto tri = tris.tri (triId);
    if (! tri)
        throw NoSuchTri();
    triSubjects.remember (tri->id, tri->subjectId);
    return tri->subjectId;
}

Refusal GameService::refusedLogIn (LoginRefusal cause, Refusal refusal) const
{
    if (loginRefused)
        loginRefused (cause);
    return refusal;
}

void GameService::requireSession (const std::string& name, const std::string& address)
{
    if (name.size() > maxNameBytes || ! accounts.hasSession (name, address, oldestLiveSessionStart()))
        throw NotLoggedIn();
}

std::int64_t GameService::oldestLiveSessionStart() const
{
    return SecondsSinceEpoch() - settings.sessionLifetime.count();
}

void GameService::requireKnownPlayer (const std::string& name)
{
    if (name.size() > maxNameBytes || ! accounts.passwordHash (name))
        throw Refusal (RefusalKind::notFound, "Unknown player");
}

} // namespace prismara
