#pragma once

#include <QByteArrayView>

namespace krellix::platform {

// Strict UTF-8: no overlong forms, no surrogates, nothing beyond U+10FFFF. Fed piece by piece,
// so that a file of any size is judged without holding it, or byte by byte, so that a decoder
// learns where each sequence ends.
class Utf8Validator
{
public:
    void feed(QByteArrayView bytes);
    void feed(unsigned char byte);

    bool failed() const { return failed_; }
    // True when everything fed so far was whole, well-formed sequences.
    bool validAtEnd() const { return !failed_ && pending_ == 0; }

private:
    // The next byte must lie in [low, high]; the ones after it are plain continuation bytes.
    void expect(int count, unsigned char low, unsigned char high);

    int pending_ = 0;
    unsigned char low_ = 0x80;
    unsigned char high_ = 0xBF;
    bool failed_ = false;
};

// True when the whole of `bytes` is well-formed UTF-8.
bool isValidUtf8(QByteArrayView bytes);

} // namespace krellix::platform
