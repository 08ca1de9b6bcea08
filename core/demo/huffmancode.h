#pragma once

#include <QtGlobal>

#include <array>

namespace krellix::demo {

// The Huffman code that packs every byte of a demo recording's messages. The engine grows it
// from a table of byte counts by the update rule of its adaptive Huffman coder and never changes
// it afterwards, so here it is a fixed table: each byte's code, and a lookup of every code by
// its first bits, both made when the program is compiled.
class HuffmanCode
{
public:
    // A byte's code: its first bit is bit 0 of `bits`.
    struct Code
    {
        quint32 bits = 0;
        int length = 0;
    };

    // The longest code, that of the marker for bytes the engine never counted.
    static constexpr int LongestCode = 11;

    static const HuffmanCode& instance();

    Code code(uchar byte) const { return codes_[byte]; }

    // The byte whose code starts at bit 0 of `next`, which holds at least LongestCode valid
    // bits; `length` receives the bits it takes. -1 for the marker's code: no message holds it.
    int decode(quint64 next, int& length) const
    {
        const Entry& entry = table_[next & (table_.size() - 1)];
        length = entry.length;
        return entry.symbol;
    }

private:
    constexpr HuffmanCode();

    struct Entry
    {
        qint16 symbol = 0;
        quint8 length = 0;
    };

    std::array<Code, 256> codes_{};
    std::array<Entry, 1 << LongestCode> table_{};
};

} // namespace krellix::demo
