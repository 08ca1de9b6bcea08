#include "core/library/nameorder.h"

#include <algorithm>

namespace krellix::library {

bool listsBefore(QStringView a, QStringView b)
{
    // Most names are ASCII and share their start with their neighbours: equal characters are
    // passed over, and only ASCII ones are folded by hand, which spares the general case
    // folding that would dominate the sort of a large folder.
    const qsizetype common = std::min(a.size(), b.size());
    const char16_t* left = a.utf16();
    const char16_t* right = b.utf16();
    // Of names alike but for the case of letters, the first letter that differs decides, as
    // in their exact text: one walk over the names, also for equal ones (a demo and its note).
    int firstCaseDifference = 0;
    for (qsizetype i = 0; i < common; ++i) {
        const char16_t l = left[i];
        const char16_t r = right[i];
        if (l == r)
            continue;
        if (l >= 0x80 || r >= 0x80) {
            const int folded = a.compare(b, Qt::CaseInsensitive);
            return folded != 0 ? folded < 0 : a < b;
        }
        const char16_t fl = foldedAscii(l);
        const char16_t fr = foldedAscii(r);
        if (fl != fr)
            return fl < fr;
        if (firstCaseDifference == 0)
            firstCaseDifference = l < r ? -1 : 1;
    }
    if (a.size() != b.size())
        return a.size() < b.size();
    return firstCaseDifference < 0;
}

qsizetype sharedStart(QStringView a, QStringView b, qsizetype upTo)
{
    const qsizetype length = std::min({upTo, a.size(), b.size()});
    const char16_t* left = a.utf16();
    const char16_t* right = b.utf16();
    qsizetype i = 0;
    for (; i < length; ++i) {
        // Names of one folder mostly share their start exactly: one test per character.
        const char16_t l = left[i];
        const char16_t r = right[i];
        if (l == r) {
            if (l >= 0x80)
                break;
            continue;
        }
        if ((l | r) >= 0x80 || foldedAscii(l) != foldedAscii(r))
            break;
    }
    return i;
}

quint64 orderKeyOf(QStringView name, qsizetype from)
{
    constexpr qsizetype KeyLength = sizeof(quint64);
    quint64 key = 0;
    for (qsizetype i = from; i < from + KeyLength; ++i) {
        // A shorter name ends in zeros, below every character, as it lists before longer ones.
        const char16_t c = i < name.size() ? name[i].unicode() : u'\0';
        if (c >= 0x80)
            return 0;
        key = (key << 8) | foldedAscii(c);
    }
    return key;
}

} // namespace krellix::library
