#pragma once

#include <sys/types.h>

#include <string_view>
#include <vector>

namespace krellix {

// The devices of the kernel's own file systems (proc, sysfs, devtmpfs, cgroup ...): their
// folders describe the running system, hold no demos, and some never end.
class PseudoFileSystems
{
public:
    // From the mount table of the running system; empty when it cannot be read.
    static PseudoFileSystems mounted();
    // From the text of a mount table in the kernel's mountinfo form.
    static PseudoFileSystems fromMountInfo(std::string_view mountInfo);

    bool contains(dev_t device) const;

private:
    std::vector<dev_t> devices_;
};

} // namespace krellix
