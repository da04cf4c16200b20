#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace prismara::test
{

// In a forked child: becomes the program arguments[0] with these arguments, or exits with
// status 127 when it cannot be started.
[[noreturn]] void BecomeProgram (std::vector<std::string> arguments);

// Everything written to the file so far, read from its start.
std::string WholeContentOf (std::FILE* file);

} // namespace prismara::test
