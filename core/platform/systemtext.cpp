#include "core/platform/systemtext.h"

#include "core/platform/utf8validator.h"

#include <algorithm>

namespace krellix::platform {

namespace {

// A byte that is not part of valid UTF-8 travels as the lone surrogate EscapeBase + byte.
// Only bytes from 0x80 up are ever invalid, so the escapes are U+DC80..U+DCFF.
constexpr char16_t EscapeBase = 0xDC00;

// The length of the well-formed UTF-8 sequence at the start of `bytes`, or 0 when there is
// none.
int sequenceLength(const uchar* bytes, qsizetype available)
{
    constexpr qsizetype LongestSequence = 4;
    Utf8Validator validator;
    for (qsizetype i = 0; i < std::min(available, LongestSequence); ++i) {
        validator.feed(bytes[i]);
        if (validator.failed())
            return 0;
        if (validator.validAtEnd())
            return int(i + 1);
    }
    return 0;
}

char32_t decodeSequence(const uchar* bytes, int length)
{
    static constexpr uchar LeadMask[] = {0, 0, 0x1F, 0x0F, 0x07};
    char32_t code = bytes[0] & LeadMask[length];
    for (int i = 1; i < length; ++i)
        code = (code << 6) | (bytes[i] & 0x3F);
    return code;
}

void appendUtf8(QByteArray& out, char32_t code)
{
    if (code < 0x80) {
        out.append(char(code));
    } else if (code < 0x800) {
        out.append(char(0xC0 | (code >> 6)));
        out.append(char(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
        out.append(char(0xE0 | (code >> 12)));
        out.append(char(0x80 | ((code >> 6) & 0x3F)));
        out.append(char(0x80 | (code & 0x3F)));
    } else {
        out.append(char(0xF0 | (code >> 18)));
        out.append(char(0x80 | ((code >> 12) & 0x3F)));
        out.append(char(0x80 | ((code >> 6) & 0x3F)));
        out.append(char(0x80 | (code & 0x3F)));
    }
}

} // namespace

QString decodeSystemText(const QByteArray& bytes)
{
    const auto* data = reinterpret_cast<const uchar*>(bytes.constData());
    const qsizetype size = bytes.size();
    // Most names are plain ASCII, which needs no decoding at all.
    if (std::all_of(data, data + size, [](uchar byte) { return byte < 0x80; }))
        return QString::fromLatin1(bytes);
    QString text;
    text.reserve(size);
    for (qsizetype i = 0; i < size;) {
        if (data[i] < 0x80) {
            text.append(QChar(data[i++]));
            continue;
        }
        const int length = sequenceLength(data + i, size - i);
        if (length == 0) {
            text.append(QChar(char16_t(EscapeBase + data[i++])));
            continue;
        }
        const char32_t code = decodeSequence(data + i, length);
        if (QChar::requiresSurrogates(code)) {
            text.append(QChar(QChar::highSurrogate(code)));
            text.append(QChar(QChar::lowSurrogate(code)));
        } else {
            text.append(QChar(char16_t(code)));
        }
        i += length;
    }
    return text;
}

QByteArray encodeSystemText(const QString& text)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t unit = text[i].unicode();
        if (!QChar::isSurrogate(unit)) {
            appendUtf8(bytes, unit);
        } else if (QChar::isHighSurrogate(unit) && i + 1 < size && text[i + 1].isLowSurrogate()) {
            appendUtf8(bytes, QChar::surrogateToUcs4(unit, text[++i].unicode()));
        } else if (unit >= EscapeBase + 0x80 && unit <= EscapeBase + 0xFF) {
            bytes.append(char(unit - EscapeBase));
        } else {
            // Any other lone surrogate has no encoding; it stands for an unknown character.
            bytes.append('?');
        }
    }
    return bytes;
}

QString TrimAtNul(const QString& text)
{
    const qsizetype nul = text.indexOf(QChar(u'\0'));
    return nul < 0 ? text : text.left(nul);
}

} // namespace krellix::platform
