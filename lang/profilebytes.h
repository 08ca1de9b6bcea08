#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringDecoder>

#include <optional>

namespace krellix {

// The bytes of a profile file, piece by piece, as 8-bit text: a file that starts with a UTF-16
// byte-order mark (as Notepad saves "Unicode") comes out as UTF-8, any other file as it
// stands. Only a regular file is read: a directory, a pipe or a device gives nothing, and
// opening never waits for a writer.
class ProfileBytes
{
public:
    explicit ProfileBytes(const QString& path);
    ~ProfileBytes();
    ProfileBytes(const ProfileBytes&) = delete;
    ProfileBytes& operator=(const ProfileBytes&) = delete;

    bool isOpen() const { return fd_ >= 0; }
    // The next piece; empty at the end of the file or on a read error. Valid until the next
    // call.
    QByteArrayView next();

private:
    int fd_ = -1;
    bool started_ = false;
    std::optional<QStringDecoder> utf16_;
    QByteArray chunk_;
    QByteArray converted_;
};

} // namespace krellix
