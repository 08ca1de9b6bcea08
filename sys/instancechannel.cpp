#include "sys/instancechannel.h"

#include "sys/singleinstance.h"

#include <QFile>
#include <QSocketNotifier>

#include <cerrno>
#include <cstring>
#include <optional>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace krellix {

namespace {

// Words are ended by a zero byte; a message is never larger than a path or two.
constexpr qsizetype LargestMessage = 64 * 1024;

bool addressOf(const QByteArray& path, sockaddr_un& address)
{
    address = {};
    address.sun_family = AF_UNIX;
    if (path.isEmpty() || size_t(path.size()) >= sizeof(address.sun_path))
        return false;
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    return true;
}

bool isThisUsers(int socket)
{
    ucred peer = {};
    socklen_t size = sizeof(peer);
    return ::getsockopt(socket, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 &&
           peer.uid == ::geteuid();
}

// The entry at `path` itself, a link not followed; none when there is nothing.
std::optional<struct stat> entryAt(const QByteArray& path)
{
    struct stat info = {};
    if (::lstat(path.constData(), &info) != 0)
        return std::nullopt;
    return info;
}

} // namespace

InstanceChannel::InstanceChannel(QObject* parent) : QObject(parent) {}

InstanceChannel::~InstanceChannel()
{
    if (listening_ < 0)
        return;
    delete notifier_;
    ::close(listening_);
    ::unlink(path_.constData());
}

QString InstanceChannel::socketPath()
{
    QString lock = SingleInstance::lockPath();
    if (!lock.endsWith(QStringLiteral(".lock")))
        return {};
    lock.chop(5);
    const QString path = lock + QStringLiteral(".socket");
    sockaddr_un address;
    return addressOf(QFile::encodeName(path), address) ? path : QString();
}

bool InstanceChannel::listen(const QString& path)
{
    sockaddr_un address;
    path_ = QFile::encodeName(path);
    if (listening_ >= 0 || !addressOf(path_, address))
        return false;
    // The name is the lock holder's: what this user left under it (the socket of one that
    // crashed, a file, a link, which is removed and never followed) makes way. A folder, or
    // anything of another user's, stays, and the channel is not served.
    if (const std::optional<struct stat> taken = entryAt(path_)) {
        if (S_ISDIR(taken->st_mode) || taken->st_uid != ::geteuid() ||
            ::unlink(path_.constData()) != 0)
            return false;
    }
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return false;
    // Made closed to others from the start: no moment in which another user could connect.
    const mode_t mask = ::umask(077);
    const bool bound =
        ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
    ::umask(mask);
    if (!bound || ::listen(fd, 8) != 0) {
        ::close(fd);
        return false;
    }
    listening_ = fd;
    notifier_ = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &InstanceChannel::accept);
    return true;
}

void InstanceChannel::accept()
{
    for (;;) {
        const int connection = ::accept4(listening_, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0)
            return;
        if (isThisUsers(connection))
            readFrom(connection);
        ::close(connection);
    }
}

void InstanceChannel::readFrom(int connection)
{
    // The sender writes its few words at once and closes: the reading ends at once too, and a
    // sender that stalls is given up after a second rather than holding the window.
    const timeval wait{1, 0};
    ::setsockopt(connection, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof(wait));
    QByteArray message;
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(connection, buffer, sizeof(buffer));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0 || message.size() + got > LargestMessage)
            return;
        if (got == 0)
            break;
        message.append(buffer, got);
    }
    if (!message.endsWith('\0'))
        return; // cut off: not handed over whole
    message.chop(1);
    emit received(message.split('\0'));
}

bool InstanceChannel::send(const QList<QByteArray>& words, const QString& path)
{
    sockaddr_un address;
    if (!addressOf(QFile::encodeName(path), address))
        return false;
    // Only a socket of this user's is a running Krellix: a link is not followed to one.
    const std::optional<struct stat> entry = entryAt(QFile::encodeName(path));
    if (!entry || !S_ISSOCK(entry->st_mode) || entry->st_uid != ::geteuid())
        return false;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    bool sent = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0 &&
                isThisUsers(fd);
    QByteArray message;
    for (const QByteArray& word : words)
        message += word + '\0';
    for (qsizetype written = 0; sent && written < message.size();) {
        // Not a signal that would end the program when the other end has gone.
        const ssize_t done = ::send(fd, message.constData() + written,
                                    size_t(message.size() - written), MSG_NOSIGNAL);
        if (done < 0 && errno == EINTR)
            continue;
        sent = done > 0;
        written += done;
    }
    ::close(fd);
    return sent;
}

} // namespace krellix
