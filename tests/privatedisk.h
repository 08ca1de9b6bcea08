#pragma once

#include <QByteArray>
#include <QString>

namespace krellix::test {

// A small disk of a test's own: a tmpfs over a folder, in a mount namespace of the calling
// thread's own, which the threads it starts meanwhile share, so that a test can fill it or
// make it read-only. Mounting takes the right to (the superuser's); where it is missing,
// mount() fails and error() says why. The disk goes with the object, and the thread back to
// the file systems it saw before.
class PrivateDisk
{
public:
    PrivateDisk() = default;
    PrivateDisk(const PrivateDisk&) = delete;
    PrivateDisk& operator=(const PrivateDisk&) = delete;
    ~PrivateDisk();

    bool mount(const QString& folder, int kilobytes);
    QString error() const { return error_; }

    // Writes the disk full, and takes that back.
    bool fill();
    bool makeRoom();
    bool makeReadOnly();

private:
    bool failed(const char* what);

    QByteArray folder_;
    QString error_;
    int formerNamespace_ = -1;
    bool mounted_ = false;
};

} // namespace krellix::test
