#pragma once

#include <string>

namespace prismara
{

// The sentence sent with a refusal that has no text of its own: one the server makes before
// any route sees the request (unknown path, oversized body, ...), or a route's failure that
// nobody answered.
std::string textForStatus (int status);

} // namespace prismara
