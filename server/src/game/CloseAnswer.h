#pragma once

#include <string>

namespace prismara
{

// Whether a wrong answer came near the subject, compared as answers are (case, accents and
// surrounding white space aside): the other grammatical number of the subject ("cat" and
// "cats", "berry" and "berries", "box" and "boxes"), or, for subjects of five letters or
// more, one letter added, dropped, changed or two neighbours swapped. Shorter subjects
// leave too little for a slip of one letter to mean anything ("cat" is one letter from
// "car", "cap" and "bat").
class CloseAnswer
{
public:
    static bool isClose (const std::string& answer, const std::string& subject);
};

} // namespace prismara
