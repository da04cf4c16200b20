/*
 * Keeps the routes in the order they were added and searches them one by one. Both lookups check
 * underBase first, because matches cuts the base off the path and relies on it being there.
 */
#include "http/Routes.h"

#include <utility>

namespace prismara
{

namespace
{

std::string NormalisedBasePath (std::string path)
{
    // An empty path becomes "/", and "game" becomes "/game/". The closing slash keeps "/gamers"
    // from counting as under the base.
    if (path.empty() || path.front() != '/')
        path.insert (path.begin(), '/');
    if (path.back() != '/')
        path += '/';
    return path;
}

} // namespace

Routes::Routes (std::string basePath) : base (NormalisedBasePath (std::move (basePath))) {}

void Routes::add (std::string method, std::string relativePath, Handler handler, Lane lane, Recogniser recognised)
{
    routes.push_back (
        { std::move (method), std::move (relativePath), std::move (handler), lane, std::move (recognised) });
}

const Routes::Route* Routes::find (const std::string& method, const std::string& path) const
{
    if (! underBase (path))
        return nullptr;
    const auto& wanted = method == "HEAD" ? std::string ("GET") : method;
    // The first match wins, so an exact path must be added before a '*' route that covers it. The
    // pointer leads into the vector and does not outlast an add() that reallocates it.
    for (const auto& route : routes)
        if (route.method == wanted && matches (route, path))
            return &route;
    return nullptr;
}

std::string Routes::allowedMethods (const std::string& path) const
{
    std::string allowed;
    if (! underBase (path))
        return allowed;
    for (const auto& route : routes)
        if (matches (route, path) && allowed.find (route.method) == std::string::npos)
        {
            allowed += (allowed.empty() ? "" : ", ") + route.method;
            if (route.method == "GET")
                allowed += ", HEAD";
        }
    return allowed;
}

bool Routes::underBase (const std::string& path) const
{
    return path.compare (0, base.size(), base) == 0;
}

bool Routes::matches (const Route& route, const std::string& path) const
{
    const auto relative = std::string_view (path).substr (base.size());
    const std::string_view name = route.name;
    if (! name.empty() && name.back() == '*')
        return relative.substr (0, name.size() - 1) == name.substr (0, name.size() - 1);
    return relative == name;
}

} // namespace prismara
