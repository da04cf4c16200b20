#include "AdminProcess.h"

#include <cstdio>
#include <fcntl.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

namespace prismara::test
{

namespace
{

std::string contentOf (std::FILE* file)
{
    std::rewind (file);
    std::string content;
    char chunk[4096];
    for (std::size_t got; (got = std::fread (chunk, 1, sizeof chunk, file)) > 0;)
        content.append (chunk, got);
    std::fclose (file);
    return content;
}

} // namespace

AdminProcess::Finished AdminProcess::run (const std::vector<std::string>& adminArguments)
{
    std::vector<std::string> arguments = { PRISMARA_SERVER_BINARY, "admin" };
    arguments.insert (arguments.end(), adminArguments.begin(), adminArguments.end());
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
        dup2 (fileno (out), STDOUT_FILENO);
        dup2 (fileno (errors), STDERR_FILENO);
        std::vector<char*> argv;
        for (auto& argument : arguments)
            argv.push_back (argument.data());
        argv.push_back (nullptr);
        execv (argv[0], argv.data());
        _exit (127);
    }
    int status = 0;
    waitpid (pid, &status, 0);
    return { WIFEXITED (status) ? WEXITSTATUS (status) : -1, contentOf (out), contentOf (errors) };
}

} // namespace prismara::test
