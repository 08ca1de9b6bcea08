#pragma once

#include <QByteArray>
#include <QByteArrayView>

namespace krellix::library {

// What Krellix's stored files know a demo by: the first 128 bits of the BLAKE2b digest of its
// path's bytes, so that they name no file and a path of any length takes 16 bytes. A
// library's paths would take ten times the memory.
struct PathDigest
{
    quint64 high = 0;
    quint64 low = 0;

    static PathDigest of(QByteArrayView path);
    // The 16 bytes as the index stores them.
    QByteArray bytes() const;

    bool operator==(const PathDigest&) const = default;
};

size_t qHash(const PathDigest& digest, size_t seed = 0) noexcept;

// PathDigest::of(path).bytes(): what the index and the search know a demo by.
QByteArray pathDigest(QByteArrayView path);

} // namespace krellix::library
