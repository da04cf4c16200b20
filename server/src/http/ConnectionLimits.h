#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

namespace prismara
{

// Counts the open connections per client (an IPv4 address, or an IPv6 /64, which one client
// usually holds whole) and in all, so that neither one client nor a crowd of them can hold
// every socket the server has.
class ConnectionLimits
{
public:
    // One open connection's place in the counts, given back when the slot is destroyed.
    class Slot
    {
    public:
        Slot (Slot&& other) noexcept;
        Slot& operator= (Slot&& other) noexcept;
        ~Slot();
        Slot (const Slot&) = delete;
        Slot& operator= (const Slot&) = delete;

    private:
        friend class ConnectionLimits;
        Slot (ConnectionLimits& limits, std::optional<std::string> cappedAddress);

        ConnectionLimits* limits;
        std::optional<std::string> cappedAddress;
    };

    ConnectionLimits (int perAddress, int total);
    ConnectionLimits (const ConnectionLimits&) = delete;
    ConnectionLimits& operator= (const ConnectionLimits&) = delete;

    // A slot for a new connection from the (canonical) address, or none when a cap is
    // reached. An uncapped address (a trusted proxy's) counts towards the total only.
    std::optional<Slot> admit (const std::string& address, bool capAddress);

private:
    void release (const std::optional<std::string>& cappedAddress);

    const int perAddress;
    const int total;
    std::mutex mutex;
    std::unordered_map<std::string, int> openPerAddress;
    int open = 0;
};

} // namespace prismara
