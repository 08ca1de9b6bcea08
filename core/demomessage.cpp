/*
 * Builds the multi-byte reads on the header's single-bit and single-byte reads, so a failure in
 * those carries through: bits() then gives 0, string() an empty array.
 */
#include "core/demomessage.h"

#include "core/demoprotocol.h"

#include <array>

namespace krellix {

quint32 DemoMessage::bits(int count)
{
    Q_ASSERT(count >= 1 && count <= 32);
    const int loose = count & 7;
    quint32 value = 0;
    if (loose > 0 && !broken_) {
        value = quint32(nextBits()) & ((1u << loose) - 1);
        if (!advance(loose))
            return 0;
    }
    // With a count of 10, two plain bits fill bits 0 and 1, and one coded byte goes in from bit 2.
    for (int shift = loose; shift < count; shift += 8)
        value |= quint32(byte()) << shift;
    return broken_ ? 0 : value;
}

QByteArray DemoMessage::string(int capacity)
{
    std::array<char, demo::BigStringChars> text;
    const int kept = qMin<int>(capacity, text.size()) - 1;
    int length = 0;
    for (int c = byte(); c != 0; c = byte()) {
        if (length < kept)
            text[length++] = char(c);
    }
    return broken_ ? QByteArray() : QByteArray(text.data(), length);
}

void DemoMessage::skipString()
{
    // A broken message reads as 0, which also ends this loop.
    while (byte() != 0) {
    }
}

} // namespace krellix
