#pragma once

#include <QString>

namespace krellix::platform {

// The user's home folder: $HOME, or when that is unset or empty (a service, `env -i`) the
// account's home in the password database, as the game itself finds it. Empty when neither
// names one: nothing may then be made "in the home folder", which would be the root.
QString homeFolder();

} // namespace krellix::platform
