/*
 * Checks how a table of routes resolves a method and a path below a base path. Each route is
 * registered with a handler that answers with its own text, so running the handler that was found
 * shows which route matched. The same table is then asked which methods a path takes.
 */
#include "http/Routes.h"

#include <gtest/gtest.h>

namespace prismara::test
{

namespace
{

// The text is captured by value, since the handler runs after this call has ended.
Routes::Handler Answering (const std::string& text)
{
    return [text] (const HttpRequest&)
    {
        HttpResponse response;
        response.body = text;
        return response;
    };
}

} // namespace

TEST (Routes, FindTheRouteForMethodAndPathUnderTheBasePath)
{
    Routes routes ("game");
    routes.add ("POST", "LogIn.php", Answering ("log-in"));
    routes.add ("GET", "tri/*", Answering ("tri"));
    routes.add ("GET", "gallery", Answering ("gallery"));

    struct Case
    {
        const char* method;
        const char* path;
        const char* expected; // null: no route
    };
    // The star also matches an empty rest, as in "/game/tri/", but the slash before it is
    // required. Other paths must match whole, so "gallery2" finds nothing, and "/gam" is shorter
    // than the base path. HEAD finds GET routes only.
    const Case cases[] = {
        { "POST", "/game/LogIn.php", "log-in" }, { "GET", "/game/LogIn.php", nullptr },
        { "POST", "/LogIn.php", nullptr },       { "POST", "/game/LogIn.php/", nullptr },
        { "GET", "/game/tri/12.svg", "tri" },    { "GET", "/game/tri/", "tri" },
        { "GET", "/game/tri", nullptr },         { "GET", "/game/gallery", "gallery" },
        { "GET", "/game/gallery2", nullptr },    { "GET", "/gam", nullptr },
        { "HEAD", "/game/gallery", "gallery" },  { "HEAD", "/game/LogIn.php", nullptr },
    };
    for (const auto& c : cases)
    {
        const auto* route = routes.find (c.method, c.path);
        if (c.expected == nullptr)
            EXPECT_EQ (route, nullptr) << c.method << " " << c.path;
        else
        {
            ASSERT_NE (route, nullptr) << c.method << " " << c.path;
            EXPECT_EQ (route->handler ({}).body, c.expected) << c.path;
        }
    }
    EXPECT_EQ (routes.basePath(), "/game/");
    EXPECT_EQ (routes.allowedMethods ("/game/LogIn.php"), "POST");
    EXPECT_EQ (routes.allowedMethods ("/game/tri/3.svg"), "GET, HEAD");
    EXPECT_EQ (routes.allowedMethods ("/game/nothing"), "");
    EXPECT_EQ (routes.allowedMethods ("/LogIn.php"), "");
}

} // namespace prismara::test
