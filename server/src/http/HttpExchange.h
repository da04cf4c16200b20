#pragma once

#include <string>
#include <utility>
#include <vector>

namespace prismara
{

// A request as the routes see it: whole, with the address of the player who sent it.
struct HttpRequest
{
    std::string method;
    std::string path;
    std::string body;
    std::string clientAddress;
};

struct HttpResponse
{
    int status = 200;
    std::string contentType = "text/plain; charset=utf-8";
    std::string body;
    // Further header fields, such as a page's security policy.
    std::vector<std::pair<std::string, std::string>> headers;
};

} // namespace prismara
