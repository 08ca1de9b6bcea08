// The events panel of the enlarged window: from selecting a demo of a 12 MB match to its kills,
// highlights and scoreboard listed, from pressing Cut… for 30 s of it to the cut selected in
// the tree, and from pressing Watch from here on a moment 25 minutes in to the game started on
// its replay; each with the longest the window's event loop waits meanwhile.
// Targets: the panel filled within 300 ms, the cut within 0.3 s, the game started within 150 ms,
// the window never waiting more than 50 ms.

#include "app/events/demoeventsmodel.h"
#include "bench/benchwindow.h"
#include "bench/syntheticmatch.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QListView>
#include <QMouseEvent>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>

#include <benchmark/benchmark.h>

#include <algorithm>

namespace krellix::bench {
namespace {

constexpr int TickMs = 5;
constexpr qint64 GiveUpMs = 10000;
// Near the end of the hour the match lasts: the cutter reads the whole match up to it.
constexpr cut::TimeRange ThirtySeconds{3560000, 3590000};

// Lets the window's events run until `done` holds or the benchmark gives up; whether it holds.
template <typename Done> bool waitFor(const Done& done)
{
    QElapsedTimer waited;
    waited.start();
    while (!done() && waited.elapsed() < GiveUpMs)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, TickMs);
    return done();
}

// Accepts a cut of the same 30 s each time it is asked; refuses everything else.
class CuttingDialogs : public RefusingDialogs
{
public:
    std::optional<cut::TimeRange> chooseTimeRange(const TimeRangeRequest&) override
    {
        return ThirtySeconds;
    }
};

// Creates the missing parent folders first; a short write counts as failure.
bool writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(path.section(u'/', 0, -2));
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A program folder, a game and two copies of the match under `root`: selecting the one, then
// the other, makes the panel read a recording each time.
QString layOut(const QString& root)
{
    const QString program = root + QStringLiteral("/program");
    const QString game = root + QStringLiteral("/game");
    QFile language(QStringLiteral(KRELLIX_SOURCE_DIR "/resources/lang/english.lng"));
    const QByteArray match = syntheticMatch(SyntheticMatchBytes);
    const bool written = language.open(QIODevice::ReadOnly) &&
                         writeFile(program + QStringLiteral("/language.lng"), language.readAll()) &&
                         writeFile(program + QStringLiteral("/path.dat"), game.toUtf8()) &&
                         writeFile(game + QStringLiteral("/ET.exe"), "MZ") &&
                         writeFile(game + QStringLiteral("/etpro/demos/a.dm_84"), match) &&
                         writeFile(game + QStringLiteral("/etpro/demos/b.dm_84"), match);
    return written ? program : QString();
}

// The players the scoreboard lists, under their teams' lines or, in a free-for-all, alone.
int playersListed(const QAbstractItemModel& scores)
{
    int players = 0;
    for (int row = 0; row < scores.rowCount(); ++row)
        players += std::max(1, scores.rowCount(scores.index(row, 0)));
    return players;
}

void BM_SelectDemoUntilPanelFilled(benchmark::State& state)
{
    QTemporaryDir root;
    const QString program = layOut(root.path());
    RefusingDialogs dialogs;
    const std::unique_ptr<FrmMain> window =
        program.isEmpty() ? nullptr : startWindow(program, dialogs);
    if (!window) {
        state.SkipWithError("the window did not start");
        return;
    }
    window->resize(window->size() + QSize(600, 400));
    TreeView* tree = demoTree(*window);
    const auto* events = window->findChild<QTreeView*>(QStringLiteral("lvwEvents"));
    const auto* highlights = window->findChild<QListView*>(QStringLiteral("lvwHighlights"));
    const auto* scores = window->findChild<QTreeView*>(QStringLiteral("lvwScoreboard"));
    // The match's players kill in sprees: every list of the panel has lines once it is filled.
    const auto filled = [&] {
        return events->model()->rowCount() > 0 && highlights->model()->rowCount() > 0 &&
               scores->model()->rowCount() > 0;
    };

    // The loop's ticks: a gap between two is how long the window could not answer.
    QElapsedTimer clock;
    qint64 lastTick = 0, longestGap = 0;
    QTimer ticker;
    ticker.setInterval(TickMs);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        longestGap = std::max(longestGap, clock.elapsed() - lastTick);
        lastTick = clock.elapsed();
    });
    ticker.start();

    int selection = 0;
    qint64 worst = 0;
    for (auto _ : state) {
        const qint32 entry = tree->library().find(selection++ % 2 ? QStringLiteral("b.dm_84")
                                                                  : QStringLiteral("a.dm_84"));
        clock.start();
        lastTick = 0;
        tree->nodeOf(entry).setSelected(true);
        while (!filled() && clock.elapsed() < GiveUpMs)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, TickMs);
        const qint64 filledAfter = clock.elapsed();
        state.SetIterationTime(double(filledAfter) / 1000);
        worst = std::max(worst, filledAfter);
        if (!filled())
            state.SkipWithError("the panel was never filled");
    }
    state.counters["events"] = events->model()->rowCount();
    state.counters["highlights"] = highlights->model()->rowCount();
    state.counters["players"] = playersListed(*scores->model());
    state.counters["worst_ms"] = double(worst);
    state.counters["longest_wait_ms"] = double(longestGap);
}
BENCHMARK(BM_SelectDemoUntilPanelFilled)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

void BM_CutFromThePanelUntilSelected(benchmark::State& state)
{
    QTemporaryDir root;
    const QString program = layOut(root.path());
    CuttingDialogs dialogs;
    const std::unique_ptr<FrmMain> window =
        program.isEmpty() ? nullptr : startWindow(program, dialogs);
    if (!window) {
        state.SkipWithError("the window did not start");
        return;
    }
    window->resize(window->size() + QSize(600, 400));
    TreeView* tree = demoTree(*window);
    auto* events = window->findChild<QTreeView*>(QStringLiteral("lvwEvents"));
    auto* cut = window->findChild<QPushButton*>(QStringLiteral("cmdCutDemo"));
    const auto selected = [tree] {
        const TreeNode node = tree->selectedNode();
        return node ? node.FullPath() : QString();
    };

    // The loop's ticks: a gap between two is how long the window could not answer.
    QElapsedTimer clock;
    qint64 lastTick = 0, longestGap = 0;
    QTimer ticker;
    ticker.setInterval(TickMs);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        longestGap = std::max(longestGap, clock.elapsed() - lastTick);
        lastTick = clock.elapsed();
    });

    qint64 worst = 0, cutBytes = 0;
    for (auto _ : state) {
        // The match shown with an event chosen, as before a press of Cut….
        state.PauseTiming();
        tree->nodeOf(tree->library().find(QStringLiteral("a.dm_84"))).setSelected(true);
        if (!waitFor([&] { return events->model()->rowCount() > 0; })) {
            state.SkipWithError("the match's events were never listed");
            break;
        }
        events->setCurrentIndex(events->model()->index(0, 0));
        state.ResumeTiming();

        ticker.start();
        clock.start();
        lastTick = 0;
        cut->click();
        const bool shown = waitFor([&] { return selected().startsWith("a_59-20-59-50"); });
        const qint64 shownAfter = clock.elapsed();
        ticker.stop();
        state.SetIterationTime(double(shownAfter) / 1000);
        worst = std::max(worst, shownAfter);
        if (!shown || dialogs.asked) {
            state.SkipWithError("the cut was not shown, or a message asked something");
            break;
        }
        cutBytes = QFileInfo(program + "/../game/etpro/demos/" + selected()).size();
    }
    state.counters["worst_ms"] = double(worst);
    state.counters["longest_wait_ms"] = double(longestGap);
    state.counters["cut_kB"] = double(cutBytes) / 1024;
}
BENCHMARK(BM_CutFromThePanelUntilSelected)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

// A moment 25 minutes into the match, chosen in the events list: from the press of Watch from
// here until the game, started on the cut from the lead before it to the match's end, says so.
void BM_WatchFromHereUntilTheGameStarts(benchmark::State& state)
{
    QTemporaryDir root;
    const QString program = layOut(root.path());
    const QString game = root.path() + QStringLiteral("/game");
    const QString started = game + QStringLiteral("/started");
    // A game that tells it started, and ends.
    const bool playable =
        !program.isEmpty() &&
        writeFile(game + QStringLiteral("/ET.exe"),
                  "#!/bin/sh\n: > \"$(dirname \"$0\")/started\"\n") &&
        QFile::setPermissions(game + QStringLiteral("/ET.exe"),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    RefusingDialogs dialogs;
    const std::unique_ptr<FrmMain> window = playable ? startWindow(program, dialogs) : nullptr;
    if (!window) {
        state.SkipWithError("the window did not start");
        return;
    }
    window->resize(window->size() + QSize(600, 400));
    TreeView* tree = demoTree(*window);
    auto* events = window->findChild<QTreeView*>(QStringLiteral("lvwEvents"));
    auto* watch = window->findChild<QPushButton*>(QStringLiteral("cmdWatchFromHere"));
    // Clicked, as the user chooses the demo the launch plays.
    const QPoint node =
        tree->visualRect(tree->nodeOf(tree->library().find(QStringLiteral("a.dm_84"))).index())
            .center();
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent click(type, node, tree->viewport()->mapToGlobal(node), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                          Qt::NoModifier);
        QApplication::sendEvent(tree->viewport(), &click);
    }
    if (!waitFor([&] { return events->model()->rowCount() > 0; })) {
        state.SkipWithError("the match's events were never listed");
        return;
    }
    const QAbstractItemModel* model = events->model();
    const qint64 moment =
        model->index(0, 0).data(DemoEventsModel::ServerTimeRole).toLongLong() + 25 * 60 * 1000;
    int row = 0;
    while (row + 1 < model->rowCount() &&
           model->index(row, 0).data(DemoEventsModel::ServerTimeRole).toLongLong() < moment)
        ++row;
    events->setCurrentIndex(model->index(row, 0));

    QElapsedTimer clock;
    qint64 lastTick = 0, longestGap = 0;
    QTimer ticker;
    ticker.setInterval(TickMs);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        longestGap = std::max(longestGap, clock.elapsed() - lastTick);
        lastTick = clock.elapsed();
    });
    qint64 worst = 0;
    for (auto _ : state) {
        QFile::remove(started);
        ticker.start();
        clock.start();
        lastTick = 0;
        watch->click();
        const bool playing = waitFor([&] { return QFile::exists(started); });
        const qint64 startedAfter = clock.elapsed();
        ticker.stop();
        state.SetIterationTime(double(startedAfter) / 1000);
        worst = std::max(worst, startedAfter);
        if (!playing || dialogs.asked) {
            state.SkipWithError("the game did not start, or a message asked something");
            break;
        }
    }
    QFile config(game + QStringLiteral("/etpro/_krx_temp.cfg"));
    if (!config.open(QIODevice::ReadOnly) || !config.readAll().contains("demo \"_krx_play_"))
        state.SkipWithError("the game was not started on a replay");
    state.counters["worst_ms"] = double(worst);
    state.counters["longest_wait_ms"] = double(longestGap);
}
BENCHMARK(BM_WatchFromHereUntilTheGameStarts)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

} // namespace
} // namespace krellix::bench
