#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <array>
#include <vector>

namespace krellix {

// The engine's message code, grown here from the engine's own byte counts by its adaptive
// Huffman coder's update rule, apart from the program's table: the test writer packs its
// messages with it, so a wrong entry in the program's code shows as a failing test.
class EngineHuffman
{
public:
    struct Code
    {
        quint32 bits = 0; // the first bit sent is bit 0
        int length = 0;
    };

    // The symbol of the bytes the coder had not counted yet.
    static constexpr int Marker = 256;

    // Grown on first use (about a million counts).
    static const EngineHuffman& instance();

    // The code of a byte value, or of the marker.
    Code code(int symbol) const { return codes_[symbol]; }

    // The symbol whose code starts at `bit` of `bytes` (bit 0 is the low bit of the first
    // byte), moving `bit` past it; -1 when the bytes end first.
    int decode(const QByteArray& bytes, qint64& bit) const;

private:
    EngineHuffman();

    struct Node
    {
        int parent = -1;
        int child[2] = {-1, -1}; // the bit 0 side, the bit 1 side
        int symbol = -1;         // -1 for a branch
        int weight = 0;
    };

    std::vector<Node> nodes_;
    int root_ = 0;
    std::array<Code, 257> codes_{};
};

} // namespace krellix
