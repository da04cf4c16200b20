#pragma once

#include "game/GameService.h"

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace prismara
{

class Storage;

// The operator's commands, run beside a serving server on the same storage: list players,
// list Tris with their solves and difficulty, remove a Tri, reset a password, ban and unban
// a name, add subjects from a file.
class AdminCommands
{
public:
    // The exit status for a command line that cannot be read; a refused input is 1.
    static constexpr int usageError = 2;

    AdminCommands (Storage& storage, GameService& game);

    // How many arguments the command takes; empty for an unknown command.
    static std::optional<int> argumentCount (const std::string& command);
    static std::string usage();

    // Prints the result to out and returns 0, or prints why the input was refused to
    // errors and returns 1 (usageError for an unknown command or a wrong count of
    // arguments). reset-password reads the new password from the first line of
    // in, which keeps it out of the process list and the shell history.
    int run (const std::string& command, const std::vector<std::string>& arguments, std::istream& in, std::ostream& out,
             std::ostream& errors);

private:
    void listPlayers (std::ostream& out);
    void listTris (std::ostream& out);
    void removeTri (const std::string& idText, std::ostream& out);
    void resetPassword (const std::string& name, std::istream& in, std::ostream& out);
    void setBanned (const std::string& name, bool banned, std::ostream& out);
    void addSubjects (const std::string& path, std::ostream& out);

    Storage& storage;
    GameService& game;
};

} // namespace prismara
