/*
 * Admits connections against a total and a per-client cap, and ties each admitted one to a slot
 * whose destruction lowers the same counts. Slots point back at the limits object, which must
 * therefore outlive them. One mutex guards both counts.
 */
#include "http/ConnectionLimits.h"

#include "domain/AddressPrefix.h"

#include <utility>

namespace prismara
{

ConnectionLimits::Slot::Slot (ConnectionLimits& limits, std::optional<std::string> cappedAddress)
    : limits (&limits), cappedAddress (std::move (cappedAddress))
{
}

ConnectionLimits::Slot::Slot (Slot&& other) noexcept
    : limits (std::exchange (other.limits, nullptr)), cappedAddress (std::move (other.cappedAddress))
{
}

ConnectionLimits::Slot& ConnectionLimits::Slot::operator= (Slot&& other) noexcept
{
    if (this != &other)
    {
        // The place held so far is given back before the new one is taken over, or its count would
        // never fall.
        if (limits != nullptr)
            limits->release (cappedAddress);
        limits = std::exchange (other.limits, nullptr);
        cappedAddress = std::move (other.cappedAddress);
    }
    return *this;
}

ConnectionLimits::Slot::~Slot()
{
    if (limits != nullptr)
        limits->release (cappedAddress);
}

ConnectionLimits::ConnectionLimits (int perAddress, int total) : perAddress (perAddress), total (total) {}

std::optional<ConnectionLimits::Slot> ConnectionLimits::admit (const std::string& address, bool capAddress)
{
    std::lock_guard<std::mutex> lock (mutex);
    if (open >= total)
        return std::nullopt;
    std::optional<std::string> group;
    if (capAddress)
    {
        group = AddressPrefix::Client (address);
        int& fromGroup = openPerAddress[*group];
        if (fromGroup >= perAddress)
            return std::nullopt;
        // Counts rise only after both checks pass. With a cap of 2, a client's third connection
        // finds 2 and is refused with nothing to undo.
        ++fromGroup;
    }
    ++open;
    // Moving this temporary into the optional nulls its limits pointer, so its destructor does not
    // call release, which would lock the mutex already held here.
    return Slot (*this, std::move (group));
}

void ConnectionLimits::release (const std::optional<std::string>& cappedAddress)
{
    std::lock_guard<std::mutex> lock (mutex);
    --open;
    if (! cappedAddress)
        return;
    const auto entry = openPerAddress.find (*cappedAddress);
    if (--entry->second == 0)
        openPerAddress.erase (entry);
}

} // namespace prismara
