#include "http/RequestsUnderWay.h"

#include <utility>

namespace prismara
{

RequestsUnderWay::Ticket::Ticket (Ticket&& other) noexcept : owner (std::exchange (other.owner, nullptr)) {}

RequestsUnderWay::Ticket& RequestsUnderWay::Ticket::operator= (Ticket&& other) noexcept
{
    if (this != &other)
    {
        if (owner != nullptr)
            owner->end();
        owner = std::exchange (other.owner, nullptr);
    }
    return *this;
}

RequestsUnderWay::Ticket::~Ticket()
{
    if (owner != nullptr)
        owner->end();
}

RequestsUnderWay::RequestsUnderWay (std::function<void()> whenFinished) : whenFinished (std::move (whenFinished)) {}

// The count is raised before the stop flag is read, and stop() sets the flag before it
// reads the count: so either the request sees the stop, or stop() sees the request.
std::optional<RequestsUnderWay::Ticket> RequestsUnderWay::begin()
{
    ++count;
    Ticket ticket (*this);
    if (stopped.load())
        return std::nullopt;
    return ticket;
}

void RequestsUnderWay::stop()
{
    stopped.store (true);
    if (count.load() == 0)
        finish();
}

void RequestsUnderWay::end()
{
    if (--count == 0 && stopped.load())
        finish();
}

void RequestsUnderWay::finish()
{
    if (! finished.exchange (true))
        whenFinished();
}

} // namespace prismara
