/*
 * Reads zero-terminated strings one coded byte at a time; a broken message ends both loops too,
 * since byte() then gives 0.
 */
#include "core/demo/demomessage.h"

namespace krellix::demo {

QByteArrayView DemoMessage::string(std::span<char> buffer)
{
    // An empty buffer gives -1, so nothing is stored.
    const qsizetype kept = qsizetype(buffer.size()) - 1;
    qsizetype length = 0;
    for (int c = byte(); c != 0; c = byte()) {
        if (length < kept)
            buffer[length++] = char(c);
    }
    return broken_ ? QByteArrayView() : QByteArrayView(buffer.data(), length);
}

void DemoMessage::skipString()
{
    while (byte() != 0) {
    }
}

} // namespace krellix::demo
