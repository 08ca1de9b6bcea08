#pragma once

#include <QString>

namespace krellix {

// Only one Krellix runs per user: an advisory lock on a file in the runtime directory. The
// system releases it when the holder ends, so a crashed instance leaves nothing locked.
// A runtime directory open to other users holds a folder of the user's own for it; without a
// runtime directory the lock lies in such a folder inside the shared temporary folder. Where
// no lock can be taken there, one in the user's config folder stands in, so that a second
// start is still refused.
class SingleInstance
{
public:
    SingleInstance() = default;
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // True when this instance now holds the lock; false when another instance holds it.
    bool acquire();

    // The lock file in a folder only this user can change: the runtime directory or a private
    // folder in it, else the private folder in the shared temporary folder (made when
    // missing). Empty when no such folder is safely ours.
    static QString lockPath();
    // The lock file in the user's config folder, for when none can be taken at lockPath().
    static QString fallbackLockPath();

private:
    int fd_ = -1;
};

} // namespace krellix
