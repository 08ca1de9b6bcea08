#pragma once

#include <QByteArray>
#include <QString>

#include <sys/types.h>

namespace krellix {

// An item of the disk as the user chose it: the file, folder or link that its path named when
// the user was asked about it, whatever that name leads to by the time the answer comes. The
// item is held open meanwhile, so that the system cannot give its number to a file written
// later under the same name.
class ChosenItem
{
public:
    ChosenItem() = default;
    // The item `path` names now, a link itself rather than what it leads to. A path that
    // names nothing gives an item that does not exist, with the errno of why.
    explicit ChosenItem(const QString& path);
    ~ChosenItem();
    ChosenItem(ChosenItem&& other) noexcept;
    ChosenItem& operator=(ChosenItem&& other) noexcept;

    bool exists() const { return fd_ >= 0; }
    int error() const { return error_; }
    // As the system knows it, without trailing slashes.
    const QByteArray& path() const { return path_; }
    dev_t device() const { return device_; }
    bool isFolder() const { return folder_; }

    // Whether the entry `name` of the folder `folderFd` is this item.
    bool isEntry(int folderFd, const char* name) const;

private:
    void release();

    QByteArray path_;
    int fd_ = -1;
    int error_ = 0;
    dev_t device_ = 0;
    ino_t inode_ = 0;
    bool folder_ = false;
};

// What became of an operation on a chosen item.
enum class ChosenOutcome
{
    Done,
    Failed,  // the system refused it: errno says why
    Changed, // its path names another item now, or none: nothing was done
};

// Gives the chosen item the name `toName` in the folder `toFolderFd`, replacing nothing there,
// only while its path still names it. There is no rename by identity: the entry is checked,
// renamed, and checked again under its new name; an item that another program put in its
// place between the two is given its name back.
ChosenOutcome moveChosen(const ChosenItem& item, int toFolderFd, const QByteArray& toName);

} // namespace krellix
