#include "lang/inireader.h"
#include "lang/profilebytes.h"

#include "core/platform/texttrim.h"
#include "core/platform/utf8validator.h"

#include <QByteArray>
#include <QByteArrayView>

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

namespace krellix {

namespace {

// Lines are cut here: a language line never comes near it, and it keeps memory bounded for
// files that are one endless line.
constexpr qsizetype LineLimit = 64 * 1024;
constexpr qsizetype ValueLimit = 254;        // characters of a value that count
constexpr qsizetype RawValueLimit = 4 * 254; // bytes that always hold 254 UTF-8 characters

const QByteArrayView Utf8ByteOrderMark("\xEF\xBB\xBF");

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

bool isAscii(QByteArrayView bytes)
{
    return std::all_of(bytes.begin(), bytes.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

QByteArrayView trimmedBlanks(QByteArrayView bytes)
{
    return platform::trimmedOf(bytes, isBlank);
}

// Language files saved on Windows come in its Western code page. The five bytes it leaves
// undefined become the control characters of the same value.
QString fromWindows1252(QByteArrayView bytes)
{
    static constexpr std::array<char16_t, 32> From80To9F = {
        0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
    QString text(bytes.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        text[i] = QChar(byte >= 0x80 && byte <= 0x9F ? From80To9F[byte - 0x80] : byte);
    }
    return text;
}

QString decoded(QByteArrayView bytes, bool utf8)
{
    return utf8 ? QString::fromUtf8(bytes) : fromWindows1252(bytes);
}

// Cuts after `limit` characters, never between the two halves of a surrogate pair.
QString leftCharacters(const QString& text, qsizetype limit)
{
    qsizetype end = 0;
    for (qsizetype count = 0; end < text.size() && count < limit; ++count) {
        const bool pair =
            text[end].isHighSurrogate() && end + 1 < text.size() && text[end + 1].isLowSurrogate();
        end += pair ? 2 : 1;
    }
    return text.left(end);
}

bool equalIgnoringAsciiCase(QByteArrayView a, QByteArrayView b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c + 32) : c; };
               return lower(x) == lower(y);
           });
}

// A section or key name as it is asked for, matched against names in the file without regard
// to letter case.
class Name
{
public:
    explicit Name(const QString& name) : text_(name), utf8_(name.toUtf8()), ascii_(isAscii(utf8_))
    {
    }

    bool matches(QByteArrayView inFile) const
    {
        if (ascii_ && isAscii(inFile))
            return equalIgnoringAsciiCase(inFile, utf8_);
        return decoded(inFile, platform::isValidUtf8(inFile)).compare(text_, Qt::CaseInsensitive) ==
               0;
    }

private:
    QString text_;
    QByteArray utf8_;
    bool ascii_;
};

// Follows the file line by line and keeps the raw bytes of the first value of the key in the
// section. Blanks and one pair of enclosing quotes are already removed from the value.
class ValueFinder
{
public:
    ValueFinder(const QString& section, const QString& key) : section_(section), key_(key) {}

    bool found() const { return found_; }
    const QByteArray& value() const { return value_; }

    void feed(QByteArrayView bytes)
    {
        const char* next = bytes.data();
        const char* const end = next + bytes.size();
        // The next LF and CR at or after `next`; searched again only once passed, so that a
        // chunk of many short lines is still scanned only once for each.
        const char* lf = nullptr;
        const char* cr = nullptr;
        while (next != end && !found_) {
            const char* lineEnd =
                std::min(nextOf('\n', lf, next, end), nextOf('\r', cr, next, end));
            const qsizetype room = LineLimit - static_cast<qsizetype>(line_.size());
            line_.append(next, static_cast<size_t>(std::min<qsizetype>(lineEnd - next, room)));
            if (lineEnd == end)
                return;
            endLine();
            next = lineEnd + 1;
        }
    }

    void finish()
    {
        if (!found_)
            endLine();
    }

private:
    static const char* nextOf(char c, const char*& cached, const char* next, const char* end)
    {
        if (!cached || cached < next) {
            const void* found = std::memchr(next, c, static_cast<size_t>(end - next));
            cached = found ? static_cast<const char*>(found) : end;
        }
        return cached;
    }

    void endLine()
    {
        QByteArrayView line(line_.data(), static_cast<qsizetype>(line_.size()));
        if (firstLine_ && line.startsWith(Utf8ByteOrderMark))
            line = line.sliced(Utf8ByteOrderMark.size());
        firstLine_ = false;
        readLine(trimmedBlanks(line));
        line_.clear();
    }

    void readLine(QByteArrayView line)
    {
        if (line.startsWith('[')) {
            const qsizetype close = line.lastIndexOf(']');
            if (close > 0) {
                inSection_ = section_.matches(trimmedBlanks(line.sliced(1, close - 1)));
                return;
            }
        }
        if (!inSection_)
            return;
        const qsizetype equals = line.indexOf('=');
        if (equals < 0 || !key_.matches(trimmedBlanks(line.first(equals))))
            return;
        QByteArrayView value = trimmedBlanks(line.sliced(equals + 1));
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
            value.back() == value.front())
            value = value.sliced(1, value.size() - 2);
        value_ = value.first(std::min(value.size(), RawValueLimit)).toByteArray();
        found_ = true;
    }

    Name section_;
    Name key_;
    std::string line_; // keeps its capacity from line to line
    QByteArray value_;
    bool firstLine_ = true;
    bool inSection_ = false;
    bool found_ = false;
};

} // namespace

QString ReadIniString(const QString& section, const QString& key, const QString& filePath)
{
    return FindIniString(section, key, filePath).value_or(QString());
}

std::optional<QString> FindIniString(const QString& section, const QString& key,
                                     const QString& filePath)
{
    ProfileBytes file(filePath);
    if (!file.isOpen())
        return std::nullopt;

    ValueFinder finder(section, key);
    platform::Utf8Validator utf8;
    for (;;) {
        const QByteArrayView bytes = file.next();
        if (bytes.isEmpty())
            break;
        utf8.feed(bytes);
        finder.feed(bytes);
        // The file's encoding matters only for a value that is not plain ASCII, and only until
        // the first byte that is not UTF-8.
        if (finder.found() && (utf8.failed() || isAscii(finder.value())))
            break;
    }
    finder.finish();
    if (!finder.found())
        return std::nullopt;
    return leftCharacters(decoded(finder.value(), utf8.validAtEnd()), ValueLimit);
}

} // namespace krellix
