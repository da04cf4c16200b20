#include "Communication/BrowserLauncher.h"

#if JUCE_LINUX || JUCE_BSD
#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace prismara
{

namespace
{
/** Starts the program with its output on /dev/null, detached: a middle child starts it and
    exits at once, so the program belongs to init and never stays behind as this process's
    defunct child, however long it runs. Returns whether the program could be started. */
bool StartDetached (const juce::StringArray& command)
{
    // Everything the children use is made before forking: a child of a threaded process may
    // only make async-signal-safe calls.
    std::vector<std::string> words;
    for (const auto& word : command)
        words.push_back (word.toStdString());
    std::vector<char*> argv;
    for (auto& word : words)
        argv.push_back (word.data());
    argv.push_back (nullptr);

    // The program's side closes on a successful exec; a byte on it means no program started.
    int outcome[2];
    if (pipe2 (outcome, O_CLOEXEC) != 0)
        return false;

    const char failed = 1;
    const auto middle = fork();

    if (middle == 0)
    {
        close (outcome[0]);

        if (const auto program = fork(); program == 0)
        {
            const auto nothing = open ("/dev/null", O_RDWR);
            dup2 (nothing, STDIN_FILENO);
            dup2 (nothing, STDOUT_FILENO);
            dup2 (nothing, STDERR_FILENO);
            execvp (argv[0], argv.data());
            [[maybe_unused]] const auto written = write (outcome[1], &failed, 1);
            _exit (127);
        }
        else if (program < 0)
        {
            [[maybe_unused]] const auto written = write (outcome[1], &failed, 1);
        }

        _exit (0);
    }

    close (outcome[1]);

    if (middle > 0)
        while (waitpid (middle, nullptr, 0) < 0 && errno == EINTR)
        {
        }

    char report = 0;
    ssize_t received;
    do
        received = read (outcome[0], &report, 1);
    while (received < 0 && errno == EINTR);
    close (outcome[0]);

    return middle > 0 && received == 0;
}
} // namespace
#endif

bool OpenInBrowser (const juce::URL& url)
{
    const auto scheme = url.getScheme().toLowerCase();

    if (scheme != "http" && scheme != "https")
        return false;

#if JUCE_LINUX || JUCE_BSD
    return StartDetached ({ "xdg-open", url.toString (true) });
#else
    return url.launchInDefaultBrowser();
#endif
}

} // namespace prismara
