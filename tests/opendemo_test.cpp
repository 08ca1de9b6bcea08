#include "app/libraryservices.h"
#include "core/store/detailscache.h"
#include "sys/instancechannel.h"
#include "tests/demowriter.h"
#include "tests/windowfixture.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTest>
#include <QTreeView>

#include <sys/stat.h>
#include <unistd.h>

namespace krellix::test {
namespace {

// A match on `map` in which Axe kills Bob once.
QByteArray recording(const QByteArray& map)
{
    SyntheticDemo demo;
    demo.baselines = 0;
    demo.map = map;
    demo.players = {{0, "^1Axe", 1}, {1, "^4Bob", 2}};
    QList<SyntheticSnapshot> snapshots(20);
    for (int i = 0; i < snapshots.size(); ++i) {
        snapshots[i].serverTime = 10000 + i * 500;
        snapshots[i].deltaBack = i == 0 ? 0 : 1;
        snapshots[i].entities = {{.number = 0}, {.number = 1}};
    }
    snapshots[10].entities.append(obituary(demo, 100, 1, 0, 9));
    return writeDemoSnapshots(demo, snapshots);
}

class OpenDemo : public WindowWorld
{
protected:
    void SetUp() override
    {
        WindowWorld::SetUp();
        createFile(demoDir() + "/cup/final.dm_84", recording("oasis"));
    }

    QString downloaded(const QString& name, const QByteArray& map = "radar")
    {
        return createFile(root() + "/downloads/" + name, recording(map));
    }

    // The demo is selected, current, and its events are in the panel.
    bool shows(const QString& relativePath)
    {
        return QTest::qWaitFor([&] {
            auto* events = window().findChild<QTreeView*>(QStringLiteral("lvwEvents"));
            return selected() == relativePath && current() == relativePath && events &&
                   events->isVisible() && events->model()->rowCount() == 1;
        });
    }
    std::string shown() { return (selected() + " / " + current()).toStdString(); }
};

TEST_F(OpenDemo, ADemoInTheDemoFolderIsSelectedAndItsEventsShown)
{
    const struct
    {
        const char* what;
        QString path;
        QString workingFolder;
    } cases[] = {
        {"absolute", demoDir() + "/cup/final.dm_84", {}},
        {"relative to where it was started", "final.dm_84", demoDir() + "/cup"},
        {"through a way round", demoDir() + "/cup/../cup/./final.dm_84", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (!c.workingFolder.isEmpty()) {
            ASSERT_TRUE(QDir::setCurrent(c.workingFolder));
        }
        startFile = c.path;
        ASSERT_EQ(start(), FrmMain::LoadResult::Running);
        EXPECT_TRUE(shows("cup/final.dm_84")) << shown();
        EXPECT_TRUE(dialogs.messages().isEmpty());
        closeWindow();
    }
}

// Nothing is copied or moved without the question; a copy never replaces a demo of the same
// name; a choice kept for every time is used without a question until asked again.
TEST_F(OpenDemo, ADemoFromElsewhereIsCopiedOrMovedAsAnsweredAndTheAnswerKept)
{
    createFile(demoDir() + "/final.dm_84", recording("oasis"));
    const QString first = downloaded("final.dm_84");
    dialogs.answerChoice(0); // copy
    startFile = first;
    ASSERT_EQ(start(), FrmMain::LoadResult::Running);
    EXPECT_TRUE(shows("final (2).dm_84")) << shown();
    ASSERT_EQ(dialogs.choiceRequests().size(), 1);
    const ChoiceRequest& asked = dialogs.choiceRequests()[0];
    const HeldTexts& texts = window().texts();
    EXPECT_EQ(asked.text, texts.itmTakeIn.arg(first, demoDir()));
    EXPECT_EQ(asked.title, "Krellix : " + texts.itmOpenDemo);
    EXPECT_EQ(asked.choices, QStringList({"Copy", "Move"}));
    EXPECT_EQ(asked.cancel, "Cancel");
    EXPECT_EQ(asked.keepChoice, texts.itmTakeInKeep);
    EXPECT_EQ(readFile(demoDir() + "/final (2).dm_84"), readFile(first));
    EXPECT_EQ(readFile(demoDir() + "/final.dm_84"), recording("oasis")) << "replaced";
    closeWindow();

    // Each a match of its own: a demo already in the demo folder is not taken in again.
    const struct
    {
        const char* name;
        const char* map;
        std::optional<ChoiceAnswer> answer; // none: not asked
        bool askAgain;
        bool taken;
    } moves[] = {
        {"moved.dm_84", "supply", ChoiceAnswer{1, true}, false, true},
        {"unasked.dm_84", "goldrush", std::nullopt, false, true},
        {"kept.dm_84", "frostbite", ChoiceAnswer{-1, false}, true, false},
    };
    for (const auto& m : moves) {
        SCOPED_TRACE(m.name);
        const QString source = downloaded(QString::fromLatin1(m.name), m.map);
        const QByteArray bytes = readFile(source);
        if (m.answer)
            dialogs.answerChoice(m.answer->choice, m.answer->kept);
        startFile = source;
        askAgain = m.askAgain;
        ASSERT_EQ(start(), FrmMain::LoadResult::Running);
        if (m.taken) {
            EXPECT_TRUE(shows(QString::fromLatin1(m.name))) << shown();
            EXPECT_EQ(readFile(demoDir() + u'/' + QLatin1String(m.name)), bytes);
        } else {
            EXPECT_TRUE(QTest::qWaitFor([&] { return dialogs.allAnswered(); }));
            EXPECT_TRUE(current().isEmpty());
            EXPECT_FALSE(exists(demoDir() + u'/' + QLatin1String(m.name)));
        }
        EXPECT_EQ(exists(source), !m.taken);
        EXPECT_TRUE(dialogs.allAnswered());
        closeWindow();
    }
}

// A download opened again is the demo it became, wherever it went since: selected there with a
// word, neither asked about nor copied again; one of the same size with other bytes is a demo
// of its own.
TEST_F(OpenDemo, ADemoAlreadyInTheLibraryIsSelectedWhereItIs)
{
    const QString again = downloaded("match.dm_84", "oasis");
    ASSERT_EQ(readFile(again), readFile(demoDir() + "/cup/final.dm_84"));
    dialogs.answerMessage();
    startFile = again;
    ASSERT_EQ(start(), FrmMain::LoadResult::Running);
    EXPECT_TRUE(shows("cup/final.dm_84")) << shown();
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialogs.allAnswered(); }));
    ASSERT_EQ(dialogs.messages().size(), 1);
    const Message& told = dialogs.messages()[0];
    const HeldTexts& texts = window().texts();
    EXPECT_EQ(told.text, texts.itmAlreadyInLibrary.arg(again, "cup/final.dm_84"));
    EXPECT_EQ(told.title, "Krellix : " + texts.itmOpenDemo);
    EXPECT_EQ(told.flags, MB_ICONINFORMATION);
    EXPECT_TRUE(dialogs.choiceRequests().isEmpty());
    EXPECT_EQ(QDir(demoDir()).entryList(QDir::Files), QStringList()) << "copied";
    EXPECT_TRUE(exists(again));

    const QString other = downloaded("other.dm_84", "radar");
    ASSERT_EQ(readFile(other).size(), readFile(again).size());
    dialogs.answerChoice(0); // copy
    window().openDemoFile(other);
    EXPECT_TRUE(shows("other.dm_84")) << shown();
    EXPECT_EQ(dialogs.choiceRequests().size(), 1);
    EXPECT_EQ(dialogs.messages().size(), 1);
}

TEST_F(OpenDemo, WhatIsNoDemoGetsAMessageAndKrellixStartsAsUsual)
{
    const QString fifo = absolute("downloads/pipe.dm_84");
    createDir("downloads");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString locked = downloaded("locked.dm_84");
    ASSERT_TRUE(QFile::setPermissions(locked, QFileDevice::WriteOwner));
    const struct
    {
        const char* what;
        QString path;
        QString HeldTexts::*message;
    } cases[] = {
        {"missing", absolute("downloads/gone.dm_84"), &HeldTexts::errOpenMissing},
        {"a folder", demoDir() + "/cup", &HeldTexts::errOpenFolder},
        {"not a demo's name", createFile("downloads/notes.txt", "gg"), &HeldTexts::errOpenNotDemo},
        {"a text under a demo's name", createFile("downloads/notes.dm_84", "gg"),
         &HeldTexts::errOpenNotRecording},
        {"an empty file under a demo's name", createFile("downloads/empty.dm_84"),
         &HeldTexts::errOpenNotRecording},
        {"a text in the demo folder", createFile(demoDir() + "/cup/notes.dm_84", "gg"),
         &HeldTexts::errOpenNotRecording},
        {"not a file", fifo, &HeldTexts::errOpenNotDemo},
        {"unreadable", locked, &HeldTexts::errOpenUnreadable},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.message == &HeldTexts::errOpenUnreadable && ::geteuid() == 0) {
            std::cout << "[ SKIPPED  ] " << c.what << ": the superuser reads every file\n";
            continue;
        }
        dialogs.answerMessage();
        startFile = c.path;
        ASSERT_EQ(start(), FrmMain::LoadResult::Running);
        ASSERT_TRUE(QTest::qWaitFor([&] { return dialogs.allAnswered(); }));
        const Message& message = dialogs.messages().constLast();
        EXPECT_EQ(message.text, (window().texts().*c.message).arg(c.path));
        EXPECT_EQ(message.title, "Krellix : " + window().texts().itmOpenDemo);
        EXPECT_EQ(message.flags, MB_ICONWARNING);
        EXPECT_TRUE(node("cup/final.dm_84")) << "the tree is not as usual";
        EXPECT_TRUE(current().isEmpty());
        closeWindow();
    }
}

// Another start with a file, in this process or as a program of its own, hands it to the
// running window and ends without a word; the window shows it once the user is done with
// what they were doing.
TEST_F(OpenDemo, ASecondStartHandsItsFileToTheRunningWindow)
{
    createFile(demoDir() + "/cup/semi.dm_84", recording("radar"));
    ASSERT_EQ(start(), FrmMain::LoadResult::Running);
    clickNode("cup/semi.dm_84");
    pressKeyOnTree(Qt::Key_F2);
    ASSERT_TRUE(tree()->isEditingLabel());
    {
        ScriptedDialogs silent;
        LibraryServices secondServices(store::detailsCacheFolder());
        FrmMain second(programDir(), silent, secondServices);
        second.setStartFile(demoDir() + "/cup/final.dm_84");
        EXPECT_EQ(second.Form_Load(), FrmMain::LoadResult::HandedOver);
        EXPECT_TRUE(silent.messages().isEmpty());
    }
    QTest::qWait(400);
    EXPECT_TRUE(tree()->isEditingLabel()) << "the rename was cut short";
    EXPECT_EQ(current(), QStringLiteral("cup/semi.dm_84"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_TRUE(shows("cup/final.dm_84")) << shown();

    QProcess program;
    program.setWorkingDirectory(demoDir());
    program.start(QStringLiteral(KRELLIX_PROGRAM), {QStringLiteral("cup/semi.dm_84")});
    ASSERT_TRUE(program.waitForFinished(20000)) << program.errorString().toStdString();
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();
    EXPECT_TRUE(shows("cup/semi.dm_84")) << shown();
    EXPECT_TRUE(dialogs.messages().isEmpty());
}

// A file whose name starts with a dash is no option when named after "--"; named alone it is
// an option nobody knows, which ends the start with why and how to name the file, not with
// the help that its letters happen to spell.
TEST_F(OpenDemo, AFileNamedLikeAnOptionIsOpenedAfterTwoDashesOnly)
{
    createFile(demoDir() + "/cup/-dash.dm_84", recording("radar"));
    ASSERT_EQ(start(), FrmMain::LoadResult::Running);
    const struct
    {
        QStringList arguments;
        int exitCode;
        const char* told; // on standard error
    } cases[] = {
        {{"-dash.dm_84"}, 2, "Unknown option 'dash.dm_84'.\nA file whose name starts with a dash"},
        {{"--", "-dash.dm_84"}, 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.join(u' ').toStdString());
        QProcess program;
        program.setWorkingDirectory(demoDir() + "/cup");
        program.start(QStringLiteral(KRELLIX_PROGRAM), c.arguments);
        ASSERT_TRUE(program.waitForFinished(20000)) << program.errorString().toStdString();
        const QByteArray told = program.readAllStandardError();
        EXPECT_EQ(program.exitCode(), c.exitCode) << told.toStdString();
        EXPECT_TRUE(told.contains(c.told)) << told.toStdString();
        EXPECT_TRUE(program.readAllStandardOutput().isEmpty()) << "the help was shown";
    }
    EXPECT_TRUE(shows("cup/-dash.dm_84")) << shown();
}

// What was left under the hand-over socket's name before the window started does not keep a
// second start from handing its file over; a second start that cannot reach the window, its
// socket replaced meanwhile, says where it failed instead of only that Krellix runs.
TEST_F(OpenDemo, ASecondStartReachesTheWindowOrSaysWhereItFailed)
{
    const QString socket = InstanceChannel::socketPath();
    ASSERT_FALSE(socket.isEmpty());
    createFile(root() + "/left.txt", "a file");
    ASSERT_TRUE(QFile::link(root() + "/left.txt", socket));
    ASSERT_EQ(start(), FrmMain::LoadResult::Running);
    const auto secondStart = [&](ScriptedDialogs& dialogs, const QString& file) {
        LibraryServices secondServices(store::detailsCacheFolder());
        FrmMain second(programDir(), dialogs, secondServices);
        second.setStartFile(file);
        return second.Form_Load();
    };
    {
        ScriptedDialogs silent;
        EXPECT_EQ(secondStart(silent, demoDir() + "/cup/final.dm_84"),
                  FrmMain::LoadResult::HandedOver);
        EXPECT_TRUE(silent.messages().isEmpty());
    }
    EXPECT_TRUE(shows("cup/final.dm_84")) << shown();
    EXPECT_EQ(readFile(root() + "/left.txt"), "a file");

    ASSERT_TRUE(QFile::remove(socket));
    createFile(socket, "put here while the window runs");
    ScriptedDialogs told;
    told.answerMessage();
    const QString file = downloaded("semi.dm_84");
    EXPECT_EQ(secondStart(told, file), FrmMain::LoadResult::EndedAtOnce);
    ASSERT_EQ(told.messages().size(), 1);
    const HeldTexts& texts = window().texts();
    EXPECT_EQ(told.messages()[0].text,
              texts.errHandOver.arg(file, socket) + "\r\n" + texts.errProgramEnd);
    EXPECT_EQ(told.messages()[0].flags, MB_ICONWARNING);
    EXPECT_EQ(current(), "cup/final.dm_84");
}

} // namespace
} // namespace krellix::test
