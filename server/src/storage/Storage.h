#pragma once

namespace prismara
{

class AccountStore;
class LimitBook;
class PlayStore;
class ScoreStore;
class TriStore;

// A storage back end: its ports, one per concern, and the book that counts play within limits,
// as widely shared as the storage.
class Storage
{
public:
    virtual ~Storage() = default;

    virtual AccountStore& accounts() = 0;
    virtual TriStore& tris() = 0;
    virtual PlayStore& play() = 0;
    virtual ScoreStore& scores() = 0;
    virtual LimitBook& limits() = 0;
};

} // namespace prismara
