/*
 * Keeps names as runs of UTF-16 units in one store and compares them through spans of position and
 * length. An appended span has order key 0, and until a key is given comparisons walk the
 * characters. Spans hold indexes, so they outlive a growth of the store, which a view does not.
 */
#include "core/library/listednames.h"

#include "core/platform/systemtext.h"

#include <QByteArray>

#include <algorithm>
#include <string_view>

namespace krellix::library {

QStringView viewOf(const std::vector<char16_t>& store, const NameSpan& name)
{
    return QStringView(store.data() + name.at, qsizetype(name.size));
}

bool listedBefore(const std::vector<char16_t>& aStore, const NameSpan& a,
                  const std::vector<char16_t>& bStore, const NameSpan& b)
{
    // Keys settle the order only when both are given and differ; otherwise the whole names decide.
    if (a.key != b.key && a.key != 0 && b.key != 0)
        return a.key < b.key;
    return listsBefore(viewOf(aStore, a), viewOf(bStore, b));
}

bool hasNonAscii(std::string_view bytes)
{
    return std::any_of(bytes.begin(), bytes.end(), [](char byte) { return uchar(byte) >= 0x80; });
}

bool comesBackTo(QStringView text, QByteArrayView bytes)
{
    return !hasNonAscii(std::string_view(bytes.data(), std::size_t(bytes.size()))) ||
           platform::encodeSystemText(text.toString()) == bytes;
}

NameSpan appendText(std::vector<char16_t>& store, QStringView text)
{
    const std::size_t at = store.size();
    store.insert(store.end(), text.utf16(), text.utf16() + text.size());
    return NameSpan{quint32(at), quint32(text.size())};
}

NameSpan appendName(std::vector<char16_t>& store, const char* bytes)
{
    const std::size_t at = store.size();
    const std::string_view name(bytes);
    if (hasNonAscii(name))
        return appendText(
            store, platform::decodeSystemText(QByteArray(name.data(), qsizetype(name.size()))));
    // Bytes below 0x80 keep their value as UTF-16 units.
    store.insert(store.end(), name.begin(), name.end());
    return NameSpan{quint32(at), quint32(name.size())};
}

} // namespace krellix::library
