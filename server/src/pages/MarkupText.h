#pragma once

#include <string>

namespace prismara
{

// Text from players made safe to stand in HTML or XML, as element content or as a quoted
// attribute value.
class MarkupText
{
public:
    // & < > " ' become character references. Control characters (U+0000 to U+001F, U+007F to
    // U+009F), noncharacters and bytes that are not UTF-8 become U+FFFD, since neither HTML nor
    // XML takes them as text.
    static std::string escaped (const std::string& text);
};

} // namespace prismara
