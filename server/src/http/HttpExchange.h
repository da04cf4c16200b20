#pragma once

#include <memory>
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
    // A body built once and sent to many connections, in place of body.
    std::shared_ptr<const std::string> sharedBody;
    // Further header fields, such as a page's security policy.
    std::vector<std::pair<std::string, std::string>> headers;
};

} // namespace prismara
