#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <list>
#include <mutex>
#include <string>
#include <unordered_map>

namespace prismara
{

// The places each player logged in from with the right password: their last few device ids
// and client addresses (an IPv4 address, an IPv6 /64). A log-in from such a place is the
// player's own far more often than a stranger's, and passes a flood of strangers' log-ins
// (the device-cookie idea, on what the protocol carries). Kept in this process's memory for
// the players who logged in most recently, at most maxPlayers of them and placesPerPlayer
// places each, as keyed 64-bit hashes (SipHash, with a key drawn at start): about 160 bytes
// a player (16 MB for 100 000), without their names or places in clear.
class ReturningPlayers
{
public:
    static constexpr std::size_t placesPerPlayer = 8;

    explicit ReturningPlayers (std::size_t maxPlayers = 100000);

    void loggedIn (const std::string& name, const std::string& deviceId, const std::string& address);
    // Whether the name logged in from the device or from the address before. Answers at once.
    bool knows (const std::string& name, const std::string& deviceId, const std::string& address) const;

private:
    using Hash = std::uint64_t;
    struct Player
    {
        std::list<Hash>::iterator recency;
        std::array<Hash, placesPerPlayer> places{};
        // The next place to write over, once all are taken.
        std::size_t next = 0;
    };

    Hash hashOf (const char* kind, const std::string& text) const;
    Hash deviceOf (const std::string& deviceId) const;
    Hash addressOf (const std::string& address) const;

    const std::size_t maxPlayers;
    unsigned char key[16];
    mutable std::mutex mutex;
    // Names, most recently logged in first.
    std::list<Hash> recency;
    std::unordered_map<Hash, Player> players;
};

} // namespace prismara
