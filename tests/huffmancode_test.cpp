// The program's Huffman code against the engine's, grown apart in tests/enginehuffman.cpp.

#include "core/demo/demomessage.h"
#include "core/demo/huffmancode.h"
#include "tests/enginehuffman.h"

#include <QList>

#include <gtest/gtest.h>

namespace krellix {
namespace {

// Checks the program's Huffman code against a second one, EngineHuffman, in both directions. The
// two tables are compared value by value first, then bytes written with either code are read back
// with the other. everyByte supplies the sequence of values and put packs their codes, with one
// bit position carried on from code to code.
TEST(HuffmanCode, IsTheCodeTheEngineGrowsFromItsByteCounts)
{
    const demo::HuffmanCode& code = demo::HuffmanCode::instance();
    const EngineHuffman& engine = EngineHuffman::instance();
    for (int byte = 0; byte < 256; ++byte) {
        SCOPED_TRACE(byte);
        EXPECT_EQ(code.code(uchar(byte)).bits, engine.code(byte).bits);
        EXPECT_EQ(code.code(uchar(byte)).length, engine.code(byte).length);
    }
    // The marker's code reads as no byte, and takes all of its bits.
    const EngineHuffman::Code marker = engine.code(EngineHuffman::Marker);
    int length = 0;
    EXPECT_EQ(code.decode(marker.bits, length), -1);
    EXPECT_EQ(length, marker.length);
}

// Every byte value, each after a different one, so each code starts at every bit offset.
QList<int> everyByte()
{
    // 97 is odd, so the second values run through all 256 as well: 512 entries, each value twice.
    // Byte 1 is followed by 110.
    QList<int> bytes;
    for (int byte = 0; byte < 256; ++byte)
        bytes << byte << (byte * 97 + 13) % 256;
    return bytes;
}

void put(QByteArray& bytes, qint64& bit, quint32 bits, int length)
{
    // Lowest bit first, in the code and in each byte: position 10 is the mask 1 << 2 in byte 1.
    for (int i = 0; i < length; ++i, ++bit) {
        if (bit / 8 >= bytes.size())
            bytes.append('\0');
        if (bits >> i & 1)
            bytes[bit / 8] = char(bytes[bit / 8] | 1 << (bit % 8));
    }
}

TEST(HuffmanCode, ReadsWhatTheEngineCodeWrites)
{
    QByteArray bytes;
    qint64 bit = 0;
    for (int byte : everyByte()) {
        const EngineHuffman::Code code = EngineHuffman::instance().code(byte);
        put(bytes, bit, code.bits, code.length);
    }
    // Taken before the padding is appended, so the message ends with the codes and the zeros lie
    // past its end.
    const int size = int(bytes.size());
    bytes.append(QByteArray(demo::DemoMessage::ReadAhead, '\0'));

    demo::DemoMessage message(reinterpret_cast<const uchar*>(bytes.constData()), size);
    for (int byte : everyByte())
        ASSERT_EQ(message.byte(), byte);
    EXPECT_FALSE(message.broken());
}

TEST(HuffmanCode, WritesWhatTheEngineCodeReads)
{
    QByteArray bytes;
    qint64 bit = 0;
    for (int byte : everyByte()) {
        const demo::HuffmanCode::Code code = demo::HuffmanCode::instance().code(uchar(byte));
        put(bytes, bit, code.bits, code.length);
    }
    qint64 read = 0;
    for (int byte : everyByte())
        ASSERT_EQ(EngineHuffman::instance().decode(bytes, read), byte);
    // The decoder must stop exactly where the last code ended.
    EXPECT_EQ(read, bit);
}

} // namespace
} // namespace krellix
