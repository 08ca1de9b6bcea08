/*
 * Reads the text of the search box into the terms that the search table and the moment filter work
 * from. The text is cut into words, and each word is offered to one reader after another until one
 * claims it; what is left is a text to look for. A word that a reader claims but cannot make sense
 * of goes to the query's ignored words, so half-typed conditions do not empty the result. Texts
 * are folded by searchFolded(), which the table applies to what it stores too.
 */
#include "core/search/searchquery.h"

#include "core/demo/highlights.h"

#include "core/demo/colourcodes.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>

#include <algorithm>
#include <optional>

namespace krellix::search {

namespace {

// A word as typed, its quotes dropped; `colon` is where its first colon outside quotes is.
struct Word
{
    // Without the quotes, so that colon is an index into this text: player:"mr x" gives player:mr
    // x with colon 6.
    QString text;
    qsizetype colon = -1;
};

// Goes through the text once, switching at each quote between blanks that end a word and blanks
// that belong to it. A quote left open runs to the end of the text, as happens while it is being
// typed.
QList<Word> wordsOf(QStringView text)
{
    QList<Word> words;
    Word word;
    bool quoted = false, started = false;
    const auto finish = [&] {
        // Blanks in a row finish nothing, while a pair of quotes with nothing between them does
        // count as a word.
        if (started)
            words.append(std::move(word));
        word = {};
        started = false;
    };
    for (const QChar c : text) {
        if (c == u'"') {
            quoted = !quoted;
            started = true;
        } else if (c.isSpace() && !quoted) {
            finish();
        } else {
            // The first colon alone parts key from value, so len:10:30 keeps its second one. A
            // quoted colon is plain text.
            if (c == u':' && !quoted && word.colon < 0)
                word.colon = word.text.size();
            word.text += c;
            started = true;
        }
    }
    finish();
    return words;
}

// None for an unknown or an empty key; the latter is what a word without a colon has.
std::optional<SearchField> fieldNamed(QStringView key)
{
    static const struct
    {
        QStringView name;
        SearchField field;
    } fields[] = {{u"map", SearchField::Map},       {u"player", SearchField::Player},
                  {u"server", SearchField::Server}, {u"mod", SearchField::Mod},
                  {u"kills", SearchField::Killer},  {u"killed", SearchField::Victim},
                  {u"weapon", SearchField::Weapon}};
    for (const auto& [name, field] : fields)
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return field;
    return std::nullopt;
}

// "10m", "1h30m", "90s", "10" (minutes), "10:30" (minutes and seconds as the length column
// shows them) or "1:02:03": the milliseconds and those of the last unit written.
std::optional<std::pair<qint64, qint64>> durationOf(QStringView text)
{
    constexpr qint64 Second = 1000, Minute = 60 * Second, Hour = 60 * Minute;
    // The hours are optional and the seconds need two digits: 1:02:03 gives 3723000 and 90:00
    // gives 5400000, both with a unit of one second.
    static const QRegularExpression clock(QStringLiteral("^(?:(\\d+):)?(\\d+):(\\d\\d)$"));
    static const QRegularExpression units(
        QStringLiteral("^(?:(\\d+)h)?(?:(\\d+)(?:m|min))?(?:(\\d+)s)?$"),
        QRegularExpression::CaseInsensitiveOption);
    if (const auto m = clock.match(text); m.hasMatch())
        return std::pair(m.captured(1).toLongLong() * Hour + m.captured(2).toLongLong() * Minute +
                             m.captured(3).toLongLong() * Second,
                         Second);
    bool number = false;
    // A bare number is tried before the units, whose pattern wants a letter after each number. 10
    // gives 600000 with a unit of one minute.
    if (const qint64 minutes = text.toLongLong(&number); number && minutes >= 0)
        return std::pair(minutes * Minute, Minute);
    // Each part of the pattern is optional, so it would match an empty text as well, hence the
    // check for that.
    const auto m = units.match(text);
    if (text.isEmpty() || !m.hasMatch())
        return std::nullopt;
    // The smallest unit written sets how wide an equal length is: 1h30m gives 5400000 and a
    // minute, 1h gives an hour. Units left out are captured as empty and count as zero.
    const qint64 unit = m.hasCaptured(3) ? Second : m.hasCaptured(2) ? Minute : Hour;
    return std::pair(m.captured(1).toLongLong() * Hour + m.captured(2).toLongLong() * Minute +
                         m.captured(3).toLongLong() * Second,
                     unit);
}

// The start of a day, a month or a year in the local time, as the window shows recording times.
std::optional<qint64> dateOf(QStringView text)
{
    // A format has to fit the whole text, and the parts it lacks are taken as 1: 2023-05 is the
    // first of May, 2023 the first of January.
    for (const QString& format :
         {QStringLiteral("yyyy-MM-dd"), QStringLiteral("yyyy-MM"), QStringLiteral("yyyy")}) {
        const QDate date = QDate::fromString(text.toString(), format);
        if (date.isValid())
            return date.startOfDay().toMSecsSinceEpoch();
    }
    return std::nullopt;
}

// Reads what follows len. None means that the operator or its duration cannot be read, which the
// caller reports as an ignored word.
std::optional<SearchTerm> lengthTerm(QStringView text)
{
    static const struct
    {
        QStringView op;
        SearchComparison comparison;
    } operators[] = {
        {u"<=", SearchComparison::LessOrEqual}, {u">=", SearchComparison::GreaterOrEqual},
        {u"<", SearchComparison::Less},         {u">", SearchComparison::Greater},
        {u"=", SearchComparison::Equal},        {u":", SearchComparison::Equal}};
    // The two-character operators have to come first: with < ahead of <=, the text <=10m would
    // leave =10m, which is no duration.
    for (const auto& [op, comparison] : operators) {
        if (!text.startsWith(op))
            continue;
        const auto duration = durationOf(text.sliced(op.size()));
        if (!duration)
            return std::nullopt;
        SearchTerm term;
        term.kind = SearchTerm::Kind::Length;
        term.comparison = comparison;
        std::tie(term.value, term.unit) = *duration;
        return term;
    }
    return std::nullopt;
}

SearchTerm termOf(SearchTerm::Kind kind, qint64 value = 0)
{
    SearchTerm term;
    term.kind = kind;
    term.value = value;
    return term;
}

// multikill, spree, or either with :<kills>; nothing for other words, a count of zero for a
// count that cannot be read.
std::optional<SearchTerm> highlightTerm(QStringView key, QStringView value, bool hasCount)
{
    static const struct
    {
        QStringView word;
        SearchTerm::Kind kind;
        int least;
    } highlights[] = {{u"multikill", SearchTerm::Kind::MultiKill, demo::MultiKillCount},
                      {u"spree", SearchTerm::Kind::Spree, demo::SpreeCount}};
    for (const auto& [word, kind, least] : highlights) {
        if (key.compare(word, Qt::CaseInsensitive) != 0)
            continue;
        // Without a count the least one applies. A count that is missing after its colon, is no
        // number, overflows or is not above zero becomes 0; one that is merely too low is raised
        // to the least that makes the highlight.
        bool ok = !hasCount;
        const int kills = hasCount ? value.toInt(&ok) : least;
        return termOf(kind, ok && kills > 0 ? qMax(kills, least) : 0);
    }
    return std::nullopt;
}

// The words that stand alone for what a demo holds: tk, dynamite, objective.
std::optional<SearchTerm::Kind> flagTerm(QStringView word)
{
    static const struct
    {
        QStringView word;
        SearchTerm::Kind kind;
    } flags[] = {{u"tk", SearchTerm::Kind::TeamKill},
                 {u"dynamite", SearchTerm::Kind::Dynamite},
                 {u"objective", SearchTerm::Kind::Objective}};
    for (const auto& [name, kind] : flags) {
        if (word.compare(name, Qt::CaseInsensitive) == 0)
            return kind;
    }
    return std::nullopt;
}

// Asked only once no condition has claimed the key, so letters alone are enough to call it
// unknown. The key of 1:0 is no letter, and that word is searched for whole.
bool isUnknownKey(QStringView key)
{
    return !key.isEmpty() && std::all_of(key.begin(), key.end(), [](QChar c) {
        return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
    });
}

// The operator has to follow directly, so that len and length stay words to look for. The size is
// tested before the fourth character is read.
bool isLengthWord(QStringView text)
{
    return text.startsWith(u"len", Qt::CaseInsensitive) && text.size() > 3 &&
           QStringView(u"<>=:").contains(text[3]);
}

} // namespace

QString searchFolded(QStringView text)
{
    return demo::colourless(text).toCaseFolded();
}

// The order of the checks matters: whatever a condition claims, readable or not, ends in continue
// and never reaches the text search at the bottom.
SearchQuery parseSearchQuery(QStringView text)
{
    SearchQuery query;
    for (const Word& word : wordsOf(text)) {
        // A view into the word, which outlives it here; texts kept in the query are strings of
        // their own.
        const QStringView whole = word.text;
        if (const auto flag = flagTerm(whole)) {
            query.terms.append(termOf(*flag));
            continue;
        }
        if (isLengthWord(whole)) {
            if (const auto term = lengthTerm(whole.sliced(3)))
                query.terms.append(*term);
            else
                query.ignored.append(word.text);
            continue;
        }
        const QStringView key = word.colon >= 0 ? whole.first(word.colon) : QStringView();
        const QStringView value = word.colon >= 0 ? whole.sliced(word.colon + 1) : whole;
        // A word without a colon is offered whole, since its key is empty, and with no count.
        if (const auto term =
                highlightTerm(word.colon >= 0 ? key : whole, value, word.colon >= 0)) {
            if (term->value > 0)
                query.terms.append(*term);
            else
                query.ignored.append(word.text);
            continue;
        }
        // Needs the colon: after or before typed alone has an empty key and is looked for as text.
        const bool after = key.compare(u"after", Qt::CaseInsensitive) == 0;
        if (after || key.compare(u"before", Qt::CaseInsensitive) == 0) {
            if (const auto date = dateOf(value))
                query.terms.append(termOf(after ? SearchTerm::Kind::RecordedAfter
                                                : SearchTerm::Kind::RecordedBefore,
                                          *date));
            else
                query.ignored.append(word.text);
            continue;
        }
        const std::optional<SearchField> field = fieldNamed(key);
        // A named field looks for the value, any other word for all of itself, its colon included.
        // An empty result, as from player: with nothing behind it, would narrow by nothing and is
        // ignored.
        const QString folded = searchFolded(field ? value : whole);
        // A key of letters that names nothing is a typo (mapp:oasis) or a key this search does
        // not know: looked for as a word, it would narrow to nothing without saying why.
        if (folded.isEmpty() || (!field && isUnknownKey(key))) {
            query.ignored.append(word.text);
            continue;
        }
        SearchTerm term;
        term.field = field.value_or(SearchField::Any);
        term.text = folded;
        query.terms.append(term);
    }
    return query;
}

} // namespace krellix::search
