#include "core/demodetails.h"

namespace krellix {

DemoDetails readDemoDetails(const QByteArray& path)
{
    Q_UNUSED(path);
    return {};
}

} // namespace krellix
