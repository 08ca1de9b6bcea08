#pragma once

#include <QList>

#include <array>
#include <bit>

namespace krellix::demo {

// `Slots` 32-bit values of which most are zero, kept as a mask of those that are not and their
// values in order. The values are shared between copies until one changes, so that a frame
// whose entities carry over from the one before costs little more than their numbers.
template <int Slots> class PackedValues
{
public:
    using Dense = std::array<quint32, Slots>;

    void pack(const Dense& dense)
    {
        mask_ = {};
        int count = 0;
        for (int slot = 0; slot < Slots; ++slot) {
            if (dense[slot] != 0) {
                mask_[slot / 64] |= quint64(1) << (slot % 64);
                ++count;
            }
        }
        values_.resize(count);
        quint32* out = values_.data();
        for (int slot = 0; slot < Slots; ++slot) {
            if (dense[slot] != 0)
                *out++ = dense[slot];
        }
    }

    void unpack(Dense& dense) const
    {
        dense.fill(0);
        const quint32* in = values_.constData();
        for (int word = 0; word < Words; ++word) {
            for (quint64 bits = mask_[word]; bits != 0; bits &= bits - 1)
                dense[word * 64 + std::countr_zero(bits)] = *in++;
        }
    }

    // The value of one slot, without unpacking the others.
    quint32 value(int slot) const
    {
        const int word = slot / 64;
        const quint64 bit = quint64(1) << (slot % 64);
        if ((mask_[word] & bit) == 0)
            return 0;
        int index = std::popcount(mask_[word] & (bit - 1));
        for (int before = 0; before < word; ++before)
            index += std::popcount(mask_[before]);
        return values_[index];
    }

    bool operator==(const PackedValues& other) const
    {
        return mask_ == other.mask_ && values_ == other.values_;
    }

private:
    static constexpr int Words = (Slots + 63) / 64;

    std::array<quint64, Words> mask_{};
    QList<quint32> values_;
};

} // namespace krellix::demo
