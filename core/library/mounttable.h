#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>
#include <vector>

namespace krellix::library {

// What a scan of the demo folder needs to know of the mounted file systems.
class MountTable
{
public:
    // The mount table of the running system; empty when it cannot be read.
    static MountTable mounted();
    // From the text of a mount table in the kernel's mountinfo form.
    static MountTable fromMountInfo(std::string_view mountInfo);

    // True for the devices of the kernel's own file systems (proc, sysfs, devtmpfs, cgroup
    // ...): their folders describe the running system, hold no demos, and some never end.
    bool isKernelFileSystem(dev_t device) const;
    // True when a file system is mounted on a folder inside `folder` (a whole path without
    // links), or when the table could not be read.
    bool hasMountInside(std::string_view folder) const;

private:
    bool read_ = false;
    std::vector<dev_t> kernelDevices_;
    std::vector<std::string> mountPoints_;
};

// True when the open folder `fd` lies on a file system whose listings name every subfolder
// by its own inode number and whose changes the kernel reports in full: ext4, XFS and tmpfs.
// Not btrfs, whose subvolumes are numbered on devices of their own, nor overlays, which may
// list other numbers than those of the folders they show.
bool listingsNameFolders(int fd);

} // namespace krellix::library
