/*
 * Drives the main window's start from Form_Load() to a usable window or to an early end with one
 * message. Tests of an ordinary start go through the fixture's start(). Those of a bad language
 * file or a second instance build a FrmMain of their own, with its own dialogs and services but on
 * the same program folder. ScriptedDialogs supplies the answers and keeps the messages for the
 * checks. Files must be in place before the start, because they are read while it runs.
 */
#include "core/store/detailscache.h"
#include "tests/windowfixture.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QStringEncoder>
#include <QTest>
#include <QTimer>

#include <sys/stat.h>
#include <unistd.h>

#include <iostream>

namespace krellix::test {
namespace {

// Adds nothing to the fixture; it gives these tests a suite name of their own.
class Startup : public WindowWorld
{
};

TEST_F(Startup, EndsWithFixedMessageWhenLanguageFileIsMissing)
{
    // The second round puts a folder under the file's name: the name then exists, but there is
    // nothing to read, and the outcome must be the same.
    for (bool asFolder : {false, true}) {
        SCOPED_TRACE(asFolder ? "a folder named language.lng" : "no language.lng");
        QFile::remove(programDir() + "/language.lng");
        if (asFolder)
            createDir("program/language.lng");
        ScriptedDialogs local;
        // The answer has to be laid down first, since the message comes up inside Form_Load().
        local.answerMessage();
        LibraryServices services(store::detailsCacheFolder());
        FrmMain window(programDir(), local, services);
        EXPECT_EQ(window.Form_Load(), FrmMain::LoadResult::EndedAtOnce);
        ASSERT_EQ(local.messages().size(), 1);
        EXPECT_EQ(local.messages()[0].text, "Language.lng not found.");
        EXPECT_EQ(local.messages()[0].title, "Krellix : LNG");
        EXPECT_EQ(local.messages()[0].flags, MB_ICONWARNING);
        EXPECT_FALSE(window.isVisible());
        QDir(programDir() + "/language.lng").removeRecursively();
    }
}

// Only a file that gives at least one of the program's keys is a language file; anything else
// would open the window with every caption blank.
TEST_F(Startup, LanguageFileThatGivesNoKeysCountsAsMissing)
{
    const QString language = programDir() + "/language.lng";
    const QString french =
        QString::fromUtf8(readFile(KRELLIX_SOURCE_DIR "/resources/lang/french.lng"));
    // Encodes the same French text each time, so the cases with and without the mark differ in
    // nothing but the mark.
    const auto utf16 = [&](QStringConverter::Encoding order, bool byteOrderMark) {
        QStringEncoder encoder(order, byteOrderMark ? QStringConverter::Flag::WriteBom
                                                    : QStringConverter::Flag::Default);
        return QByteArray(encoder.encode(french));
    };
    // A fixed formula gives the same bytes on each run. As 7919 is odd, each block of 256 bytes
    // holds every byte value once, and i / 256 shifts the next block by one: byte 0 is 0 and byte
    // 256 is 1.
    QByteArray binary;
    for (int i = 0; i < 64 * 1024; ++i)
        binary.append(char((i * 7919 + i / 256) % 256));
    // What is put in the language file's place: a file with the given content, a named pipe, or a
    // file with content but no right to read it.
    enum Kind
    {
        Content,
        Pipe,
        Unreadable
    };
    struct Case
    {
        const char* what;
        Kind kind;
        QByteArray content;
        const char* launchCaption; // nullptr: the file counts as missing
    };
    // An empty caption is not the same as nullptr. In the last case the file gives one key with no
    // value: that is enough to open the window, and the launch button is then blank.
    const Case cases[] = {
        {"empty", Content, "", nullptr},
        {"binary", Content, binary, nullptr},
        {"only another program's keys", Content, "[Settings]\nvolume=3\n", nullptr},
        {"UTF-16 without byte-order mark", Content, utf16(QStringConverter::Utf16LE, false),
         nullptr},
        {"pipe", Pipe, {}, nullptr},
        {"unreadable", Unreadable, "[Options]\noptLunchDemo=Play\n", nullptr},
        {"UTF-16 little-endian with byte-order mark", Content,
         utf16(QStringConverter::Utf16LE, true), "Lancer la démo"},
        {"UTF-16 big-endian with byte-order mark", Content, utf16(QStringConverter::Utf16BE, true),
         "Lancer la démo"},
        {"one key with an empty value", Content, "[Items]\nitmNone=\n", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case needs the name free, above all the pipe, as mkfifo() fails on a name that
        // exists. This also clears away what a skipped case left.
        QFile::remove(language);
        if (c.kind == Pipe) {
            // Opening a pipe to read waits until somebody writes to it. Nobody does here, so a
            // start that simply opened it would hang and never show its message.
            ASSERT_EQ(::mkfifo(QFile::encodeName(language).constData(), 0600), 0);
        } else {
            createFile(language, c.content);
            if (c.kind == Unreadable) {
                if (::geteuid() == 0) {
                    std::cout << "[ SKIPPED  ] " << c.what << ": root reads any file\n";
                    continue;
                }
                // The right to read is taken away only after the content is written; the owner
                // keeps the right to write.
                QFile::setPermissions(language, QFileDevice::WriteOwner);
            }
        }
        ScriptedDialogs local;
        // An answer is scripted only where a message is due; the other cases check that none came.
        if (!c.launchCaption)
            local.answerMessage();
        LibraryServices services(store::detailsCacheFolder());
        FrmMain window(programDir(), local, services);
        const FrmMain::LoadResult result = window.Form_Load();
        if (c.launchCaption) {
            EXPECT_EQ(result, FrmMain::LoadResult::Running);
            EXPECT_EQ(window.findChild<QPushButton*>("cmdStartDemo")->text(), c.launchCaption);
            EXPECT_TRUE(local.messages().isEmpty());
        } else {
            EXPECT_EQ(result, FrmMain::LoadResult::EndedAtOnce);
            EXPECT_EQ(local.messages().size(), 1);
            // The size check above does not stop the test, so a loop is used: it does no harm on
            // an empty list, where an index would.
            for (const auto& message : local.messages()) {
                EXPECT_EQ(message.text, "Language.lng not found.");
                EXPECT_EQ(message.title, "Krellix : LNG");
            }
        }
    }
}

TEST_F(Startup, OlderLanguageFileShowsEnglishForNewKeysOnly)
{
    // A file written before the newer messages existed, and one whose translator left a new
    // key empty on purpose.
    createFile("program/language.lng", "[Errors]\nErrRunning=D\xC3\xA9j\xC3\xA0 lanc\xC3\xA9\n"
                                       "errNoteNotCreated=\n[Items]\nitmNone=Aucun\n");
    ASSERT_EQ(start(), FrmMain::LoadResult::Running);
    const HeldTexts& texts = window().texts();
    EXPECT_EQ(texts.ErrRunning, "Déjà lancé");
    // This key is not in the file and gets its English text, whereas errProgramEnd below is just
    // as absent but stays empty.
    EXPECT_EQ(texts.errTempConfig,
              "The temporary config file could not be written, so the demo was not started:");
    EXPECT_EQ(texts.errFolderLineBreak,
              "The name of this folder holds a line break, so it cannot be remembered. Rename the "
              "folder or choose another one.");
    EXPECT_EQ(texts.itmScanning, "Reading the demo folder");
    // The held text keeps its %1 and %2; the numbers are not part of it.
    EXPECT_EQ(texts.itmScanCount, "%1 folders and %2 demos found so far");
    EXPECT_EQ(texts.errNoteNotCreated, "") << "a key that is there but empty stays empty";
    // Keys that the first language files already had keep giving the empty text.
    EXPECT_EQ(texts.errProgramEnd, "");
    EXPECT_EQ(texts.itmError, "");
    EXPECT_EQ(control<QPushButton>("cmdStartDemo")->text(), "");
}

TEST_F(Startup, SecondInstanceIsRefusedAndFirstGoesOn)
{
    createFile("game/etpro/demos/a.dm_84");
    ASSERT_EQ(start(), FrmMain::LoadResult::Running);

    // The second window gets its own dialogs, so its message cannot mix with those of the first.
    ScriptedDialogs second;
    second.answerMessage();
    {
        LibraryServices otherServices(store::detailsCacheFolder());
        FrmMain other(programDir(), second, otherServices);
        EXPECT_EQ(other.Form_Load(), FrmMain::LoadResult::EndedAtOnce);
        // The comparison below would also hold for two empty texts, so this makes sure that the
        // message says something.
        EXPECT_EQ(other.texts().ErrRunning.isEmpty(), false);
        ASSERT_EQ(second.messages().size(), 1);
        EXPECT_EQ(second.messages()[0].text,
                  other.texts().ErrRunning + "\r\n" + other.texts().errProgramEnd);
        EXPECT_EQ(second.messages()[0].title, "Krellix : " + other.texts().itmError);
        EXPECT_EQ(second.messages()[0].flags, MB_ICONWARNING);
        // An empty game path shows that Form_Load() ended before it got as far as the settings.
        EXPECT_EQ(other.GamePath(), QString()) << "the refused instance went on starting";
    }
    // The refused window is destroyed by now. Neither its start nor its end may have touched the
    // first one or its tree.
    EXPECT_TRUE(window().isVisible());
    EXPECT_EQ(treeLines(), QStringList{"a.dm_84 [4]"});
}

TEST_F(Startup, NormalStartShowsTheWindowReadyToUse)
{
    ASSERT_EQ(start(), FrmMain::LoadResult::Running);
    EXPECT_EQ(window().windowTitle(), "Krellix v0.5");
    EXPECT_EQ(window().ConfigHeader(), "// Generated by Krellix\r\n\r\n");
    for (const char* name : {"lblBindCap", "lblTimeCodeCap"})
        EXPECT_FALSE(control<QWidget>(name)->isVisible()) << name;
    for (const char* name : {"txtBindKey", "txtTimeMS"})
        EXPECT_FALSE(control<QWidget>(name)->isVisible()) << name;
    // No demo files were made for this test, so the tree has no nodes and there is no current one.
    EXPECT_EQ(tree()->Nodes().Count(), 0);
    EXPECT_FALSE(window().CurrentNode());
    EXPECT_EQ(QApplication::focusWidget(), control<QWidget>("cmdStartDemo"));
    EXPECT_EQ(control<QTimer>("tmrAfterLabelEdit")->interval(), 100);
    // The timer has its interval from the start but must not run yet.
    EXPECT_FALSE(control<QTimer>("tmrAfterLabelEdit")->isActive());
}

TEST_F(Startup, TimeCodeTakesDigitsOnlyAndBindKeyAnything)
{
    ASSERT_EQ(start(), FrmMain::LoadResult::Running);
    auto* timeCode = control<QLineEdit>("txtTimeMS");
    auto* bindKey = control<QLineEdit>("txtBindKey");
    for (QLineEdit* box : {timeCode, bindKey}) {
        // A hidden widget cannot take the focus, and both boxes are hidden after a normal start.
        box->setVisible(true);
        box->setFocus();
        box->clear();
        QTest::keyClicks(box, "a1 b2;");
    }
    // Of the typed "a1 b2;" the letters, the space and the semicolon are dropped, which leaves
    // "12".
    EXPECT_EQ(timeCode->text(), "12");
    EXPECT_EQ(bindKey->text(), "a1 b2;");
}

} // namespace
} // namespace krellix::test
