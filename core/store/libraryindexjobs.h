#pragma once

// How the library index runs its jobs, for the files that hold its queries.

#include "core/store/libraryindex.h"

namespace krellix::store {

template <typename Job> bool LibraryIndex::guarded(Job job, bool retry)
{
    for (int attempt = 0; attempt < (retry ? 2 : 1); ++attempt) {
        if (!isOpen())
            return false;
        connection_->lastFailure = 0;
        const bool done = job(*connection_);
        if (!connection_->damaged)
            return done;
        startAfresh();
    }
    return false;
}

template <typename Job> bool LibraryIndex::changing(Job job, bool retry)
{
    if (access_ != store::IndexAccess::Writable)
        return false;
    if (guarded(job, retry))
        return true;
    // A write the disk refused: nothing more is written until the index is opened again.
    if (connection_ && !connection_->damaged) {
        const store::IndexAccess why =
            store::accessAfterFailure(filePath(), connection_->lastFailure);
        if (why != store::IndexAccess::Writable)
            access_ = why;
    }
    return false;
}

} // namespace krellix::store
