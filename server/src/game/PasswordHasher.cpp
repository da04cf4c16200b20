/*
 * Hashes and checks passwords with libsodium while bounding how many such calls run at once. Each
 * call builds a Slot, which blocks until its queue has room and gives the place back when the call
 * ends, even by an exception. verifyNothing() goes through verify() with a hash made in the
 * constructor.
 */
#include "game/PasswordHasher.h"

#include <algorithm>
#include <sodium.h>
#include <stdexcept>

namespace prismara
{

// Holds one of a queue's slots for the lifetime of a hash or verification.
class PasswordHasher::Slot
{
public:
    Slot (Queue& queue, Turn turn) : queue (queue)
    {
        const bool first = turn == Turn::first;
        std::unique_lock<std::mutex> lock (queue.mutex);
        // Counted before waiting, so that callers in order see it and hold back even when a slot
        // is free.
        queue.waitingFirst += first ? 1 : 0;
        // The wait releases the mutex and tests the condition again at each wake-up, so a wake-up
        // without a free slot does no harm.
        queue.slotFreed.wait (lock, [&] { return queue.freeSlots > 0 && (first || queue.waitingFirst == 0); });
        queue.waitingFirst -= first ? 1 : 0;
        --queue.freeSlots;
    }

    ~Slot()
    {
        {
            std::lock_guard<std::mutex> lock (queue.mutex);
            ++queue.freeSlots;
        }
        // All, since the one a single notice woke might have to wait for a first one.
        queue.slotFreed.notify_all();
    }

    // A copy would give the same slot back twice.
    Slot (const Slot&) = delete;
    Slot& operator= (const Slot&) = delete;

private:
    Queue& queue;
};

PasswordHasher::PasswordHasher (Strength strength, int maxConcurrentVerifications, int maxConcurrentNewHashes)
    : opsLimit (strength == Strength::interactive ? crypto_pwhash_OPSLIMIT_INTERACTIVE : crypto_pwhash_OPSLIMIT_MIN),
      memLimit (strength == Strength::interactive ? crypto_pwhash_MEMLIMIT_INTERACTIVE : crypto_pwhash_MEMLIMIT_MIN),
      verifications{ std::max (1, maxConcurrentVerifications), {}, {} }, newHashes{
          std::max (1, maxConcurrentNewHashes), {}, {}
      }
{
    if (sodium_init() < 0)
        throw std::runtime_error ("libsodium could not be initialised");
    // Needs sodium_init() and the newHashes queue to be ready. It is made with the same limits as
    // new accounts' hashes, so checking against it costs as much.
    decoyHash = hash ("decoy password that no account has");
}

std::string PasswordHasher::hash (const std::string& password)
{
    char out[crypto_pwhash_STRBYTES];
    Slot slot (newHashes, Turn::inOrder);
    if (crypto_pwhash_str_alg (out, password.data(), password.size(), opsLimit, memLimit,
                               crypto_pwhash_ALG_ARGON2ID13) != 0)
        throw std::runtime_error ("out of memory while hashing a password");
    return out;
}

bool PasswordHasher::verify (const std::string& storedHash, const std::string& password, Turn turn)
{
    Slot slot (verifications, turn);
    // The stored string carries its own salt and limits, so hashes made at another strength still
    // verify.
    return crypto_pwhash_str_verify (storedHash.c_str(), password.data(), password.size()) == 0;
}

void PasswordHasher::verifyNothing (const std::string& password)
{
    verify (decoyHash, password);
}

} // namespace prismara
