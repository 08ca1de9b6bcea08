#pragma once

#include "core/demo/huffmancode.h"

#include <QByteArray>
#include <QByteArrayView>

namespace krellix::demo {

// Writes one message of a demo recording as the engine writes it, the mirror of DemoMessage:
// loose bits as they are, first bit lowest, and whole bytes in the engine's fixed prefix code,
// each starting at the next free bit.
class DemoMessageWriter
{
public:
    DemoMessageWriter() : code_(HuffmanCode::instance()) { bytes_.reserve(1024); }

    void bit(bool value) { put(value ? 1 : 0, 1); }

    // The lowest `count` bits of `value` (1 to 32): the lowest count % 8 of them as they are,
    // then whole bytes.
    void bits(quint32 value, int count)
    {
        const int loose = count & 7;
        if (loose > 0) {
            put(value & ((1u << loose) - 1), loose);
            value >>= loose;
        }
        for (int shift = loose; shift < count; shift += 8) {
            const HuffmanCode::Code code = code_.code(uchar(value));
            put(code.bits, code.length);
            value >>= 8;
        }
    }
    void byte(int value) { bits(quint32(value), 8); }
    void shortValue(int value) { bits(quint32(value), 16); }
    void longValue(qint32 value) { bits(quint32(value), 32); }
    // The bytes and a terminating zero.
    void string(QByteArrayView text);

    // The message as the engine sizes it: one byte past the byte of the last bit written.
    QByteArray finish();

private:
    void put(quint32 value, int count)
    {
        pending_ |= quint64(value) << pendingBits_;
        pendingBits_ += count;
        if (pendingBits_ >= 32) {
            const quint32 word = quint32(pending_);
            const char out[4] = {char(word), char(word >> 8), char(word >> 16), char(word >> 24)};
            bytes_.append(out, 4);
            pending_ >>= 32;
            pendingBits_ -= 32;
        }
    }

    const HuffmanCode& code_;
    QByteArray bytes_;
    quint64 pending_ = 0; // bits not yet in bytes_, the first lowest
    int pendingBits_ = 0;
};

} // namespace krellix::demo
