#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <optional>

namespace krellix::store {

// The numbers of the values the library index packs: seven bits a byte, the high bit set on
// every byte but the last; signed numbers zigzagged first, so that small ones of either sign
// take one byte.

inline quint64 zigzag(qint64 value)
{
    return (quint64(value) << 1) ^ quint64(value >> 63);
}

inline qint64 unzigzag(quint64 value)
{
    return qint64(value >> 1) ^ -qint64(value & 1);
}

inline void putNumber(QByteArray& out, quint64 value)
{
    for (; value >= 0x80; value >>= 7)
        out += char(value | 0x80);
    out += char(value);
}

// Reads the numbers back in order; none once the bytes end inside one.
class NumberReader
{
public:
    explicit NumberReader(QByteArrayView bytes) : bytes_(bytes) {}

    std::optional<quint64> number()
    {
        quint64 value = 0;
        for (int shift = 0; shift < 64 && at_ < bytes_.size(); shift += 7) {
            const auto byte = quint8(bytes_[at_++]);
            value |= quint64(byte & 0x7f) << shift;
            if (!(byte & 0x80))
                return value;
        }
        return std::nullopt;
    }

    // The next `size` bytes; none when fewer are left.
    std::optional<QByteArrayView> bytes(quint64 size)
    {
        if (size > quint64(bytes_.size() - at_))
            return std::nullopt;
        const QByteArrayView taken = bytes_.sliced(at_, qsizetype(size));
        at_ += qsizetype(size);
        return taken;
    }

    bool atEnd() const { return at_ == bytes_.size(); }

private:
    QByteArrayView bytes_;
    qsizetype at_ = 0;
};

} // namespace krellix::store
