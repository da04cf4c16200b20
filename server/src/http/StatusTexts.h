#pragma once

#include <string>

namespace prismara
{

// The sentence sent with a refusal that has no text of its own: one the server makes before
// any route sees the request (unknown path, oversized body, ...), or a route's failure that
// nobody answered.
std::string TextForStatus (int status);

// For a log-in or new account that finds the lane of password hashes full.
std::string BusyWithPasswords();
// For a known path asked with another method; allowed lists the methods it takes.
std::string MethodNotAllowed (const std::string& allowed);

} // namespace prismara
