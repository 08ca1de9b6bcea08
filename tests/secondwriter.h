#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>

namespace krellix::test {

// Another program writing a file, as the game records a demo or a download comes in: a process
// of its own that holds the file open for writing from its start until finish().
class SecondWriter
{
public:
    // Starts the writer; false from started() when it could not make the file.
    explicit SecondWriter(const QString& path);
    ~SecondWriter();
    SecondWriter(const SecondWriter&) = delete;
    SecondWriter& operator=(const SecondWriter&) = delete;

    bool started() const { return started_; }
    // Writes `bytes` at the end of the file; true once they are in it.
    bool write(const QByteArray& bytes);
    // Closes the file and ends the process; true when it ended well.
    bool finish();

private:
    bool fileHasReached(qint64 size) const;

    QString path_;
    QProcess process_;
    qint64 written_ = 0;
    bool started_ = false;
};

} // namespace krellix::test
