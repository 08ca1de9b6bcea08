/*
 * Feeds bytes to a separate cat process and watches the file's size on disk, so that a caller goes
 * on only once they have arrived.
 */
#include "tests/secondwriter.h"

#include <QFileInfo>
#include <QTest>

namespace krellix::test {

SecondWriter::SecondWriter(const QString& path) : path_(path)
{
    // cat writes what it reads as it reads it; the shell's redirection makes the file.
    process_.start(QStringLiteral("sh"),
                   {QStringLiteral("-c"), QStringLiteral("exec cat > \"$0\""), path});
    // A started sh has not necessarily opened the file yet, so existence is awaited as well.
    started_ = process_.waitForStarted(5000) && fileHasReached(0);
}

SecondWriter::~SecondWriter()
{
    if (process_.state() != QProcess::NotRunning)
        finish();
}

bool SecondWriter::write(const QByteArray& bytes)
{
    if (process_.write(bytes) != bytes.size())
        return false;
    // The file must reach the running total: after writes of 3 and 4 bytes, 7.
    written_ += bytes.size();
    return process_.waitForBytesWritten(5000) && fileHasReached(written_);
}

bool SecondWriter::finish()
{
    process_.closeWriteChannel();
    return process_.waitForFinished(5000) && process_.exitStatus() == QProcess::NormalExit &&
           process_.exitCode() == 0;
}

bool SecondWriter::fileHasReached(qint64 size) const
{
    return QTest::qWaitFor([&] {
        const QFileInfo file(path_);
        return file.exists() && file.size() >= size;
    });
}

} // namespace krellix::test
