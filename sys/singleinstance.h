#pragma once

#include <QString>

namespace krellix {

// Only one Krellix runs per user: an advisory lock on a file in the runtime directory. The
// system releases it when the holder ends, so a crashed instance leaves nothing locked.
// Without a runtime directory the lock lies in a folder of the user's own inside the shared
// temporary folder; where no lock can be taken there, one in the user's config folder stands
// in, so that a second start is still refused.
class SingleInstance
{
public:
    SingleInstance() = default;
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // True when this instance now holds the lock; false when another instance holds it.
    bool acquire();

    // The lock file in the runtime directory, else in the private folder in the shared
    // temporary folder (made when missing). Empty when that folder is not safely ours.
    static QString lockPath();
    // The lock file in the user's config folder, for when none can be taken at lockPath().
    static QString fallbackLockPath();

private:
    int fd_ = -1;
};

} // namespace krellix
