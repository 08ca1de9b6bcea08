/*
 * Finds the home folder from the environment, or else from the password entry of the process's
 * real user.
 */
#include "core/platform/homefolder.h"

#include "core/platform/systemtext.h"

#include <pwd.h>
#include <unistd.h>

#include <vector>

namespace krellix::platform {

QString homeFolder()
{
    const QByteArray home = qgetenv("HOME");
    if (!home.isEmpty())
        return decodeSystemText(home);
    const long bufferSize = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(std::size_t(bufferSize > 0 ? bufferSize : 16384));
    passwd account{};
    passwd* found = nullptr;
    // A return of 0 with `found` still null means that the user has no entry, so both are tested.
    if (::getpwuid_r(::getuid(), &account, buffer.data(), buffer.size(), &found) != 0 || !found ||
        !found->pw_dir || found->pw_dir[0] != '/')
        return {};
    return decodeSystemText(QByteArray(found->pw_dir));
}

} // namespace krellix::platform
