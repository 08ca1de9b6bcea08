#pragma once

#include "app/events/eventtimeline.h"
#include "core/demo/demodetails.h"
#include "tests/windowfixture.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QTest>
#include <QTreeView>

#include <algorithm>

namespace krellix::test {

// The window enlarged so that it shows the events panel.
inline const QSize EnlargedSize(431 + 400, 318 + 300);

// Axe (who recorded) kills Bob at 15 s; Bob kills Axe at 20 s, Cid at 21 s and Axe again at 22 s
// (a triple kill); Axe kills his team mate Cid at 25 s and Bob says "gg" at 27.5 s. The level
// started at 8 s and lasts 20 minutes. `snapshotCount` fewer than 40 ends it early without its
// end marker, as a game that stopped recording does. With `announcements`, the game also
// announces the Allies' dynamite at the Main Gate at 16 s and the map that the Axis destroyed
// the Tank Barrier at 24 s.
QByteArray matchRecording(int snapshotCount = 40, bool kills = true, bool announcements = false);

// The window over a demo folder holding that match and a file that is no recording, driven
// through the events panel as a user does.
class DemoEventsPanel : public WindowWorld
{
protected:
    void SetUp() override
    {
        WindowWorld::SetUp();
        createFile(demoDir() + "/cup/final.dm_84", matchRecording());
        createFile(demoDir() + "/cup/broken.dm_84", "not a recording");
    }

    // The window enlarged as a user does, which shows the panel.
    void startEnlarged()
    {
        ASSERT_EQ(start(), FrmMain::LoadResult::Running);
        window().resize(EnlargedSize);
        ASSERT_TRUE(control<QWidget>("pnlDemoEvents")->isVisible());
    }

    QTreeView* events() { return control<QTreeView>("lvwEvents"); }
    QListView* highlights() { return control<QListView>("lvwHighlights"); }
    QTreeView* scores() { return control<QTreeView>("lvwScoreboard"); }
    EventTimeline* timeline() { return control<EventTimeline>("picEventsTimeline"); }
    QString status() { return control<QLabel>("lblEventsStatus")->text(); }
    QString timeCode() { return control<QLineEdit>("txtTimeMS")->text(); }
    // Each line of a list, its cells joined by blanks.
    static QStringList lines(const QAbstractItemView* view)
    {
        const QAbstractItemModel* model = view->model();
        QStringList lines;
        for (int row = 0; row < model->rowCount(); ++row) {
            QStringList cells;
            for (int column = 0; column < model->columnCount(); ++column)
                cells << model->index(row, column).data().toString();
            lines << cells.join(u' ');
        }
        return lines;
    }
    // Each shown event as "clock killer weapon victim".
    QStringList rows() { return lines(events()); }
    QList<int> selectedRows()
    {
        QList<int> rows;
        for (const QModelIndex& index : events()->selectionModel()->selectedRows())
            rows << index.row();
        std::sort(rows.begin(), rows.end());
        return rows;
    }
    static void clickRow(QAbstractItemView* view, int row)
    {
        view->scrollTo(view->model()->index(row, 0));
        const QRect cell = view->visualRect(view->model()->index(row, 0));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
    }
    void activate()
    {
        window().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window()));
    }
    // The cut the game played at its `count`-th start, as it found it; empty when it played
    // none.
    QByteArray playedCut(GameStart& game, int count)
    {
        if (!waitForGameStart(game, count))
            return {};
        const qsizetype demo = game.config.lastIndexOf("demo \"_krx_play_");
        if (demo < 0)
            return {};
        const qsizetype name = demo + int(sizeof "demo \"") - 1;
        return game.replayFiles.value(game.config.mid(name, game.config.indexOf('"', name) - name));
    }
    // The game played a cut from `serverTime` on: its first snapshot's.
    bool watchedFrom(GameStart& game, int count, qint32 serverTime)
    {
        const QByteArray cut = playedCut(game, count);
        return !cut.isEmpty() &&
               demo::readDemoDetails(QFile::encodeName(createFile("played.dm_84", cut)))
                       .firstServerTime == serverTime;
    }
    bool selectAndWait(const QString& demo, int rowCount)
    {
        clickNode(demo);
        return QTest::qWaitFor([&] { return events()->model()->rowCount() == rowCount; });
    }
    // Presses at `fromX`, moves to `toX` and lets go there, as a user drags along the timeline.
    void dragTimeline(int fromX, int toX)
    {
        EventTimeline* strip = timeline();
        const int y = strip->height() / 4;
        QTest::mousePress(strip, Qt::LeftButton, {}, QPoint(fromX, y));
        for (const int x : {(fromX + toX) / 2, toX}) {
            QMouseEvent move(QEvent::MouseMove, QPointF(x, y), strip->mapToGlobal(QPointF(x, y)),
                             Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(strip, &move);
        }
        QTest::mouseRelease(strip, Qt::LeftButton, {}, QPoint(toX, y));
    }
    // Scrolled into sight first, as a user does in the panel's few lines.
    void doubleClickEvent(int row)
    {
        events()->scrollTo(events()->model()->index(row, 1));
        const QRect cell = events()->visualRect(events()->model()->index(row, 1));
        QTest::mouseClick(events()->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(events()->viewport(), Qt::LeftButton, {}, cell.center());
    }
};

} // namespace krellix::test
