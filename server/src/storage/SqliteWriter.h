#pragma once

#include "storage/GroupCommitter.h"
#include "storage/SqliteConnection.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace prismara
{

// Writes to the SQLite file on a connection of its own through a group committer: the
// writes that arrive while it commits go in together with the next commit. Opening it
// brings the file's schema up to date; it keeps the write-ahead log within its limit, and
// refuses every write once its file is gone or replaced.
class SqliteWriter
{
public:
    using Work = GroupCommitter<SqliteConnection>::Work;

    // Past walLimitBytes the write-ahead log is written back into the database after a
    // commit and, at its next reuse, cut down to that size.
    SqliteWriter (const std::string& path, std::uintmax_t walLimitBytes, CommitObserver observer = {});

    SqliteWriter (const SqliteWriter&) = delete;
    SqliteWriter& operator= (const SqliteWriter&) = delete;

    // Runs work in the next group transaction and returns once it is committed; what the
    // work or the commit threw is rethrown.
    void run (const Work& work) { committer.run (work); }

private:
    // The file a path names: its device and inode.
    struct FileIdentity
    {
        unsigned long long device = 0;
        unsigned long long inode = 0;
        bool operator== (const FileIdentity& other) const { return device == other.device && inode == other.inode; }
    };
    static FileIdentity identityOf (const std::string& path);

    std::vector<std::exception_ptr> commitBatch (const std::vector<const Work*>& batch);
    void requireOwnFile() const;
    void keepLogSmall();

    const std::string path;
    const std::uintmax_t walLimitBytes;
    // Used only by the committer's thread; declared before it so it outlives it.
    std::unique_ptr<SqliteConnection> connection;
    // The file opened. Should the path later name no file or another one (the folder was
    // deleted, the file replaced), a commit would go to a file nobody will open again.
    const FileIdentity opened;
    GroupCommitter<SqliteConnection> committer;
};

} // namespace prismara
