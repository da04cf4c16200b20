#pragma once

#include <string>
#include <vector>

namespace prismara::test
{

// "prismara-server admin ..." run by the real binary to its end, as an operator would
// beside a running server.
class AdminProcess
{
public:
    struct Finished
    {
        int exitStatus;
        std::string out;
        std::string errors;
    };

    // The arguments follow "admin": the command, its arguments, then the storage options.
    static Finished run (const std::vector<std::string>& arguments);
    // The server itself with these arguments, for a command line it refuses at start.
    static Finished runServer (const std::vector<std::string>& arguments);
};

} // namespace prismara::test
