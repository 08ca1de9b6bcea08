// The timeline of the events panel over a 12 MB match, painted at 1920 pixels: the whole match
// with every kill marked, the highlights in their lanes and the cursor on a chosen kill, as a
// full-width window on a 1080p screen shows it. Target: under 4 ms a paint.

#include "app/events/demoeventspanel.h"
#include "app/events/eventtimeline.h"
#include "bench/benchwindow.h"
#include "bench/syntheticmatch.h"
#include "core/store/demoeventsloader.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTreeView>

#include <benchmark/benchmark.h>

namespace krellix::bench {
namespace {

constexpr int Width = 1920;
constexpr qint64 GiveUpMs = 10000;

// The words of the English language file where it is silent: those the program falls back on.
HeldTexts englishTexts()
{
    HeldTexts texts;
    for (const LanguageKey& key : languageKeys()) {
        if (key.held)
            texts.*key.held = textWhenMissing(key);
    }
    return texts;
}

void BM_PaintTimeline(benchmark::State& state)
{
    const QByteArray match = syntheticMatchFile();
    QTemporaryDir settings;
    store::DemoEventsLoader loader;
    RefusingDialogs dialogs;
    DemoEventsPanel panel(settings.filePath(QStringLiteral("settings.ini")), loader, dialogs);
    panel.setTexts(englishTexts());
    panel.resize(Width, 600);
    panel.show();
    panel.showDemo(QFile::decodeName(match));
    auto* timeline = panel.findChild<EventTimeline*>(QStringLiteral("picEventsTimeline"));
    auto* events = panel.findChild<QTreeView*>(QStringLiteral("lvwEvents"));
    QElapsedTimer waited;
    waited.start();
    while (timeline->marks().isEmpty() && waited.elapsed() < GiveUpMs)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    if (match.isEmpty() || timeline->marks().isEmpty() || timeline->width() != Width) {
        state.SkipWithError("the match was not read, or the timeline is not 1920 pixels wide");
        return;
    }
    // A kill in the middle of the match chosen, as after a click on it.
    events->setCurrentIndex(events->model()->index(events->model()->rowCount() / 2, 0));
    QCoreApplication::processEvents();

    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        timeline->repaint();
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
    }
    state.counters["marks"] = double(timeline->marks().size());
    state.counters["width"] = timeline->width();
    state.counters["height"] = timeline->height();
}
BENCHMARK(BM_PaintTimeline)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(200)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

} // namespace
} // namespace krellix::bench
