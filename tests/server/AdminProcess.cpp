/*
 * Runs the server binary as a child process and hands back its exit status with what it wrote to
 * both output streams. run puts "admin" in front of its arguments and goes through runServer,
 * which forks, redirects the child's standard streams, waits for the child to end and then reads
 * the files.
 */
#include "AdminProcess.h"

#include "ChildProcess.h"

#include <cstdio>
#include <fcntl.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

namespace prismara::test
{

AdminProcess::Finished AdminProcess::run (const std::vector<std::string>& adminArguments)
{
    std::vector<std::string> arguments = { "admin" };
    arguments.insert (arguments.end(), adminArguments.begin(), adminArguments.end());
    return runServer (arguments);
}

AdminProcess::Finished AdminProcess::runServer (const std::vector<std::string>& serverArguments)
{
    std::vector<std::string> arguments = { PRISMARA_SERVER_BINARY };
    arguments.insert (arguments.end(), serverArguments.begin(), serverArguments.end());
    // Files rather than pipes: the command runs to its end before anything is read.
    std::FILE* out = std::tmpfile();
    std::FILE* errors = std::tmpfile();
    if (out == nullptr || errors == nullptr)
        throw std::runtime_error ("no temporary file for the admin command's output");
    const pid_t pid = fork();
    if (pid == 0)
    {
        const int nothing = open ("/dev/null", O_RDONLY);
        dup2 (nothing, STDIN_FILENO);
        // The child's writes move a file offset that it shares with the parent, so WholeContentOf
        // has to rewind before it reads.
        dup2 (fileno (out), STDOUT_FILENO);
        dup2 (fileno (errors), STDERR_FILENO);
        BecomeProgram (arguments);
    }
    int status = 0;
    waitpid (pid, &status, 0);
    // -1 means that the child did not exit by itself, for instance because a signal ended it.
    Finished finished{ WIFEXITED (status) ? WEXITSTATUS (status) : -1, WholeContentOf (out), WholeContentOf (errors) };
    std::fclose (out);
    std::fclose (errors);
    return finished;
}

} // namespace prismara::test
