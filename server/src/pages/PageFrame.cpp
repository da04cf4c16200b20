/*
 * Builds the opening and closing markup around a page's body. The title goes in twice, as document
 * title and as heading, and is inserted as it stands, like style, so callers pass text that is
 * already valid markup.
 */
#include "pages/PageFrame.h"

namespace prismara
{

std::string PageFrame::start (const std::string& title, const std::string& style)
{
    return R"(<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>)" + title +
           R"(</title>
<style>
body { margin: 0; padding: 1rem; background: #1b1b1f; color: #ececf0; font: 1rem/1.4 sans-serif; }
h1 { margin: 0 0 .25rem; font-size: 1.6rem; }
p { margin: 0 0 1rem; color: #b8b8c0; }
a { color: #9cc4ff; }
)" + style +
           R"(</style>
</head>
<body>
<h1>)" + title +
           "</h1>\n";
}

std::string PageFrame::end()
{
    return "</body>\n</html>\n";
}

} // namespace prismara
