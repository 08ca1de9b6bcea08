/*
 * Judges UTF-8 with a small state: how many continuation bytes are still due, and the range the
 * next one must lie in. Whole pieces step over ASCII runs and hand the other bytes one by one to
 * the single-byte feed. The state outlives each call, so a sequence may be split between two
 * pieces.
 */
#include "core/platform/utf8validator.h"

#include <cstdint>
#include <cstring>

namespace krellix::platform {

namespace {

// Plain text is nearly all ASCII: step over it a word at a time.
const unsigned char* skipAscii(const unsigned char* next, const unsigned char* end)
{
    std::uint64_t word = 0;
    while (end - next >= qsizetype(sizeof word)) {
        std::memcpy(&word, next, sizeof word);
        // A top bit set in one of the eight bytes means a non-ASCII byte; the loop below finds
        // which.
        if (word & 0x8080808080808080u)
            break;
        next += sizeof word;
    }
    while (next != end && *next < 0x80)
        ++next;
    return next;
}

} // namespace

void Utf8Validator::feed(QByteArrayView bytes)
{
    const auto* next = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* const end = next + bytes.size();
    while (next != end && !failed_) {
        // Only between sequences: an ASCII byte inside one is an error that the single-byte feed
        // must see.
        if (pending_ == 0)
            next = skipAscii(next, end);
        if (next != end)
            feed(*next++);
    }
}

void Utf8Validator::feed(unsigned char byte)
{
    if (failed_)
        return;
    if (pending_ > 0) {
        if (byte < low_ || byte > high_) {
            failed_ = true;
            return;
        }
        --pending_;
        low_ = 0x80;
        high_ = 0xBF;
        return;
    }
    if (byte < 0x80)
        return;
    // 0xC0 and 0xC1 could only start overlong forms; they reach the last branch, as do stray
    // continuation bytes and 0xF5 up.
    if (byte >= 0xC2 && byte <= 0xDF)
        expect(1, 0x80, 0xBF);
    else if (byte == 0xE0)
        expect(2, 0xA0, 0xBF); // below is overlong
    else if (byte == 0xED)
        expect(2, 0x80, 0x9F); // above are the surrogates
    else if (byte >= 0xE1 && byte <= 0xEF)
        expect(2, 0x80, 0xBF);
    else if (byte == 0xF0)
        expect(3, 0x90, 0xBF); // below is overlong
    else if (byte >= 0xF1 && byte <= 0xF3)
        expect(3, 0x80, 0xBF);
    else if (byte == 0xF4)
        expect(3, 0x80, 0x8F); // above is beyond U+10FFFF
    else
        failed_ = true;
}

void Utf8Validator::expect(int count, unsigned char low, unsigned char high)
{
    pending_ = count;
    low_ = low;
    high_ = high;
}

bool isValidUtf8(QByteArrayView bytes)
{
    Utf8Validator validator;
    validator.feed(bytes);
    return validator.validAtEnd();
}

} // namespace krellix::platform
