#pragma once

#include <string>

namespace prismara::test
{

// A TCP connection from sourceAddress (any 127.x.y.z, so that a test can play several
// clients) to 127.0.0.1:port; -1 when it cannot be made. The caller closes it.
int ConnectFromLoopback (const std::string& sourceAddress, int port);

} // namespace prismara::test
