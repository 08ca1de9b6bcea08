#pragma once

#include <QByteArray>
#include <QByteArrayView>

namespace krellix::library {

// What Krellix's stored files know a demo by: the first 128 bits of the BLAKE2b digest of its
// path's bytes, so that they name no file and a path of any length takes 16 bytes.
QByteArray pathDigest(QByteArrayView path);

} // namespace krellix::library
