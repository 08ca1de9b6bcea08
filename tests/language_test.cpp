/*
 * Checks the reader of language files and the table of keys that the program looks up in them. The
 * IniFiles tests write small or very large files to a temporary folder and ask ReadIniString for
 * one value at a time, to pin down its rules on sections, quotes, length and encoding. The
 * LanguageKeys test looks at the table alone, and the last ones put the table and the reader to
 * work on the shipped language files.
 */
#include "lang/inireader.h"
#include "lang/languagekeys.h"

#include <QDir>
#include <QFile>
#include <QStringDecoder>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <set>
#include <string>

namespace krellix {
namespace {

// As std::string, so that a failed comparison prints readable text.
std::string read(const QString& section, const QString& key, const QString& file)
{
    return ReadIniString(section, key, file).toStdString();
}

// Each test gets a fresh folder, removed with the fixture.
class IniFiles : public ::testing::Test
{
protected:
    QString path(const char* name) const { return dir_.filePath(QString::fromLatin1(name)); }

    // Replaces an earlier file of the same name and returns its path. The file is closed on
    // return, so a reader sees all of it.
    QString write(const QByteArray& content, const char* name = "language.lng")
    {
        QFile file(path(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
        return file.fileName();
    }

    // Writes `head`, then `size` bytes made of `pattern`, then `tail`, without holding the
    // whole file.
    QString writeLarge(const QByteArray& head, const QByteArray& pattern, qint64 size,
                       const QByteArray& tail)
    {
        QFile file(path("large.lng"));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(head);
        // The block holds whole patterns only, so it may fall short of 1 MiB: 6 bytes repeat
        // 174762 times to 1048572. The pattern must be neither empty, which would divide by zero,
        // nor longer than 1 MiB, which would leave the block empty and the loop endless.
        const QByteArray block = pattern.repeated(1024 * 1024 / pattern.size());
        // Whole blocks are written until `size` is reached, so the file may run over it: 20 MiB of
        // that 6-byte pattern take 21 blocks.
        for (qint64 written = 0; written < size; written += block.size())
            file.write(block);
        file.write(tail);
        return file.fileName();
    }

    QTemporaryDir dir_;
};

// An empty `expected` stands both for a value that is empty and for a key that is not found, as
// the reader returns the same for both.
struct LookupCase
{
    const char* what;
    QByteArray file;
    const char* section;
    const char* key;
    std::string expected; // UTF-8
};

TEST_F(IniFiles, LookupRules)
{
    const QByteArray x300(300, 'x');
    // One UTF-16 unit but two UTF-8 bytes each: a limit counted in bytes would cut this at 127
    // characters.
    const QString e300(300, QChar(0xE9));
    // Two UTF-16 units each, so the 254 characters kept are 508 units of the QString.
    const QString smiles300 = QString::fromUtf8("\xF0\x9F\x98\x80").repeated(300);
    // Some rules are easy to break. "[T" without its bracket opens no section, so the key after it
    // still belongs to [S]. A section that comes again is searched again. Cutting before removing
    // the quotes would leave an opening quote and 253 characters. The encoding is decided for the
    // whole file: the bytes C3 A9 are "é" in valid UTF-8, but "Ã©" once a bad byte follows, even
    // in another section, so the reader can't settle the text at the first match.
    const LookupCase cases[] = {
        {"plain value", "[Items]\nitmNone=None\n", "Items", "itmNone", "None"},
        {"key in capitals", "[Items]\nITMNONE=None\n", "Items", "itmNone", "None"},
        {"asked in other case", "[Errors]\nErrRunning=Busy\n", "ERRORS", "errrunning", "Busy"},
        {"blanks around everything", "  [ Items ] \n \t itmNone \t=  \t two  words \t \n", "Items",
         "itmNone", "two  words"},
        {"double quotes keep inner blanks", "[S]\nk=\"  quoted \"\n", "S", "k", "  quoted "},
        {"single quotes", "[S]\nk='quoted'\n", "S", "k", "quoted"},
        {"only one pair of quotes", "[S]\nk=\"\"inner\"\"\n", "S", "k", "\"inner\""},
        {"unmatched quotes stay", "[S]\nk=\"text'\n", "S", "k", "\"text'"},
        {"a lone quote stays", "[S]\nk=\"\n", "S", "k", "\""},
        {"empty quotes give empty", "[S]\nk=''\n", "S", "k", ""},
        {"equals sign inside the value", "[S]\nk=a = b\n", "S", "k", "a = b"},
        {"300 characters give 254", "[S]\nk=" + x300 + "\n", "S", "k", std::string(254, 'x')},
        {"quotes removed before the cut", "[S]\nk=\"" + x300 + "\"\n", "S", "k",
         std::string(254, 'x')},
        {"254 multibyte characters", "[S]\nk=" + e300.toUtf8() + "\n", "S", "k",
         e300.left(254).toStdString()},
        {"254 characters beyond 16 bits", "[S]\nk=" + smiles300.toUtf8() + "\n", "S", "k",
         smiles300.left(2 * 254).toStdString()},
        {"first of two equal keys", "[S]\nk=first\nK=second\n", "S", "k", "first"},
        {"key in the wrong section", "[A]\nk=1\n[B]\nother=2\n", "B", "k", ""},
        {"key before any section", "k=1\n[S]\n", "S", "k", ""},
        {"missing section", "[A]\nk=1\n", "B", "k", ""},
        {"missing key", "[S]\nother=1\n", "S", "k", ""},
        {"line without equals sign is no key", "[S]\nk\nk=v\n", "S", "k", "v"},
        {"section name without its bracket", "[S]\n[T\nk=v\n", "S", "k", "v"},
        {"repeated section", "[S]\na=1\n[T]\nk=t\n[S]\nk=s\n", "S", "k", "s"},
        {"CR line ends", "[S]\rother=1\rk=two\r", "S", "k", "two"},
        {"CR LF line ends", "[S]\r\nk=two\r\n", "S", "k", "two"},
        {"last line without break", "[S]\nk=end", "S", "k", "end"},
        {"byte-order mark", "\xEF\xBB\xBF[S]\nk=v\n", "S", "k", "v"},
        {"UTF-8", "[S]\nk=D\xC3\xA9mo \xE2\x82\xAC\n", "S", "k", "Démo €"},
        {"Windows-1252", "[S]\nk=D\xE9mo \x80 \x93x\x94 \x9F\n", "S", "k", "Démo € “x” Ÿ"},
        {"1252 bytes left undefined", "[S]\nk=\x81\x8D\x8F\x90\x9D\n", "S", "k",
         "\xC2\x81\xC2\x8D\xC2\x8F\xC2\x90\xC2\x9D"},
        {"one bad byte later makes the whole file 1252", "[S]\nk=D\xC3\xA9mo\n[T]\nx=\xE9\n", "S",
         "k", "DÃ©mo"},
        {"cut sequence at the end makes it 1252", "[S]\nk=\xC3\xA9\n[T]\nx=\xC3", "S", "k", "Ã©"},
        {"non-ASCII section name ignores case", "[Éléments]\nk=v\n", "éLÉMENTS", "k", "v"},
    };
    // Each case overwrites the same file. A failed one is reported by its `what` and the rest
    // still run.
    for (const LookupCase& c : cases) {
        const QString file = write(c.file);
        EXPECT_EQ(read(c.section, c.key, file), c.expected) << c.what;
    }
}

TEST_F(IniFiles, Windows1252MatchesTheSystemCodec)
{
    QStringDecoder codec("windows-1252");
    if (!codec.isValid())
        GTEST_SKIP() << "no windows-1252 codec to compare with";
    // The 128 bytes stay below the limit of 254 characters, so nothing is cut. They are not valid
    // UTF-8, which makes the reader take the file as Windows-1252.
    QByteArray upperHalf;
    for (int byte = 0x80; byte <= 0xFF; ++byte)
        upperHalf.append(char(byte));
    const QString file = write("[S]\nk=" + upperHalf + "\n");
    const QString expected = codec.decode(upperHalf);
    EXPECT_EQ(read("S", "k", file), expected.toStdString());
}

TEST_F(IniFiles, NothingToReadGivesEmptyText)
{
    EXPECT_EQ(read("S", "k", path("missing.lng")), "");
    EXPECT_EQ(read("S", "k", write("")), "");

    // A folder exists under the name asked for but has no text to give.
    ASSERT_TRUE(QDir(dir_.path()).mkdir("folder.lng"));
    EXPECT_EQ(read("S", "k", path("folder.lng")), "");

    // A pipe of that name would block a reader that opened it.
    ASSERT_EQ(::mkfifo(path("pipe.lng").toLocal8Bit().constData(), 0600), 0);
    EXPECT_EQ(read("S", "k", path("pipe.lng")), "");
}

TEST_F(IniFiles, UnreadableFileGivesEmptyText)
{
    // Permission bits do not stop root, so the read below would succeed.
    if (::geteuid() == 0)
        GTEST_SKIP() << "root reads any file";
    const QString file = write("[S]\nk=v\n");
    ASSERT_TRUE(QFile::setPermissions(file, QFileDevice::WriteOwner));
    EXPECT_EQ(read("S", "k", file), "");
}

TEST_F(IniFiles, BinaryContentIsReadLikeText)
{
    QByteArray binary;
    // Made by a formula, so that each run tests the same bytes. As 7919 is odd, every 256 bytes in
    // a row from a multiple of 256 hold each byte value once, zero and line breaks included. The
    // largest product, about 2.08 billion, still fits an int.
    for (int i = 0; i < 256 * 1024; ++i)
        binary.append(char((i * 7919 + i / 256) % 256));
    const QString junkOnly = write(binary, "junk.lng");
    EXPECT_EQ(read("S", "k", junkOnly), "");

    // The line break ends the junk's last line, so that "[S]" starts a line of its own. The junk
    // is not UTF-8, hence the lone E9 reads as "é".
    const QString junkThenKey = write(binary + "\n[S]\nk=v\xE9\n", "mixed.lng");
    EXPECT_EQ(read("S", "k", junkThenKey), "vé");
}

TEST_F(IniFiles, LongLinesAreCutNotFatal)
{
    const QByteArray tenThousand(10000, 'y');
    // The long value is cut, but the rest of its line must be skipped and not taken for a new
    // line, or "next" would be lost.
    const QString file =
        write("[S]\njunk" + tenThousand + "\nk=" + tenThousand + "\nnext=ok\n" + tenThousand);
    EXPECT_EQ(read("S", "k", file), std::string(254, 'y'));
    EXPECT_EQ(read("S", "next", file), "ok");

    // Over a million bytes in a single line: the "k=v" after the bracket is on the section's line
    // and makes no key.
    const QString noLineBreak = write(QByteArray("[S]k=v").repeated(200 * 1024));
    EXPECT_EQ(read("S", "k", noLineBreak), "");
}

TEST_F(IniFiles, LargeFileIsReadToTheEnd)
{
    // A key, 20 MB of one unbroken line, another key, and a byte that is not UTF-8 at the very
    // end: the file is Windows-1252 although the first value reads as UTF-8.
    const QString file =
        writeLarge("[S]\nk=D\xC3\xA9mo\n", "[S]k=v", 20 * 1024 * 1024, "\n[S]\nlast=end\n\xFF");
    // Found only if the search goes past the long line and into the second [S].
    EXPECT_EQ(read("S", "last", file), "end");
    EXPECT_EQ(read("S", "k", file), "DÃ©mo");
}

TEST(LanguageKeys, EachTargetIsSetByOneKey)
{
    const auto keys = languageKeys();
    ASSERT_EQ(keys.size(), 205u);
    std::set<std::string> names, controls;
    // Pointers to members have no order and can't go into a std::set, so repeats are looked for by
    // counting.
    std::vector<QString HeldTexts::*> held;
    for (const LanguageKey& key : keys) {
        EXPECT_TRUE(names.insert(key.key).second) << key.key;
        // Exactly one of the two targets is set: a key with both or with neither fails here.
        ASSERT_NE(key.control == nullptr, key.held == nullptr) << key.key;
        if (key.control) {
            EXPECT_TRUE(controls.insert(key.control).second) << key.key;
        } else {
            EXPECT_EQ(std::count(held.begin(), held.end(), key.held), 0) << key.key;
            held.push_back(key.held);
        }
    }
    EXPECT_EQ(controls.size(), 15u);
    EXPECT_EQ(held.size(), 190u);
}

// The parameter is the file's name within resources/lang.
class LanguageFile : public ::testing::TestWithParam<const char*>
{
};

TEST_P(LanguageFile, DefinesEveryKeyInFull)
{
    const QString file = QStringLiteral(KRELLIX_SOURCE_DIR "/resources/lang/") + GetParam();
    ASSERT_TRUE(QFile::exists(file));
    for (const LanguageKey& key : languageKeys()) {
        const QString text = ReadIniString(key.section, key.key, file);
        EXPECT_FALSE(text.isEmpty()) << key.section << "/" << key.key;
        // A text of exactly 254 fails too, as it can't be told from a longer one that was cut.
        EXPECT_LT(text.size(), 254) << key.key << " would be cut";
        // A menu caption would turn '&' into a keyboard accelerator.
        EXPECT_FALSE(text.contains('&')) << key.key;
    }
}

// Test names may not contain a dot, so "english.lng" gives the name "english".
INSTANTIATE_TEST_SUITE_P(Shipped, LanguageFile, ::testing::Values("english.lng", "french.lng"),
                         [](const auto& info) {
                             const std::string file = info.param;
                             return file.substr(0, file.find('.'));
                         });

// Read in the wrong encoding, "démo" would become "dÃ©mo", which the test for full keys would let
// pass.
TEST(FrenchLanguageFile, KeepsItsAccents)
{
    const QString file = QStringLiteral(KRELLIX_SOURCE_DIR "/resources/lang/french.lng");
    EXPECT_EQ(read("Items", "itmDemo", file), "la démo");
    EXPECT_EQ(read("Controls", "ctrlExecute", file), "Exécuter");
}

} // namespace
} // namespace krellix
