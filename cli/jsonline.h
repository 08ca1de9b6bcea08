#pragma once

#include <QByteArray>
#include <QString>

#include <vector>

namespace krellix {

// A JSON value written straight into bytes, compact, keys in the order written: the reader
// prints one object a line, and a match's thousands of events would cost more to gather into
// a document first than to read.
class JsonLine
{
public:
    JsonLine() { out_.reserve(16 * 1024); }

    JsonLine& beginObject(const char* key = nullptr);
    JsonLine& endObject();
    JsonLine& beginArray(const char* key = nullptr);
    JsonLine& endArray();

    // A member of the object being written; without a key, an element of the array.
    JsonLine& number(const char* key, qint64 value);
    JsonLine& decimal(const char* key, double value); // with two decimals
    JsonLine& boolean(const char* key, bool value);
    JsonLine& text(const char* key, const QString& value);
    JsonLine& number(qint64 value) { return number(nullptr, value); }

    const QByteArray& bytes() const { return out_; }

private:
    JsonLine& open(const char* key, char bracket);
    JsonLine& close(char bracket);
    void start(const char* key); // the comma before, and the key
    void quoted(const QString& value);
    void utf8(char32_t codePoint); // of a character past ASCII

    QByteArray out_;
    std::vector<bool> empty_; // of each object or array open: nothing in it yet
};

} // namespace krellix
