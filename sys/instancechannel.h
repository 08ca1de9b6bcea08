#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

class QSocketNotifier;

namespace krellix {

// How a second start of Krellix hands its words (a file to open) to the one running: a local
// socket beside the single instance's lock, which the running instance serves and which only
// this user reaches. A message is a few words, handed over whole or not at all.
class InstanceChannel : public QObject
{
    Q_OBJECT

public:
    explicit InstanceChannel(QObject* parent = nullptr);
    ~InstanceChannel() override;

    // Beside SingleInstance::lockPath(); empty where there is no safe place or the path is too
    // long for a socket.
    static QString socketPath();

    // Serves the channel at `path`; for the instance that holds the lock, so that whatever
    // this user left under the name (the socket of one that crashed, a file, a link) is its to
    // replace. False when it cannot be served.
    bool listen(const QString& path = socketPath());

    // Hands `words` to the instance serving `path`; false when none does: nothing answers
    // there, or what lies there is no socket of this user's.
    static bool send(const QList<QByteArray>& words, const QString& path = socketPath());

signals:
    // Words that a second start handed over.
    void received(const QList<QByteArray>& words);

private:
    void accept();
    void readFrom(int connection);

    int listening_ = -1;
    QByteArray path_;
    QSocketNotifier* notifier_ = nullptr;
};

} // namespace krellix
