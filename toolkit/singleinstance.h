#pragma once

#include <QString>

namespace krellix {

// Only one Krellix runs per user: an advisory lock on a file in the runtime directory. The
// system releases it when the holder ends, so a crashed instance leaves nothing locked.
class SingleInstance
{
public:
    SingleInstance() = default;
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // True when this instance now holds the lock; false when another instance holds it.
    bool acquire();

    static QString lockPath();

private:
    int fd_ = -1;
};

} // namespace krellix
