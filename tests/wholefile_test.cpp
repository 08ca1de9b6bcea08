/*
 * Checks the conversion between system bytes and QString, and the reading and writing of whole
 * files that relies on it. Tables of cases pair file contents with the value, the result and the
 * bytes expected, and run against real files in a temporary folder. Further tests cover what is no
 * plain file, names and contents that are not UTF-8, and a write that fails halfway. The size
 * limit used for the last is process-wide and therefore confined to a scope.
 */
#include "core/platform/systemtext.h"
#include "sys/wholefile.h"
#include "tests/fixture.h"

#include <QDir>
#include <QFile>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <optional>

namespace krellix {
namespace {

// Builds a text from single UTF-16 units, so that lone surrogates can be given, which a string
// literal cannot hold.
QString escaped(std::initializer_list<char16_t> units)
{
    QString text;
    for (char16_t unit : units)
        text.append(QChar(unit));
    return text;
}

// A byte that is not part of valid UTF-8 becomes the unit 0xDC00 plus its value, so 0xFF turns
// into 0xDCFF. A malformed sequence is escaped byte by byte, and encoding reverses this, so both
// directions are checked for every case.
TEST(SystemText, AnyBytesComeBackUnchanged)
{
    const struct
    {
        QByteArray bytes;
        QString text;
    } cases[] = {
        {"plain ASCII\r\n", "plain ASCII\r\n"},
        {"\xc3\xa9t\xc3\xa9", "été"},
        {"\xf0\x9f\x98\x80", QString::fromUcs4(U"\U0001F600")},
        {"\xff", escaped({0xDCFF})},
        {"\xc0\x80", escaped({0xDCC0, 0xDC80})},                         // overlong NUL
        {"\xe0\x80\xaf", escaped({0xDCE0, 0xDC80, 0xDCAF})},             // overlong "/"
        {"\xed\xa0\x80", escaped({0xDCED, 0xDCA0, 0xDC80})},             // an encoded surrogate
        {"\xf4\x90\x80\x80", escaped({0xDCF4, 0xDC90, 0xDC80, 0xDC80})}, // above U+10FFFF
        {"\xe2\x82x", escaped({0xDCE2, 0xDC82, u'x'})},                  // cut short
        {"\x80\xc3\xa9", escaped({0xDC80, 0xE9})},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(platform::decodeSystemText(c.bytes), c.text) << c.bytes.toHex().toStdString();
        EXPECT_EQ(platform::encodeSystemText(c.text), c.bytes) << c.bytes.toHex().toStdString();
    }
    // Surrogates that stand for no byte have no encoding.
    EXPECT_EQ(platform::encodeSystemText(escaped({u'a', 0xD800, u'b', 0xDC41})), "a?b?");
}

class WholeFile : public test::TempWorld
{
};

TEST_F(WholeFile, ReadFileDataLayouts)
{
    createDir("folder");
    // No content at all, as opposed to "", which creates an empty file.
    const std::optional<QByteArray> missing;
    // The kind of value passed in selects lines, text or bytes. Blank lines are dropped, and a
    // limit of 0 reads everything. A missing or empty file leaves the value as it was, but a file
    // of nothing but breaks empties the list and still gives false.
    const struct
    {
        const char* name;
        std::optional<QByteArray> content; // none: the file does not exist
        FileDataValue value;               // the kind asked for, holding "keep"
        qint32 limit;
        bool result;
        FileDataValue expected;
    } cases[] = {
        {"lines", "\r\nx\r\n\r\ny", QStringList{"keep"}, 0, true, QStringList{"x", "y"}},
        {"only breaks", "\r\n\n\r", QStringList{"keep"}, 0, false, QStringList{}},
        {"text", "a\r\nb\r\n", QString("keep"), 0, true, QString("a\r\nb\r\n")},
        {"text limited", "0123456789", QString("keep"), 3, true, QString("012")},
        {"bytes limited", "0123456789", QByteArray("keep"), 3, true, QByteArray("012")},
        {"limit above size", "0123", QByteArray("keep"), 20, true, QByteArray("0123")},
        {"non-ASCII text", "\xc3\xa9\xff", QString("keep"), 0, true, "é" + escaped({0xDCFF})},
        {"non-ASCII lines", "\xc3\xa9\r\xff", QStringList{}, 0, true,
         QStringList{"é", escaped({0xDCFF})}},
        {"empty file", "", QString("keep"), 0, false, QString("keep")},
        {"missing file", missing, QStringList{"keep"}, 0, false, QStringList{"keep"}},
    };
    for (const auto& c : cases) {
        const QString path = absolute(QStringLiteral("read/%1").arg(c.name));
        if (c.content)
            createFile(path, *c.content);
        // The call writes into its argument, so it gets a copy and the table stays as it is.
        FileDataValue value = c.value;
        EXPECT_EQ(ReadFileData(path, value, c.limit), c.result) << c.name;
        EXPECT_EQ(value, c.expected) << c.name;
    }
    FileDataValue value = QString("keep");
    EXPECT_FALSE(ReadFileData(absolute("folder"), value));
    EXPECT_EQ(value, FileDataValue(QString("keep")));
}

TEST_F(WholeFile, WriteFileDataLayouts)
{
    const std::optional<QByteArray> missing;
    // Without `replace` the new bytes go over the start of the file and the rest stays: "abc" over
    // "123456" gives "abc456". Each line of a list gets a CR LF after it. An empty value gives
    // false, yet the file is created, or emptied when replacing.
    const struct
    {
        const char* name;
        std::optional<QByteArray> before; // none: the file does not exist
        FileDataValue value;
        bool replace;
        bool result;
        // The case with control bytes states its length, since the data begins with a NUL. Its
        // literal is split so that \1 does not take the digits after it into the octal escape.
        QByteArray after;
    } cases[] = {
        {"lines", missing, QStringList{"a", "b"}, false, true, "a\r\nb\r\n"},
        {"over longer", "123456", QString("abc"), false, true, "abc456"},
        {"replacing longer", "123456", QString("abc"), true, true, "abc"},
        {"bytes over longer", "123456", QByteArray("\0\1", 2), false, true,
         QByteArray("\0\1"
                    "3456",
                    6)},
        {"empty text creates", missing, QString(), false, false, ""},
        {"empty text replacing", "123", QString(), true, false, ""},
        {"no lines", missing, QStringList{}, false, false, ""},
        {"non-ASCII", "old", QString("été") + escaped({0xDCFF}), true, true,
         "\xc3\xa9t\xc3\xa9\xff"},
    };
    for (const auto& c : cases) {
        // All cases share one folder, and the count after the loop expects one file for each, so
        // their names must differ.
        const QString path = absolute(QStringLiteral("write/%1").arg(c.name));
        if (c.before)
            createFile(path, *c.before);
        else
            createDir("write");
        EXPECT_EQ(WriteFileData(path, c.value, c.replace), c.result) << c.name;
        EXPECT_TRUE(QFileInfo(path).isFile()) << c.name;
        EXPECT_EQ(readFile(path), c.after) << c.name;
    }
    // Nothing is left beside the files.
    EXPECT_EQ(QDir(absolute("write"))
                  .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)
                  .size(),
              qsizetype(std::size(cases)));

    createDir("folder");
    // A folder in the file's place makes both modes fail and is left alone. A missing parent
    // folder is not created either.
    EXPECT_FALSE(WriteFileData(absolute("folder"), QString("x"), false));
    EXPECT_FALSE(WriteFileData(absolute("folder"), QString("x"), true));
    EXPECT_TRUE(QFileInfo(absolute("folder")).isDir());
    EXPECT_FALSE(WriteFileData(absolute("missing/file"), QString("x"), false));
    EXPECT_FALSE(WriteFileData(absolute("missing/file"), QString("x"), true));
}

TEST_F(WholeFile, ReadTextFileNormalizesLineBreaks)
{
    // Holds a lone LF, a lone CR, a CR LF pair and a CR at the very end. Each becomes one CR LF;
    // the pair is not doubled.
    const QByteArray bytes = "a\nb\rc\r\nd\r";
    const QString path = createFile("text.cfg", bytes);
    QString raw, normalized;
    ASSERT_TRUE(ReadTextFile(path, raw, normalized));
    EXPECT_EQ(raw, QString::fromLatin1(bytes));
    EXPECT_EQ(normalized, "a\r\nb\r\nc\r\nd\r\n");

    EXPECT_FALSE(ReadTextFile(createFile("empty.cfg"), raw, normalized));
    EXPECT_FALSE(ReadTextFile(absolute("missing.cfg"), raw, normalized));
    EXPECT_FALSE(ReadTextFile(createDir("folder.cfg"), raw, normalized));
}

TEST_F(WholeFile, BytesThatAreNotUtf8SurviveReadingAndWriting)
{
    // A game directory whose name is not valid UTF-8, read as lines, written back as a text.
    const QByteArray directory = "/jeux/\xc3\xa9t\xff\xfe \"q\" -x";
    // The breaks around the directory are dropped when reading lines, so exactly one line comes
    // back, with its blanks and quotes intact.
    const QString pathDat = createFile("program/path.dat", "\r\n" + directory + "\r\n");
    FileDataValue lines = QStringList{};
    ASSERT_TRUE(ReadFileData(pathDat, lines));
    ASSERT_EQ(std::get<QStringList>(lines).size(), 1);
    // Written as a text, not as a list, so no line break is added and the file holds just the
    // directory.
    ASSERT_TRUE(WriteFileData(pathDat, std::get<QStringList>(lines).front(), true));
    EXPECT_EQ(readFile(pathDat), directory);

    // An extra config reaches the config written from it byte for byte.
    const QByteArray config = "bind x \"\xe9\xff\"\r\nset name \xc3\xa9\r\n";
    // The config already uses CR LF throughout, so normalizing changes nothing and the bytes can
    // be compared directly.
    QString raw, normalized;
    ASSERT_TRUE(ReadTextFile(createFile("extra.cfg", config), raw, normalized));
    ASSERT_TRUE(WriteFileData(absolute("temp.cfg"), normalized, true));
    EXPECT_EQ(readFile("temp.cfg"), config);

    // And a file whose own name is not UTF-8 is written and read under that very name.
    const QByteArray oddName = QFile::encodeName(root()) + "/odd-\xff\xfe.txt";
    // The results are kept and checked after the removal, so that the file is deleted even if one
    // of them is false.
    const bool written = WriteFileData(platform::decodeSystemText(oddName), QString("x"), false);
    FileDataValue text = QString();
    const bool read = ReadFileData(platform::decodeSystemText(oddName), text);
    // Qt cannot name that file, so the test removes it itself.
    EXPECT_EQ(::unlink(oddName.constData()), 0);
    EXPECT_TRUE(written);
    EXPECT_TRUE(read);
    EXPECT_EQ(text, FileDataValue(QString("x")));
}

TEST_F(WholeFile, NamedPipeIsNeitherReadNorWrittenAndNothingWaits)
{
    const QString pipe = absolute("pipe");
    // Nobody holds the other end of the pipe. An ordinary blocking open would wait for a partner
    // forever, and the test would hang instead of failing.
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    FileDataValue value = QByteArray();
    EXPECT_FALSE(ReadFileData(pipe, value));
    EXPECT_FALSE(WriteFileData(pipe, QString("x"), false));
}

// A file size limit makes every write beyond it fail as on a full disk.
class FileSizeLimit
{
public:
    // The signal is ignored before the limit is set, because by default SIGXFSZ ends the process;
    // ignored, it lets the write return an error. Only the soft limit is lowered, which allows the
    // destructor to raise it again.
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &saved_);
        savedSignal_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = saved_;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        // The reverse order of the constructor: the limit goes first, so the signal stays ignored
        // for as long as a write can exceed it.
        setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, savedSignal_);
    }

private:
    rlimit saved_;
    void (*savedSignal_)(int);
};

TEST_F(WholeFile, ReplacingOnAFullDiskKeepsTheOldFile)
{
    const QString path = createFile("config/path.dat", "/old/game/directory");
    bool written = true;
    {
        // Four bytes are fewer than the 19 of the new text, so the write must fail. The limit
        // holds for the whole process, including the test's own output, so it ends with this block
        // before anything is checked.
        FileSizeLimit fullDisk(4);
        written = WriteFileData(path, QString("/new/game/directory"), true);
    }
    EXPECT_FALSE(written);
    EXPECT_EQ(readFile(path), "/old/game/directory");
    // Hidden files are listed too, so a half-written temporary file left beside path.dat would be
    // noticed.
    EXPECT_EQ(QDir(absolute("config")).entryList(QDir::Files | QDir::Hidden),
              QStringList{"path.dat"});
}

} // namespace
} // namespace krellix
