/*
 * Checks an operator's command line against a table of commands, then hands it to one private
 * method per command. Those methods write results to the given stream and signal a refused input
 * by throwing, which run() turns into a message and exit status 1. Most work goes straight to the
 * stores behind Storage; only the password reset goes through the game service.
 */
#include "admin/AdminCommands.h"

#include "game/Refusal.h"
#include "game/SubjectList.h"
#include "game/TriDifficulty.h"
#include "game/Utf8Text.h"
#include "storage/AccountStore.h"
#include "storage/ScoreStore.h"
#include "storage/Storage.h"
#include "storage/TriStore.h"

#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <unordered_set>

namespace prismara
{

namespace
{

struct CommandShape
{
    const char* name;
    int arguments;
    // The whole usage line, with the command's name and argument repeated in it, so a renamed
    // command must be changed in both places.
    const char* help;
};

// Both argumentCount() and usage() read this table, but run() chooses the method by its own
// comparisons, so a new command needs a row here and a branch there.
const CommandShape commands[] = {
    { "list-players", 0, "list-players               every player with Tris made and solves" },
    { "list-tris", 0, "list-tris                  every Tri, newest first, with solves and difficulty" },
    { "remove-tri", 1, "remove-tri ID              delete the Tri and its answers, and take back what it counted" },
    { "reset-password", 1, "reset-password NAME        set NAME's password to the first line of standard input" },
    { "ban", 1, "ban NAME                   end NAME's sessions, refuse its log-ins, take its Tris out of the pool" },
    { "unban", 1, "unban NAME                 let NAME log in again and its Tris back into the pool" },
    { "add-subjects", 1, "add-subjects FILE          add the subjects in FILE (one a line) that are new" },
};

} // namespace

AdminCommands::AdminCommands (Storage& storage, GameService& game) : storage (storage), game (game) {}

std::optional<int> AdminCommands::argumentCount (const std::string& command)
{
    for (const auto& shape : commands)
        if (command == shape.name)
            return shape.arguments;
    return std::nullopt;
}

std::string AdminCommands::usage()
{
    std::string text = "Usage: prismara-server admin COMMAND [ARGUMENT] [--data DIR | --postgres URL]\n"
                       "Commands:\n";
    for (const auto& shape : commands)
        text += std::string ("  ") + shape.help + "\n";
    return text;
}

int AdminCommands::run (const std::string& command, const std::vector<std::string>& arguments, std::istream& in,
                        std::ostream& out, std::ostream& errors)
{
    const auto count = argumentCount (command);
    if (! count)
    {
        errors << "Unknown admin command: " << command << "\n" << usage();
        return usageError;
    }
    // The branches below read arguments[0] without looking at the size; this check is what
    // guarantees that it exists.
    if (static_cast<int> (arguments.size()) != *count)
    {
        errors << command << " takes " << *count << (*count == 1 ? " argument" : " arguments") << "\n" << usage();
        return usageError;
    }
    try
    {
        // Unknown names were turned away above, so the final else can only mean add-subjects. A
        // table row without its own branch would land there too and have its argument opened as a
        // file.
        if (command == "list-players")
            listPlayers (out);
        else if (command == "list-tris")
            listTris (out);
        else if (command == "remove-tri")
            removeTri (arguments[0], out);
        else if (command == "reset-password")
            resetPassword (arguments[0], in, out);
        else if (command == "ban" || command == "unban")
            setBanned (arguments[0], command == "ban", out);
        else
            addSubjects (arguments[0], out);
        return 0;
    }
    catch (const Refusal& refusal)
    {
        errors << command << ": " << refusal.what() << "\n";
    }
    catch (const std::invalid_argument& refusal)
    {
        errors << command << ": " << refusal.what() << "\n";
    }
    // Reached only after one of the two handlers above. Exceptions of other types are not caught
    // here and pass to the caller.
    return 1;
}

void AdminCommands::listPlayers (std::ostream& out)
{
    const auto players = storage.scores().players();
    out << "name\tTris made\tsolves\n";
    for (const auto& player : players)
        out << player.name << "\t" << player.trisMade << "\t" << player.solves << "\n";
    out << players.size() << (players.size() == 1 ? " player\n" : " players\n");
}

void AdminCommands::listTris (std::ostream& out)
{
    // The difficulty column is worked out from each Tri's counts while printing.
    const auto tris = storage.tris().tris();
    out << "id\tmaker\tsubject\tguessers\tsolves\tdifficulty\n";
    for (const auto& tri : tris)
        out << tri.id << "\t" << tri.maker << "\t" << tri.subject << "\t" << tri.counts.guessers << "\t"
            << tri.counts.solves << "\t" << TriDifficulty::of (tri.counts) << "\n";
    out << tris.size() << (tris.size() == 1 ? " Tri\n" : " Tris\n");
}

void AdminCommands::removeTri (const std::string& idText, std::ostream& out)
{
    // Digits only, without a sign or leading zero, and small enough for the id column.
    const bool wellFormed = ! idText.empty() && idText.size() <= 18 && idText[0] != '0' &&
                            idText.find_first_not_of ("0123456789") == std::string::npos;
    // The largest text let through is eighteen nines, below the 64-bit limit of about 9.2e18, so
    // stoll cannot throw out_of_range, which run() does not catch. "0", "007" and "+7" are all
    // refused here.
    if (! wellFormed)
        throw std::invalid_argument ("A Tri id is a whole number from 1 up, as list-tris shows it");
    if (! storage.tris().removeTri (std::stoll (idText)))
        throw std::invalid_argument ("There is no Tri " + idText);
    out << "Tri " << idText
        << " is removed: it is no longer handed out, its answers are deleted, and its maker's and solvers'"
           " statistics no longer count it\n";
}

void AdminCommands::resetPassword (const std::string& name, std::istream& in, std::ostream& out)
{
    std::string password;
    if (! std::getline (in, password) || password.empty())
        throw std::invalid_argument ("Give the new password on the first line of standard input");
    // getline drops only the "\n", so input with Windows line ends would otherwise leave a "\r" as
    // the password's last character.
    if (password.back() == '\r')
        password.pop_back();
    game.resetPassword (name, password);
    out << "The password of " << name << " is reset; it works from the next log-in\n";
}

void AdminCommands::setBanned (const std::string& name, bool banned, std::ostream& out)
{
    // Compared before the store is touched, so the guest account's ban state cannot be changed
    // from here.
    if (name == GameService::guestName)
        throw std::invalid_argument ("The shared guest account cannot be banned");
    if (! storage.accounts().setBanned (name, banned))
        throw std::invalid_argument ("Unknown player");
    if (banned)
        out << name << " is banned: their sessions ended, they cannot log in, and their Tris are not handed out\n";
    else
        out << name << " is no longer banned\n";
}

void AdminCommands::addSubjects (const std::string& path, std::ostream& out)
{
    // Binary mode hands the parser the file's bytes as they are, with no line-end translation on
    // any platform.
    std::ifstream file (path, std::ios::binary);
    if (! file)
        throw std::invalid_argument ("Cannot read " + path);
    std::ostringstream text;
    text << file.rdbuf();
    const auto words = SubjectList::parse (text.str());
    if (words.empty())
        throw std::invalid_argument (path + " holds no subjects");
    // Subjects are answered in their comparable form, so "APPLE" is the subject "apple".
    std::unordered_set<std::string> known;
    // Seeded with the stored subjects first, so that one set answers both questions below: is the
    // word already stored, and did it come earlier in this file?
    for (const auto& subject : storage.tris().subjects())
        known.insert (Utf8Text::comparable (subject.word));
    std::vector<std::string> added;
    // insert reports false in .second for a form already present. With "apple" stored and a file
    // of "APPLE", "Pear" and "pear", only "Pear" is added: the first spelling in the file wins.
    for (const auto& word : words)
        if (known.insert (Utf8Text::comparable (word)).second)
            added.push_back (word);
    // The words are passed on as the file spells them; the comparable form serves only to find
    // duplicates.
    storage.tris().addMissingSubjects (added);
    // The first number counts the words found new by the comparison above, not rows reported by
    // the store.
    out << "Added " << added.size() << " new subjects of the " << words.size() << " in " << path
        << "; a running server hands them out after its next start\n";
}

} // namespace prismara
