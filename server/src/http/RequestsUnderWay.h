#pragma once

#include <atomic>
#include <functional>
#include <optional>

namespace prismara
{

// Counts the requests under way (from their headers' arrival until their reply is
// written), so that a stopping server finishes them before it ends its I/O.
class RequestsUnderWay
{
public:
    // One request's place in the count, given back when the ticket is destroyed.
    class Ticket
    {
    public:
        Ticket (Ticket&& other) noexcept;
        Ticket& operator= (Ticket&& other) noexcept;
        ~Ticket();
        Ticket (const Ticket&) = delete;
        Ticket& operator= (const Ticket&) = delete;

    private:
        friend class RequestsUnderWay;
        explicit Ticket (RequestsUnderWay& owner) : owner (&owner) {}

        RequestsUnderWay* owner;
    };

    // whenFinished is called once, on whichever thread ends the last request after stop().
    explicit RequestsUnderWay (std::function<void()> whenFinished);
    RequestsUnderWay (const RequestsUnderWay&) = delete;
    RequestsUnderWay& operator= (const RequestsUnderWay&) = delete;

    // A ticket for a request that has just arrived, or none once the server is stopping.
    std::optional<Ticket> begin();
    // Takes no new requests from now on; calls whenFinished when none is under way.
    void stop();
    bool stopping() const { return stopped.load(); }

private:
    void end();
    void finish();

    const std::function<void()> whenFinished;
    std::atomic<int> count{ 0 };
    std::atomic<bool> stopped{ false };
    std::atomic<bool> finished{ false };
};

} // namespace prismara
