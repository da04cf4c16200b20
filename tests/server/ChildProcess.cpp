/*
 * Turns a forked child into another program, and reads back what was written to a file.
 */
#include "ChildProcess.h"

#include <unistd.h>

namespace prismara::test
{

void BecomeProgram (std::vector<std::string> arguments)
{
    std::vector<char*> argv;
    for (auto& argument : arguments)
        argv.push_back (argument.data());
    argv.push_back (nullptr);
    execv (argv[0], argv.data());
    // Reached only when execv fails; _exit skips the exit handlers and stream buffers copied from
    // the parent.
    _exit (127);
}

std::string WholeContentOf (std::FILE* file)
{
    std::rewind (file);
    std::string content;
    char chunk[4096];
    for (std::size_t got; (got = std::fread (chunk, 1, sizeof chunk, file)) > 0;)
        content.append (chunk, got);
    return content;
}

} // namespace prismara::test
