#pragma once

#include <QString>

namespace krellix::library {

// An ASCII capital in lower case; every other character as it is.
constexpr char16_t foldedAscii(char16_t c)
{
    return (c >= u'A' && c <= u'Z') ? char16_t(c + (u'a' - u'A')) : c;
}

// The order in which folder listings are shown: by name ignoring letter case, names that
// differ only in case by their exact text, as users of the game's platform expect.
bool listsBefore(QStringView a, QStringView b);

// How many of their first `upTo` characters two names share, ignoring the letter case of
// ASCII ones (any other character ends what they share).
qsizetype sharedStart(QStringView a, QStringView b, qsizetype upTo);

// For names that share their first `from` characters (see sharedStart), a number that orders
// them as listsBefore does wherever two numbers differ and neither is 0: the eight characters
// from there on, folded to lower case, when those are ASCII; 0 for any other name. Sorting a
// large listing compares these first.
quint64 orderKeyOf(QStringView name, qsizetype from);

} // namespace krellix::library
