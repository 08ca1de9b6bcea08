/*
 * Builds JSON text by appending to one byte buffer, with a stack of flags, one for each open
 * object or array, deciding where commas go. Each value passes through start, which writes the
 * comma and key, before its own text is added. Nesting is not checked: callers must pair each
 * begin with its end and give keys inside objects but not inside arrays.
 */
#include "cli/jsonline.h"

#include <charconv>
#include <iterator>

namespace krellix {

JsonLine& JsonLine::beginObject(const char* key)
{
    return open(key, '{');
}

JsonLine& JsonLine::endObject()
{
    return close('}');
}

JsonLine& JsonLine::beginArray(const char* key)
{
    return open(key, '[');
}

JsonLine& JsonLine::endArray()
{
    return close(']');
}

// start must run before the push, because the comma and key belong to the enclosing level; the new
// flag then describes the inside of the bracket.
JsonLine& JsonLine::open(const char* key, char bracket)
{
    start(key);
    out_ += bracket;
    empty_.push_back(true);
    return *this;
}

// Needs an open level, as pop_back on an empty vector is undefined.
JsonLine& JsonLine::close(char bracket)
{
    out_ += bracket;
    empty_.pop_back();
    return *this;
}

JsonLine& JsonLine::number(const char* key, qint64 value)
{
    start(key);
    // The longest qint64, -9223372036854775808, takes 20 characters, so to_chars cannot run out of
    // room and its error need not be looked at.
    char digits[24];
    const auto written = std::to_chars(std::begin(digits), std::end(digits), value);
    out_.append(digits, written.ptr - digits);
    return *this;
}

JsonLine& JsonLine::decimal(const char* key, double value)
{
    start(key);
    // Fixed notation without regard to the locale: 1.5 becomes 1.50.
    out_ += QByteArray::number(value, 'f', 2);
    return *this;
}

JsonLine& JsonLine::boolean(const char* key, bool value)
{
    start(key);
    out_ += value ? "true" : "false";
    return *this;
}

JsonLine& JsonLine::text(const char* key, const QString& value)
{
    start(key);
    quoted(value);
    return *this;
}

void JsonLine::start(const char* key)
{
    // The outermost value has no level around it and so gets no comma. For [4,7] the flag is true
    // at 4, which clears it, and false at 7, which gets the comma.
    if (!empty_.empty()) {
        if (!empty_.back())
            out_ += ',';
        empty_.back() = false;
    }
    if (key) {
        out_ += '"';
        out_ += key;
        out_ += "\":";
    }
}

// The lead byte is written by size, the last byte by the shared line at the end. U+20AC gives e2,
// 82, ac.
void JsonLine::utf8(char32_t codePoint)
{
    if (codePoint < 0x800) {
        out_ += char(0xc0 | codePoint >> 6);
    } else if (codePoint < 0x10000) {
        out_ += char(0xe0 | codePoint >> 12);
        out_ += char(0x80 | (codePoint >> 6 & 0x3f));
    } else {
        out_ += char(0xf0 | codePoint >> 18);
        out_ += char(0x80 | (codePoint >> 12 & 0x3f));
        out_ += char(0x80 | (codePoint >> 6 & 0x3f));
    }
    out_ += char(0x80 | (codePoint & 0x3f));
}

void JsonLine::quoted(const QString& value)
{
    static constexpr char Hex[] = "0123456789abcdef";
    const auto escaped = [this](char16_t unit) {
        out_ += "\\u";
        for (int shift = 12; shift >= 0; shift -= 4)
            out_ += Hex[(unit >> shift) & 0xf];
    };
    out_ += '"';
    const qsizetype size = value.size();
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t unit = value[i].unicode();
        if (unit == '"' || unit == '\\') {
            out_ += '\\';
            out_ += char(unit);
        } else if (unit == '\n') {
            out_ += "\\n";
        } else if (unit == '\t') {
            out_ += "\\t";
        } else if (unit == '\r') {
            out_ += "\\r";
        } else if (unit < 0x20) {
            escaped(unit);
        } else if (unit < 0x80) {
            out_ += char(unit);
        } else if (QChar::isHighSurrogate(unit) && i + 1 < size &&
                   QChar::isLowSurrogate(value[i + 1].unicode())) {
            // The increment consumes the low half too, so the loop does not meet it again as a
            // lone one.
            utf8(QChar::surrogateToUcs4(unit, value[++i].unicode()));
        } else if (QChar::isSurrogate(unit)) {
            // A lone half of a pair: the name of a file that is not UTF-8, kept recoverable.
            escaped(unit);
        } else {
            utf8(unit);
        }
    }
    out_ += '"';
}

} // namespace krellix
