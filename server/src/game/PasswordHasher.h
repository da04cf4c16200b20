#pragma once

#include <condition_variable>
#include <mutex>
#include <string>

namespace prismara
{

// Argon2id password hashes (libsodium). Each interactive hash takes 64 MiB, so only a
// few run at once; the rest wait their turn. Hashing new passwords and verifying log-ins
// wait in separate queues, so a flood of new accounts cannot hold up log-ins.
class PasswordHasher
{
public:
    // interactive: libsodium's interactive preset, for production.
    // minimal: the cheapest preset, for tests that create many accounts.
    enum class Strength
    {
        interactive,
        minimal
    };

    PasswordHasher (Strength strength, int maxConcurrentVerifications, int maxConcurrentNewHashes = 1);

    // Which verification takes the next free slot: a returning player's log-in goes before
    // the strangers' waiting for one, so a flood of strangers delays it by one hash at most.
    enum class Turn
    {
        inOrder,
        first
    };

    std::string hash (const std::string& password);
    bool verify (const std::string& storedHash, const std::string& password, Turn turn = Turn::inOrder);

    // Spends the time of one verification without a stored hash, so a log-in under an
    // unknown name takes as long as one with a wrong password.
    void verifyNothing (const std::string& password);

private:
    struct Queue
    {
        int freeSlots;
        std::mutex mutex;
        std::condition_variable slotFreed;
        // Waiting with Turn::first; the others wait while any does.
        int waitingFirst = 0;
    };
    class Slot;

    unsigned long long opsLimit;
    std::size_t memLimit;
    Queue verifications;
    Queue newHashes;
    std::string decoyHash;
};

} // namespace prismara
