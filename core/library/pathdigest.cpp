#include "core/library/pathdigest.h"

#include <QCryptographicHash>

namespace krellix::library {

QByteArray pathDigest(QByteArrayView path)
{
    constexpr qsizetype DigestBytes = 16;
    return QCryptographicHash::hash(path, QCryptographicHash::Blake2b_160).first(DigestBytes);
}

} // namespace krellix::library
