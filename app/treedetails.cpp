#include "app/treedetails.h"

#include "app/events/teams.h"

#include "core/demo/colourcodes.h"
#include "core/demo/detailstexts.h"
#include "core/dialogs.h"
#include "core/game/launchconfig.h"
#include "core/platform/systemtext.h"
#include "core/store/detailsloader.h"
#include "sys/wholefile.h"
#include "toolkit/demotreemodel.h"
#include "toolkit/treeview.h"

#include <vector>

namespace krellix {

namespace {

// A note's first lines in a tooltip: enough to recognise it, never a wall of text.
constexpr int NoteLines = 4;
constexpr qint32 NoteBytes = 2048;
constexpr qsizetype NoteLineLength = 100;

// The mod that recorded the demo: its own name, else the folder the server ran.
QString modOf(const demo::DemoDetails& details)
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

// One line for each team that has players, as the demo's game names its teams: the team's
// label and its players' names.
QStringList teamLines(const demo::DemoDetails& details, const TeamWords& teams,
                      const HeldTexts& texts)
{
    QStringList lines;
    for (const int team : {demo::AxisTeam, demo::AlliesTeam, 0, demo::SpectatorTeam}) {
        QStringList names;
        for (const demo::DemoPlayer& player : details.players) {
            // Any team the game does not name counts as none.
            const bool named = player.team >= demo::AxisTeam && player.team <= demo::SpectatorTeam;
            if (player.team == team || (team == 0 && !named))
                names.append(teams.player(player.name, player.clientNumber));
        }
        if (!names.isEmpty())
            lines.append(labelled(team == 0 ? texts.itmPlayers : teams.team(details.protocol, team),
                                  names.join(QStringLiteral(", "))));
    }
    return lines;
}

// The tree's demos whose details it does not show yet, in the order they are wanted: those the
// user sees first, then the others in listing order. The tree's own height bounds what it
// shows even before its first layout, when the window is not shown yet.
QList<qint32> demosInReadingOrder(const TreeView& tree)
{
    const library::DemoLibrary& library = tree.library();
    std::vector<bool> queued(std::size_t(library.size()), false);
    QList<qint32> demos;
    const auto queue = [&](qint32 entry) {
        if (entry >= 0 && !queued[std::size_t(entry)] &&
            library.at(entry).kind == library::LibraryEntry::Kind::Demo &&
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

TreeDetails::TreeDetails(TreeView& tree, store::DetailsLoader& loader, const HeldTexts& texts)
    : tree_(tree), loader_(loader), texts_(texts)
{
    connect(&loader_, &store::DetailsLoader::detailsRead, this,
            [this](qint32 entry, const demo::SharedDetails& details) {
                tree_.demoModel()->setDetails(entry, details);
            });
    tree_.demoModel()->setToolTipText(
        [this](qint32 entry, const demo::DemoDetails& details) { return toolTip(entry, details); });
}

TreeDetails::~TreeDetails()
{
    // The tree outlives its details: it must not ask for tooltips once the texts are gone.
    tree_.demoModel()->setToolTipText({});
}

void TreeDetails::cancel()
{
    loader_.cancel();
}

void TreeDetails::readListed()
{
    forgetChangedFilesWithOtherNames();
    // The language is applied before the first listing.
    tree_.demoModel()->setColumnTitles(
        {texts_.itmName, texts_.itmMap, texts_.itmLength, texts_.itmPlayers, texts_.itmRecordedAt});
    // The workers make the paths from their own copy of the library, which costs nothing.
    loader_.read(demosInReadingOrder(tree_), [library = tree_.library()](qint32 entry) {
        return platform::encodeSystemText(library.filePath(entry));
    });
}

void TreeDetails::forgetChangedFilesWithOtherNames()
{
    // The folder watch does not see a demo written through another of its names, and the
    // listing that a rescan took over keeps its details: such demos are read again.
    const library::DemoLibrary& library = tree_.library();
    const QString prefix = library.folder() + u'/';
    for (const QByteArray& path : loader_.takeChangedFilesWithOtherNames()) {
        const QString filePath = platform::decodeSystemText(path);
        if (filePath.startsWith(prefix))
            tree_.demoModel()->forgetDetails(library.findExact(filePath.sliced(prefix.size())));
    }
}

QString TreeDetails::toolTip(qint32 entry, const demo::DemoDetails& details) const
{
    const TeamWords teams = TeamWords::of(texts_);
    QStringList lines = {
        labelled(texts_.itmMap, details.map),
        labelled(texts_.itmLength, demo::demoLengthText(details.lengthMs())),
        labelled(texts_.itmMod,
                 QStringList{modOf(details), details.modVersion}.join(u' ').trimmed()),
        labelled(texts_.itmServer, demo::colourless(details.serverName)),
        labelled(texts_.itmRecordedBy, teams.player(details.recordedBy, details.recordingClient)),
    };
    lines << teamLines(details, teams, texts_);
    lines.append(labelled(texts_.itmRecordedAt, demo::recordedAtText(details.recordedAt)));

    const library::DemoLibrary& library = tree_.library();
    if (library.hasNoteText(entry)) {
        if (const QStringList note = noteHead(library.notePath(entry)); !note.isEmpty())
            lines << QString() << note;
    }
    // Names come from other players: shown as they are, whatever they hold, one line each.
    return QStringLiteral("<p style='white-space:pre'>") + lines.join(u'\n').toHtmlEscaped() +
           QStringLiteral("</p>");
}

std::optional<TreeDetails::RecordedMod> TreeDetails::otherModOf(qint32 entry,
                                                                const QString& playedMod) const
{
    const demo::DemoDetails* details = entry >= 0 ? tree_.demoModel()->detailsOf(entry) : nullptr;
    if (!details || !details->known)
        return std::nullopt;
    const QString mod = modOf(*details);
    if (mod.isEmpty() || mod.compare(playedMod, Qt::CaseInsensitive) == 0)
        return std::nullopt;
    return RecordedMod{mod,
                       details->modFolder.isEmpty() ? game::BaseFolderName : details->modFolder};
}

} // namespace krellix
