#pragma once

#include "core/library/nameorder.h"

#include <QByteArrayView>
#include <QStringView>

#include <optional>
#include <string_view>
#include <vector>

namespace krellix::library {

// The names a scan lists are held as UTF-16 in one store per scan, each known by its span
// there.

// A listed name: where it lies in a store of names, how many UTF-16 units it has, and its
// order key (see OrderKeys), which spares most comparisons of the sort their walk over the
// characters.
struct NameSpan
{
    quint32 at = 0;
    quint32 size = 0;
    quint64 key = 0;
};

QStringView viewOf(const std::vector<char16_t>& store, const NameSpan& name);

// listsBefore for names in their stores.
bool listedBefore(const std::vector<char16_t>& aStore, const NameSpan& a,
                  const std::vector<char16_t>& bStore, const NameSpan& b);

bool hasNonAscii(std::string_view bytes);

// True when the text decoded from a listed name encodes to the same bytes again, as opening
// the entry from its text needs.
bool comesBackTo(QStringView text, QByteArrayView bytes);

NameSpan appendText(std::vector<char16_t>& store, QStringView text);

// Appends the listing's bytes to the store as text. Names are nearly always ASCII, which is
// copied as it is; anything else goes through the system's decoding.
NameSpan appendName(std::vector<char16_t>& store, const char* bytes);

// Order keys for names compared with each other, counted from the first character they do not
// all share: in a folder of "match00001" to "match19999", keys of the first eight characters
// would be alike for most names.
class OrderKeys
{
public:
    template <typename Items> void share(const std::vector<char16_t>& store, const Items& items)
    {
        for (const auto& item : items) {
            const QStringView name = viewOf(store, item.name);
            if (!first_) {
                first_ = name;
                shared_ = name.size();
            }
            shared_ = sharedStart(*first_, name, shared_);
        }
    }

    template <typename Items> void give(const std::vector<char16_t>& store, Items& items) const
    {
        for (auto& item : items)
            item.name.key = orderKeyOf(viewOf(store, item.name), shared_);
    }

private:
    std::optional<QStringView> first_;
    qsizetype shared_ = 0;
};

} // namespace krellix::library
