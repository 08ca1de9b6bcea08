#include "core/library/pathdigest.h"

#include <QCryptographicHash>
#include <QHashFunctions>

#include <cstring>

namespace krellix::library {

PathDigest PathDigest::of(QByteArrayView path)
{
    // The digest's first 16 bytes as they lie in memory: the details cache's file keeps the
    // two words so.
    const QByteArray digest = QCryptographicHash::hash(path, QCryptographicHash::Blake2b_160);
    PathDigest result;
    std::memcpy(&result.high, digest.constData(), sizeof result.high);
    std::memcpy(&result.low, digest.constData() + sizeof result.high, sizeof result.low);
    return result;
}

QByteArray PathDigest::bytes() const
{
    QByteArray bytes(sizeof high + sizeof low, Qt::Uninitialized);
    std::memcpy(bytes.data(), &high, sizeof high);
    std::memcpy(bytes.data() + sizeof high, &low, sizeof low);
    return bytes;
}

size_t qHash(const PathDigest& digest, size_t seed) noexcept
{
    return qHashMulti(seed, digest.high, digest.low);
}

QByteArray pathDigest(QByteArrayView path)
{
    return PathDigest::of(path).bytes();
}

} // namespace krellix::library
