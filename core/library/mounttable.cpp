/*
 * Turns the kernel's mount table into two lists, the mount points and the device numbers of the
 * kernel's own file systems, which the queries then search from start to end. A table that could
 * not be read, or was empty, makes hasMountInside answer true for every folder, while
 * isKernelFileSystem answers false. The check of a folder's file system type does not use the
 * table but asks the system through the open descriptor.
 */
#include "core/library/mounttable.h"

#include <linux/magic.h>
#include <sys/sysmacros.h>
#include <sys/vfs.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <fstream>
#include <iterator>
#include <string>

namespace krellix::library {

namespace {

// Compared whole with the type field. tmpfs is not listed, so folders on it are not taken for the
// kernel's.
constexpr std::array<std::string_view, 19> PseudoTypes = {
    "proc",      "sysfs",  "devtmpfs", "devpts",      "cgroup",     "cgroup2", "debugfs",
    "tracefs",   "bpf",    "pstore",   "configfs",    "securityfs", "fusectl", "mqueue",
    "hugetlbfs", "autofs", "efivarfs", "binfmt_misc", "rpc_pipefs",
};

// The "major:minor" field of a mountinfo line.
bool parseDevice(std::string_view field, dev_t& device)
{
    const std::size_t colon = field.find(':');
    if (colon == std::string_view::npos)
        return false;
    unsigned major = 0;
    unsigned minor = 0;
    const char* begin = field.data();
    if (std::from_chars(begin, begin + colon, major).ec != std::errc() ||
        std::from_chars(begin + colon + 1, begin + field.size(), minor).ec != std::errc())
        return false;
    device = makedev(major, minor);
    return true;
}

// A mount point as mountinfo writes it: space, tab, newline and backslash as three octal
// digits after a backslash.
std::string decodedMountPoint(std::string_view field)
{
    std::string path;
    path.reserve(field.size());
    for (std::size_t i = 0; i < field.size(); ++i) {
        unsigned code = 0;
        // All three characters after the backslash must be octal digits, or the backslash is kept
        // as it stands. "\040" gives 32, a space; the loop's own step adds the fourth character to
        // the three skipped here.
        if (field[i] == '\\' && i + 3 < field.size() &&
            std::from_chars(field.data() + i + 1, field.data() + i + 4, code, 8).ptr ==
                field.data() + i + 4) {
            path += char(code);
            i += 3;
        } else {
            path += field[i];
        }
    }
    return path;
}

} // namespace

MountTable MountTable::mounted()
{
    // The scanning thread's own view, should it have mounts of its own.
    std::ifstream table("/proc/thread-self/mountinfo");
    if (!table)
        return {};
    const std::string text((std::istreambuf_iterator<char>(table)),
                           std::istreambuf_iterator<char>());
    return fromMountInfo(text);
}

MountTable MountTable::fromMountInfo(std::string_view mountInfo)
{
    // A line: id, parent id, major:minor, root, mount point, options, optional fields, "-",
    // file system type, source, super options.
    MountTable found;
    found.read_ = !mountInfo.empty();
    while (!mountInfo.empty()) {
        // A last line without a newline ends at the end of the text.
        const std::size_t end = std::min(mountInfo.find('\n'), mountInfo.size());
        const std::string_view line = mountInfo.substr(0, end);
        mountInfo.remove_prefix(std::min(end + 1, mountInfo.size()));

        const std::size_t first = line.find(' ');
        const std::size_t second = line.find(' ', first + 1);
        const std::size_t third = line.find(' ', second + 1);
        const std::size_t fourth = line.find(' ', third + 1);
        const std::size_t fifth = line.find(' ', fourth + 1);
        // The number of optional fields varies, so the type is found from the separator rather
        // than by counting. Spaces within a mount point are escaped, so its text cannot be
        // mistaken for one.
        const std::size_t separator = line.find(" - ");
        if (fifth == std::string_view::npos || separator == std::string_view::npos)
            continue;
        // In "25 30 0:22 / /proc rw - proc proc rw" the fourth space is at 12 and the fifth at 18,
        // which gives the 5 characters of "/proc".
        found.mountPoints_.push_back(
            decodedMountPoint(line.substr(fourth + 1, fifth - fourth - 1)));
        const std::string_view rest = line.substr(separator + 3);
        const std::string_view type = rest.substr(0, rest.find(' '));
        dev_t device = 0;
        if (std::find(PseudoTypes.begin(), PseudoTypes.end(), type) != PseudoTypes.end() &&
            parseDevice(line.substr(second + 1, third - second - 1), device))
            found.kernelDevices_.push_back(device);
    }
    return found;
}

bool MountTable::isKernelFileSystem(dev_t device) const
{
    return std::find(kernelDevices_.begin(), kernelDevices_.end(), device) != kernelDevices_.end();
}

bool MountTable::hasMountInside(std::string_view folder) const
{
    if (!read_)
        return true;
    while (folder.size() > 1 && folder.back() == '/')
        folder.remove_suffix(1);
    // The root becomes empty so that the slash test below falls on the first character of each
    // mount point.
    const std::string_view start = folder == "/" ? std::string_view() : folder;
    return std::any_of(mountPoints_.begin(), mountPoints_.end(), [start](std::string_view point) {
        // The slash keeps out siblings and the length keeps out the folder itself: for "/a/b", the
        // point "/a/b/c" counts, but "/a/bc" and "/a/b" do not.
        return point.size() > start.size() + 1 && point.starts_with(start) &&
               point[start.size()] == '/';
    });
}

bool listingsNameFolders(int fd)
{
    struct statfs fileSystem;
    if (::fstatfs(fd, &fileSystem) != 0)
        return false;
    const auto type = fileSystem.f_type;
    // ext2 and ext3 share ext4's magic number, so they pass as well.
    return type == EXT4_SUPER_MAGIC || type == XFS_SUPER_MAGIC || type == TMPFS_MAGIC;
}

} // namespace krellix::library
