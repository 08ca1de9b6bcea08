#pragma once

#include "core/demo/huffmancode.h"

#include <QByteArrayView>
#include <QtEndian>

#include <cstring>
#include <span>

namespace krellix::demo {

// Reads one message of a demo recording: values packed bit by bit, whole bytes through the
// engine's fixed prefix code. A read that runs past the message's end, or a value no message
// can hold, marks the message broken; every later read then gives 0.
class DemoMessage
{
public:
    // Bytes past the message that must stay readable (their content is never used).
    static constexpr int ReadAhead = 8;

    DemoMessage(const uchar* data, int size)
        : code_(HuffmanCode::instance()), data_(data), endBit_(qint64(size) * 8)
    {
    }

    bool broken() const { return broken_; }
    // A value no message holds was read: nothing after it can be trusted.
    void markBroken() { broken_ = true; }

    bool bit()
    {
        if (broken_)
            return false;
        const bool value = nextBits() & 1;
        return advance(1) && value;
    }

    int byte()
    {
        if (broken_)
            return 0;
        int length = 0;
        const int value = code_.decode(nextBits(), length);
        if (value < 0)
            broken_ = true;
        return advance(length) ? value : 0;
    }

    // `count` bits (1 to 32): the lowest count % 8 of them as they are, then whole bytes.
    // Inline: a snapshot reads a value this way for nearly every field. The loose bits and the
    // codes of up to four bytes (7 + 4 * LongestCode bits) lie in the 57 bits read at once.
    quint32 bits(int count)
    {
        Q_ASSERT(count >= 1 && count <= 32);
        static_assert(7 + 4 * HuffmanCode::LongestCode <= 57);
        if (broken_)
            return 0;
        const quint64 next = nextBits();
        const int loose = count & 7;
        quint32 value = quint32(next) & ((1u << loose) - 1);
        int used = loose;
        for (int shift = loose; shift < count; shift += 8) {
            int length = 0;
            const int decoded = code_.decode(next >> used, length);
            if (decoded < 0) {
                broken_ = true;
                return 0;
            }
            value |= quint32(decoded) << shift;
            used += length;
        }
        return advance(used) ? value : 0;
    }
    int shortValue() { return qint16(bits(16)); }
    qint32 longValue() { return qint32(bits(32)); }

    // A string up to its terminating zero, put into `buffer`; bytes past its size - 1 are read
    // but dropped, as the engine does. Empty when the message breaks meanwhile.
    QByteArrayView string(std::span<char> buffer);
    void skipString();

private:
    // Only called while bit_ <= endBit_, so the eight bytes end within the read-ahead.
    quint64 nextBits() const
    {
        quint64 word;
        std::memcpy(&word, data_ + (bit_ >> 3), sizeof word);
        return qFromLittleEndian(word) >> (bit_ & 7);
    }

    // Moves past `count` bits; false, and the message broken, when they were not all in it.
    bool advance(int count)
    {
        bit_ += count;
        if (bit_ > endBit_)
            broken_ = true;
        return !broken_;
    }

    const HuffmanCode& code_;
    const uchar* data_;
    qint64 endBit_;
    qint64 bit_ = 0;
    bool broken_ = false;
};

} // namespace krellix::demo
