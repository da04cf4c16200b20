#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace prismara
{

// The text with its %XX escapes decoded, and '+' read as a space where plusMeansSpace (as
// in form bodies); empty when an escape is broken.
std::optional<std::string> DecodePercentEscapes (std::string_view text, bool plusMeansSpace);

} // namespace prismara
