#include "app/frmmain.h"

#include "core/detailsloader.h"
#include "core/dialogs.h"
#include "core/filelocations.h"
#include "core/launchconfig.h"
#include "core/systemtext.h"
#include "sys/wholefile.h"
#include "toolkit/demotreemodel.h"
#include "toolkit/detailstexts.h"
#include "toolkit/treeview.h"

#include <QScreen>
#include <QSettings>

#include <vector>

namespace krellix {

namespace {

// The game's team numbers; players of any other (a game without teams) show as players.
constexpr int AxisTeam = 1;
constexpr int AlliesTeam = 2;
constexpr int SpectatorTeam = 3;

// A note's first lines in a tooltip: enough to recognise it, never a wall of text.
constexpr int NoteLines = 4;
constexpr qint32 NoteBytes = 2048;
constexpr qsizetype NoteLineLength = 100;

// The mod that recorded the demo: its own name, else the folder the server ran.
QString modOf(const DemoDetails& details)
{
    return details.gameName.isEmpty() ? details.modFolder : details.gameName;
}

QString labelled(const QString& label, const QString& value)
{
    return label + QStringLiteral(": ") + value;
}

QStringList noteHead(const QString& notePath)
{
    FileDataValue value = QStringList();
    if (!ReadFileData(notePath, value, NoteBytes))
        return {};
    QStringList lines = std::get<QStringList>(value).mid(0, NoteLines);
    for (QString& line : lines) {
        if (line.size() > NoteLineLength)
            line = line.left(NoteLineLength) + QChar(0x2026);
    }
    return lines;
}

// One line for each team that has players: the team's label and its players' names.
QStringList teamLines(const QList<DemoPlayer>& players, const HeldTexts& texts)
{
    QStringList axis, allies, spectators, others;
    for (const DemoPlayer& player : players) {
        QStringList& team = player.team == AxisTeam        ? axis
                            : player.team == AlliesTeam    ? allies
                            : player.team == SpectatorTeam ? spectators
                                                           : others;
        team.append(withoutColourCodes(player.name));
    }
    QStringList lines;
    for (const auto& [label, names] :
         {std::pair{&texts.itmAxis, &axis}, std::pair{&texts.itmAllies, &allies},
          std::pair{&texts.itmPlayers, &others}, std::pair{&texts.itmSpectators, &spectators}}) {
        if (!names->isEmpty())
            lines.append(labelled(*label, names->join(QStringLiteral(", "))));
    }
    return lines;
}

// The tree's demos whose details it does not show yet, in the order they are wanted: those the
// user sees first, then the others in listing order. The tree's own height bounds what it
// shows even before its first layout, when the window is not shown yet.
QList<qint32> demosInReadingOrder(const TreeView& tree)
{
    const DemoLibrary& library = tree.library();
    std::vector<bool> queued(std::size_t(library.size()), false);
    QList<qint32> demos;
    const auto queue = [&](qint32 entry) {
        if (entry >= 0 && !queued[std::size_t(entry)] &&
            library.at(entry).kind == LibraryEntry::Kind::Demo &&
            !tree.demoModel()->detailsOf(entry)) {
            queued[std::size_t(entry)] = true;
            demos.append(entry);
        }
    };
    const int bottom = tree.height();
    for (QModelIndex row = tree.indexAt(QPoint(0, 0));
         row.isValid() && tree.visualRect(row).top() < bottom; row = tree.indexBelow(row))
        queue(tree.demoModel()->entryOf(row));
    for (qint32 entry = 0; entry < library.size(); ++entry)
        queue(entry);
    return demos;
}

} // namespace

void FrmMain::setUpDemoDetails()
{
    detailsLoader_ = std::make_unique<DetailsLoader>(detailsCacheFolder());
    connect(detailsLoader_.get(), &DetailsLoader::detailsRead, this, &FrmMain::demoDetailsRead);
    tvwDemos->demoModel()->setToolTipText(
        [this](qint32 entry, const DemoDetails& details) { return demoToolTip(entry, details); });
    restoreWindowState();
}

void FrmMain::startReadingDetails()
{
    // The language is applied before the first listing.
    tvwDemos->demoModel()->setColumnTitles(
        {texts_.itmName, texts_.itmMap, texts_.itmLength, texts_.itmPlayers, texts_.itmRecordedAt});
    // The workers make the paths from their own copy of the library, which costs nothing.
    detailsLoader_->read(demosInReadingOrder(*tvwDemos),
                         [library = tvwDemos->library()](qint32 entry) {
                             return encodeSystemText(library.filePath(entry));
                         });
}

void FrmMain::demoDetailsRead(qint32 entry, const SharedDetails& details)
{
    tvwDemos->demoModel()->setDetails(entry, details);
}

QString FrmMain::demoToolTip(qint32 entry, const DemoDetails& details) const
{
    QStringList lines = {
        labelled(texts_.itmMap, details.map),
        labelled(texts_.itmLength, lengthText(details.lengthMs())),
        labelled(texts_.itmMod,
                 QStringList{modOf(details), details.modVersion}.join(u' ').trimmed()),
        labelled(texts_.itmServer, withoutColourCodes(details.serverName)),
        labelled(texts_.itmRecordedBy, withoutColourCodes(details.recordedBy)),
    };
    lines << teamLines(details.players, texts_);
    lines.append(labelled(texts_.itmRecordedAt, recordedAtText(details.recordedAt)));

    const DemoLibrary& library = tvwDemos->library();
    if (library.hasNoteText(entry)) {
        if (const QStringList note = noteHead(library.notePath(entry)); !note.isEmpty())
            lines << QString() << note;
    }
    // Names come from other players: shown as they are, whatever they hold, one line each.
    return QStringLiteral("<p style='white-space:pre'>") + lines.join(u'\n').toHtmlEscaped() +
           QStringLiteral("</p>");
}

void FrmMain::restoreWindowState()
{
    const QSettings settings(windowSettingsFile(), QSettings::IniFormat);
    QSize size = settings.value(QStringLiteral("Window/size")).toSize();
    if (size.isValid()) {
        if (screen())
            size = size.boundedTo(screen()->availableGeometry().size());
        resize(size.expandedTo(minimumSize()));
    }
    const int column = settings.value(QStringLiteral("Details/sortColumn"), -1).toInt();
    const int order = settings.value(QStringLiteral("Details/sortOrder")).toInt();
    if (column >= 0 && column < DemoTreeColumnCount)
        tvwDemos->setDemoSort(column, order == Qt::DescendingOrder ? Qt::DescendingOrder
                                                                   : Qt::AscendingOrder);
}

void FrmMain::saveWindowState() const
{
    QSettings settings(windowSettingsFile(), QSettings::IniFormat);
    settings.setValue(QStringLiteral("Window/size"), size());
    settings.setValue(QStringLiteral("Details/sortColumn"), tvwDemos->demoSortColumn());
    settings.setValue(QStringLiteral("Details/sortOrder"), int(tvwDemos->demoSortOrder()));
}

bool FrmMain::confirmOtherMod()
{
    if (!CurrentNode_ || !CurrentNode_.isDemo())
        return true;
    const DemoDetails* details = tvwDemos->demoModel()->detailsOf(CurrentNode_.entry());
    if (!details || !details->known)
        return true;
    const QString mod = modOf(*details);
    if (mod.isEmpty() || mod.compare(ModFolderName, Qt::CaseInsensitive) == 0)
        return true;
    return dialogs_.messageBox(texts_.actOtherMod.arg(mod), MB_YESNO | MB_ICONQUESTION) == IDYES;
}

} // namespace krellix
