#include "game/PasswordHasher.h"

#include <sodium.h>
#include <stdexcept>

namespace prismara
{

// Holds one of the hasher's slots for the lifetime of a hash or verification.
class PasswordHasher::Slot
{
public:
    explicit Slot (PasswordHasher& owner) : owner (owner)
    {
        std::unique_lock<std::mutex> lock (owner.slotMutex);
        owner.slotFreed.wait (lock, [&] { return owner.freeSlots > 0; });
        --owner.freeSlots;
    }

    ~Slot()
    {
        {
            std::lock_guard<std::mutex> lock (owner.slotMutex);
            ++owner.freeSlots;
        }
        owner.slotFreed.notify_one();
    }

    Slot (const Slot&) = delete;
    Slot& operator= (const Slot&) = delete;

private:
    PasswordHasher& owner;
};

PasswordHasher::PasswordHasher (Strength strength, int maxConcurrentHashes)
    : opsLimit (strength == Strength::interactive ? crypto_pwhash_OPSLIMIT_INTERACTIVE : crypto_pwhash_OPSLIMIT_MIN),
      memLimit (strength == Strength::interactive ? crypto_pwhash_MEMLIMIT_INTERACTIVE : crypto_pwhash_MEMLIMIT_MIN),
      freeSlots (maxConcurrentHashes < 1 ? 1 : maxConcurrentHashes)
{
    if (sodium_init() < 0)
        throw std::runtime_error ("libsodium could not be initialised");
    decoyHash = hash ("decoy password that no account has");
}

std::string PasswordHasher::hash (const std::string& password)
{
    char out[crypto_pwhash_STRBYTES];
    Slot slot (*this);
    if (crypto_pwhash_str_alg (out, password.data(), password.size(), opsLimit, memLimit,
                               crypto_pwhash_ALG_ARGON2ID13) != 0)
        throw std::runtime_error ("out of memory while hashing a password");
    return out;
}

bool PasswordHasher::verify (const std::string& storedHash, const std::string& password)
{
    Slot slot (*this);
    return crypto_pwhash_str_verify (storedHash.c_str(), password.data(), password.size()) == 0;
}

void PasswordHasher::verifyNothing (const std::string& password)
{
    verify (decoyHash, password);
}

} // namespace prismara
