#include "core/nameorder.h"

namespace krellix {

namespace {

char16_t foldedAscii(char16_t c)
{
    return (c >= u'A' && c <= u'Z') ? char16_t(c + (u'a' - u'A')) : c;
}

} // namespace

bool listsBefore(const QString& a, const QString& b)
{
    // Most names are ASCII: folding them by hand spares the general case folding, which
    // dominates the sort of a large folder.
    const qsizetype common = std::min(a.size(), b.size());
    const char16_t* left = reinterpret_cast<const char16_t*>(a.constData());
    const char16_t* right = reinterpret_cast<const char16_t*>(b.constData());
    for (qsizetype i = 0; i < common; ++i) {
        const char16_t l = left[i];
        const char16_t r = right[i];
        if (l >= 0x80 || r >= 0x80) {
            const int folded = a.compare(b, Qt::CaseInsensitive);
            return folded != 0 ? folded < 0 : a < b;
        }
        const char16_t fl = foldedAscii(l);
        const char16_t fr = foldedAscii(r);
        if (fl != fr)
            return fl < fr;
    }
    if (a.size() != b.size())
        return a.size() < b.size();
    return a < b;
}

} // namespace krellix
