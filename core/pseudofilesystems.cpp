/*
 * Turns mount table text into a list of device numbers and tells whether a given device is among
 * them. The file system type decides whether a line counts, and only then is its device number
 * parsed. The list is fixed when built: file systems mounted later are missing from it.
 */
#include "core/pseudofilesystems.h"

#include <sys/sysmacros.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <fstream>
#include <iterator>
#include <string>

namespace krellix {

namespace {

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

} // namespace

PseudoFileSystems PseudoFileSystems::mounted()
{
    std::ifstream table("/proc/self/mountinfo");
    // Read to the end by iterator, since files under /proc report a size of 0. A failed open gives
    // empty text and so an empty list.
    const std::string text((std::istreambuf_iterator<char>(table)),
                           std::istreambuf_iterator<char>());
    return fromMountInfo(text);
}

PseudoFileSystems PseudoFileSystems::fromMountInfo(std::string_view mountInfo)
{
    // A line: id, parent id, major:minor, root, mount point, options, optional fields, "-",
    // file system type, source, super options.
    PseudoFileSystems found;
    while (!mountInfo.empty()) {
        const std::size_t end = std::min(mountInfo.find('\n'), mountInfo.size());
        const std::string_view line = mountInfo.substr(0, end);
        mountInfo.remove_prefix(std::min(end + 1, mountInfo.size()));

        const std::size_t first = line.find(' ');
        const std::size_t second = line.find(' ', first + 1);
        const std::size_t third = line.find(' ', second + 1);
        // The optional fields vary in number, so the type is found from this separator and not by
        // counting spaces.
        const std::size_t separator = line.find(" - ");
        if (third == std::string_view::npos || separator == std::string_view::npos)
            continue;
        const std::string_view rest = line.substr(separator + 3);
        const std::string_view type = rest.substr(0, rest.find(' '));
        dev_t device = 0;
        // In "25 30 0:23 / /sys rw - sysfs sysfs rw" the first three spaces are at 2, 5 and 10, so
        // the device field is the 4 characters from 6, "0:23". A device mounted twice is listed
        // twice, which contains() does not mind.
        if (std::find(PseudoTypes.begin(), PseudoTypes.end(), type) != PseudoTypes.end() &&
            parseDevice(line.substr(second + 1, third - second - 1), device))
            found.devices_.push_back(device);
    }
    return found;
}

bool PseudoFileSystems::contains(dev_t device) const
{
    return std::find(devices_.begin(), devices_.end(), device) != devices_.end();
}

} // namespace krellix
