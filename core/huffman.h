#pragma once

#include <QtGlobal>

#include <array>
#include <vector>

namespace krellix {

// The fixed prefix code that packs every message of a demo recording. The engine grows it once
// from a table of byte counts by the update rule of its adaptive code and never changes it
// afterwards, so it is grown here the same way, once, and then used as a plain code.
class MessageCode
{
public:
    // A byte's code: its first bit is bit 0 of `bits`.
    struct Code
    {
        quint32 bits = 0;
        int length = 0;
    };

    // Valid bits `decode` may need at most.
    static constexpr int LongestCode = 32;

    // The one code, grown on first use; safe to call from any thread.
    static const MessageCode& instance();

    Code code(uchar byte) const { return codes_[byte]; }

    // The byte whose code starts at bit 0 of `next`, which holds at least LongestCode valid
    // bits; `length` receives the bits it takes. -1 for the code of the marker that stands for
    // bytes the engine never counted: no message holds it.
    int decode(quint64 next, int& length) const
    {
        const Entry& entry = table_[next & ((1u << TableBits) - 1)];
        length = entry.length;
        return entry.complete ? entry.target : decodeLonger(next, entry.target, length);
    }

private:
    MessageCode();

    // A branch's two children: an index of another branch, or ~symbol for a leaf.
    struct Branch
    {
        std::array<qint16, 2> child{};
    };
    // The first TableBits bits looked up at once: a whole code, or the branch reached so far.
    static constexpr int TableBits = 11;
    struct Entry
    {
        qint16 target = 0; // symbol when complete, else a branch index
        quint8 length = 0;
        bool complete = false;
    };

    // The rest of a code longer than TableBits, from the branch its first bits lead to.
    int decodeLonger(quint64 next, int branch, int& length) const;

    std::vector<Branch> branches_; // branches_[0] is the root
    std::array<Code, 256> codes_{};
    std::array<Entry, 1 << TableBits> table_{};
};

} // namespace krellix
