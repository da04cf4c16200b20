#pragma once

// The wire format between the client and the server: every script is a POST of URL-encoded
// form fields to the script's name under the server's base URL, and every reply is plain
// text. An accepted request's reply begins with the success word; any other reply is a
// sentence the client shows the player as it stands.
namespace Protocol
{
/** Begins every accepted reply; its spelling is fixed by the clients already out there. */
inline constexpr const char* successWord = "succes";

/** The scripts, by their names under the base URL. */
namespace Scripts
{
inline constexpr const char* versionCheck = "VersionCheck.php";
inline constexpr const char* createUser = "CreateUser.php";
inline constexpr const char* logIn = "LogIn.php";
inline constexpr const char* logOut = "LogOut.php";
inline constexpr const char* getTriStats = "GetTriStats.php";
inline constexpr const char* getGuessStats = "GetGuessStats.php";
inline constexpr const char* getSubject = "GetSubject.php";
inline constexpr const char* uploadTri = "UploadTri.php";
inline constexpr const char* getSomethingToGuess = "GetSomethingToGuess.php";
inline constexpr const char* takeAGuess = "TakeAGuess.php";
inline constexpr const char* getHint = "GetHint.php";
inline constexpr const char* giveUp = "GiveUp.php";
} // namespace Scripts

/** The form fields. Numbers are sent as decimal digits. */
namespace Fields
{
/** The player's name: CreateUser, LogIn, LogOut, the statistics, UploadTri, TakeAGuess,
    GetHint, GiveUp. */
inline constexpr const char* username = "username";
/** CreateUser, LogIn. */
inline constexpr const char* password = "password";
/** The id of the player's computer: LogIn, LogOut. */
inline constexpr const char* deviceId = "deviceid";
/** TakeAGuess: the player's answer. UploadTri: the id of the Tri's subject. */
inline constexpr const char* answer = "answer";
/** UploadTri: the Tri data (common/TriFormat.h). */
inline constexpr const char* data = "data";
/** TakeAGuess: the id of the Tri answered. GetHint, GiveUp: the Tri asked about. */
inline constexpr const char* tri = "tri";
/** TakeAGuess: whole seconds the Tri was shown before this answer. */
inline constexpr const char* timeSpent = "timespent";
/** TakeAGuess: hints the player took for this Tri, as the client counts them (the design's
    guess screen offers none and sends 0). This and `tries` are fixed fields of the script's
    form: clients always send them and the server requires them, in range, and keeps them
    with the answer, but scores a solve from the hints it gave and the wrong answers it
    recorded itself, which a client cannot misreport. */
inline constexpr const char* hints = "hints";
/** TakeAGuess: earlier answers to this Tri judged incorrect, so a first answer sends 0; a
    fixed field, as `hints` says. */
inline constexpr const char* tries = "tries";
/** TakeAGuess, optional: sent as `closeAsked` by clients that read whether a wrong answer was
    close (GuessReply::closeness); without it the reply is the verdict alone. */
inline constexpr const char* close = "close";
inline constexpr const char* closeAsked = "1";
/** TakeAGuess, optional: sent as `pointsAsked` by clients that show what a solve earned
    (GuessReply::points); without it the reply has no such field. */
inline constexpr const char* points = "points";
inline constexpr const char* pointsAsked = "1";
/** UploadTri, from clients that send it: an id the client makes for each Tri it uploads, the
    same when the player sends that Tri again after a failure, so that a repeat is stored
    once; a new one for each new Tri. */
inline constexpr const char* uploadId = "uploadid";
} // namespace Fields

/** The layouts of accepted replies that carry fields: the success word, then each field
    after the layout's separator. A field's number counts the success word as field 0, so it
    indexes the reply split at the separator. CreateUser, LogIn and LogOut reply with the
    success word alone; the statistics scripts with the success word followed by text the
    client shows as it stands. */
namespace VersionReply
{
inline constexpr const char* separator = "\n";
/** The current client version, the message for older clients, and the link they open. */
inline constexpr int version = 1, message = 2, link = 3;
} // namespace VersionReply

namespace SubjectReply
{
inline constexpr const char* separator = ",";
inline constexpr int id = 1, word = 2;
} // namespace SubjectReply

namespace UploadReply
{
inline constexpr const char* separator = "\n";
/** The new Tri's id. */
inline constexpr int triId = 1;
} // namespace UploadReply

namespace TriReply
{
inline constexpr const char* separator = "\n";
/** The Tri's id, its maker's name and its Tri data. */
inline constexpr int id = 1, maker = 2, data = 3;
} // namespace TriReply

namespace GuessReply
{
inline constexpr const char* separator = "\n";
inline constexpr int verdict = 1;
inline constexpr const char* correct = "1";
inline constexpr const char* wrong = "0";
/** Only when the form asked for it (Fields::close): whether a wrong answer was near the
    subject. */
inline constexpr int closeness = 2;
inline constexpr const char* close = "1";
inline constexpr const char* notClose = "0";
/** Only when the form asked for it (Fields::points): the points this answer earned the
    player, 0 for any answer that earned none. A form that asks for it gets `closeness` too,
    so that each field keeps its number. */
inline constexpr int points = 3;
} // namespace GuessReply

namespace HintReply
{
inline constexpr const char* separator = "\n";
/** The hints given for the Tri so far, this one included, and what this one shows. */
inline constexpr int count = 1, text = 2;
} // namespace HintReply

namespace GiveUpReply
{
inline constexpr const char* separator = "\n";
/** The Tri's subject. */
inline constexpr int subject = 1;
} // namespace GiveUpReply
} // namespace Protocol
