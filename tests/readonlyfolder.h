#pragma once

#include <QByteArray>
#include <QString>

namespace krellix::test {

// A folder in which no file can be made, for root too (through the immutable attribute), while
// this lives.
class ReadOnlyFolder
{
public:
    explicit ReadOnlyFolder(const QString& path);
    ~ReadOnlyFolder();
    ReadOnlyFolder(const ReadOnlyFolder&) = delete;
    ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;

    // False where the file system cannot make it so.
    bool made() const { return made_; }

private:
    bool setImmutable(bool on);

    QByteArray path_;
    bool made_ = false;
};

} // namespace krellix::test
