/*
 * Remembers as keyed hashes where players logged in from, so that a later log-in can be recognised
 * by its device or its address. loggedIn records both places and moves the player to the front of
 * the recency list; knows only reads and leaves that order alone. Each map entry holds an iterator
 * into the list, so map and list must change together under the mutex.
 */
#include "game/ReturningPlayers.h"

#include "domain/AddressPrefix.h"

#include <algorithm>
#include <sodium.h>
#include <stdexcept>

namespace prismara
{

// At least 1, since with 0 the eviction in loggedIn would read the back of an empty list.
ReturningPlayers::ReturningPlayers (std::size_t maxPlayers) : maxPlayers (std::max<std::size_t> (maxPlayers, 1))
{
    if (sodium_init() < 0)
        throw std::runtime_error ("libsodium could not be initialised");
    crypto_shorthash_keygen (key);
}

void ReturningPlayers::loggedIn (const std::string& name, const std::string& deviceId, const std::string& address)
{
    const auto nameHash = hashOf ("name", name);
    std::lock_guard<std::mutex> lock (mutex);
    auto found = players.find (nameHash);
    if (found == players.end())
    {
        if (players.size() >= maxPlayers)
        {
            // The map entry goes first, while the list's last element still supplies its key.
            players.erase (recency.back());
            recency.pop_back();
        }
        recency.push_front (nameHash);
        found = players.emplace (nameHash, Player{ recency.begin() }).first;
    }
    else
        recency.splice (recency.begin(), recency, found->second.recency);
    auto& player = found->second;
    for (const auto place : { deviceOf (deviceId), addressOf (address) })
        if (std::find (player.places.begin(), player.places.end(), place) == player.places.end())
        {
            // A place already held keeps its slot, so the one written longest ago is replaced: the
            // ninth new place wraps round to index 0.
            player.places[player.next] = place;
            player.next = (player.next + 1) % placesPerPlayer;
        }
}

bool ReturningPlayers::knows (const std::string& name, const std::string& deviceId, const std::string& address) const
{
    const auto nameHash = hashOf ("name", name);
    const auto device = deviceOf (deviceId);
    const auto client = addressOf (address);
    std::lock_guard<std::mutex> lock (mutex);
    const auto found = players.find (nameHash);
    if (found == players.end())
        return false;
    const auto& places = found->second.places;
    // Unfilled slots hold 0, so a 0 never counts as a match.
    return std::find_if (places.begin(), places.end(),
                         [&] (Hash place)
                         { return place != 0 && (place == device || place == client); }) != places.end();
}

ReturningPlayers::Hash ReturningPlayers::hashOf (const char* kind, const std::string& text) const
{
    // The kind keeps a device id and an address with the same text from sharing a hash.
    const auto input = std::string (kind) + '\n' + text;
    unsigned char out[crypto_shorthash_BYTES];
    crypto_shorthash (out, reinterpret_cast<const unsigned char*> (input.data()), input.size(), key);
    Hash hash = 0;
    for (const auto byte : out)
        hash = hash << 8 | byte;
    return hash;
}

ReturningPlayers::Hash ReturningPlayers::deviceOf (const std::string& deviceId) const
{
    return hashOf ("device", deviceId);
}

ReturningPlayers::Hash ReturningPlayers::addressOf (const std::string& address) const
{
    return hashOf ("address", AddressPrefix::Client (address));
}

} // namespace prismara
