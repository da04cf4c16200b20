#pragma once

#include <string>

namespace prismara
{

// The frame of every page for browsers: a dark page in the system's sans-serif font with its
// own inline style sheet only, so that it loads nothing from elsewhere.
class PageFrame
{
public:
    // From the document type to the page's heading; style adds rules of the page's own.
    static std::string start (const std::string& title, const std::string& style);
    static std::string end();
};

} // namespace prismara
