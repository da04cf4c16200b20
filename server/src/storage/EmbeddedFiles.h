#pragma once

#include <string>
#include <vector>

namespace prismara
{

// A text file compiled into the server (schema migrations, the subject list, the common passwords).
struct EmbeddedFile
{
    std::string name;
    std::string content;
};

// Generated at build time from the files under server/schema, server/subjects.txt and
// server/common-passwords.txt.
const std::vector<EmbeddedFile>& EmbeddedFiles();

} // namespace prismara
