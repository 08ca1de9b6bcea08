#include "sys/processes.h"

#include "sys/detachedstart.h"
#include "sys/posixfs.h"

#include <QFile>

#include <sys/stat.h>

#include <cerrno>
#include <csignal>

#include <cstdlib>
#include <memory>

namespace krellix {

ShellVerb ShellVerbFor(long verbCode)
{
    const unsigned long plain = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI;
    const unsigned long throughItemList = plain | SEE_MASK_INVOKEIDLIST;
    switch (verbCode) {
    case VERB_FIND:
        return {QStringLiteral("find"), plain};
    case VERB_EXPLORE:
        return {QStringLiteral("explore"), plain};
    case VERB_PROPERTIES:
        return {QStringLiteral("properties"), throughItemList};
    case VERB_OPEN_IDLIST:
        return {QStringLiteral("open"), throughItemList};
    case VERB_PRINT:
        return {QStringLiteral("print"), plain};
    default:
        return {QStringLiteral("open"), plain};
    }
}

QStringList SplitWindowsCommandLine(const QString& parameters)
{
    const auto isBlank = [](QChar c) { return c == u' ' || c == u'\t'; };
    const qsizetype end = parameters.size();
    QStringList arguments;
    qsizetype i = 0;
    for (;;) {
        while (i < end && isBlank(parameters[i]))
            ++i;
        if (i == end)
            return arguments;
        QString argument;
        bool quoted = false;
        while (i < end && (quoted || !isBlank(parameters[i]))) {
            qsizetype backslashes = 0;
            while (i < end && parameters[i] == u'\\') {
                ++backslashes;
                ++i;
            }
            if (i < end && parameters[i] == u'"') {
                // Backslashes count as escapes only in front of a quote: each pair gives one.
                argument += QString(backslashes / 2, u'\\');
                if (backslashes % 2 == 1) {
                    argument += u'"';
                    ++i;
                } else if (quoted && i + 1 < end && parameters[i + 1] == u'"') {
                    argument += u'"'; // "" inside quotes is a literal quote
                    i += 2;
                } else {
                    quoted = !quoted;
                    ++i;
                }
            } else if (backslashes > 0) {
                argument += QString(backslashes, u'\\');
            } else {
                argument += parameters[i++];
            }
        }
        arguments << argument;
    }
}

namespace {

using posix::nativePath;
using posix::parentOf;

// The outcome of one start: the process id, or 0 with the shell's error code.
struct Outcome
{
    qint64 pid = 0;
    long error = 0;
};

Outcome failure(long error)
{
    return {0, error};
}

bool isFolder(const QByteArray& path)
{
    struct stat info;
    return ::stat(path.constData(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The path from the root, so that nothing in a name can act as an option of the program
// that receives it.
QByteArray absolutePath(const QByteArray& path)
{
    if (path.startsWith('/'))
        return path;
    const std::unique_ptr<char, decltype(&std::free)> current(::getcwd(nullptr, 0), &std::free);
    return current ? posix::joinPath(current.get(), path) : QByteArray();
}

QList<QByteArray> argumentsOf(const QStringList& texts)
{
    QList<QByteArray> arguments;
    for (const QString& text : texts)
        arguments << nativePath(text);
    return arguments;
}

// Names travel as the bytes the system knows them by, never through a shell.
Outcome start(const QByteArray& program, const QList<QByteArray>& arguments,
              const QByteArray& directory, long errorIfNotStarted)
{
    if (!directory.isEmpty() && !isFolder(directory))
        return failure(SE_ERR_PNF);
    const DetachedStart started = StartDetached(program, arguments, directory);
    if (started.pid == 0)
        return failure(errorIfNotStarted);
    return {started.pid, 0};
}

// A desktop helper (xdg-open, wine) found on PATH.
Outcome startHelper(const QByteArray& name, const QList<QByteArray>& arguments,
                    const QByteArray& directory)
{
    const QByteArray helper = FindProgramOnPath(name);
    if (helper.isEmpty())
        return failure(SE_ERR_NOASSOC);
    return start(helper, arguments, directory, SE_ERR_NOASSOC);
}

Outcome openWithDesktop(const QByteArray& absolute, const QByteArray& directory)
{
    return startHelper("xdg-open", {absolute}, directory);
}

long missingPathError(const QByteArray& absolute)
{
    return isFolder(parentOf(absolute)) ? SE_ERR_FNF : SE_ERR_PNF;
}

bool isPlainTextEditor(const QString& file)
{
    return file.compare(u"notepad", Qt::CaseInsensitive) == 0 ||
           file.compare(u"notepad.exe", Qt::CaseInsensitive) == 0;
}

// A regular file: a Windows program, a native program, or a document for the desktop. A
// file given parameters is to be run: if it cannot be, the caller hears so, and the
// parameters are never dropped by showing the file instead.
Outcome openFile(const QByteArray& path, const QByteArray& directory, const QString& parameters)
{
    posix::UniqueFd file(::open(path.constData(), O_RDONLY | O_CLOEXEC));
    char head[4] = {};
    ssize_t count = -1;
    while (file && (count = ::read(file.get(), head, sizeof head)) < 0 && errno == EINTR) {
    }
    if (count < 0)
        return failure(SE_ERR_ACCESSDENIED);
    const QByteArray magic(head, qsizetype(count));

    const QList<QByteArray> arguments = argumentsOf(SplitWindowsCommandLine(parameters));
    if (magic.startsWith("MZ"))
        return startHelper("wine", QList<QByteArray>{path} + arguments, directory);
    if (::access(path.constData(), X_OK) == 0)
        return start(path, arguments, directory, SE_ERR_ACCESSDENIED);
    // A program without its run bit may not be run; it is no document either.
    if (!parameters.isEmpty() || magic.startsWith("#!") || magic.startsWith("\177ELF"))
        return failure(SE_ERR_ACCESSDENIED);
    return openWithDesktop(path, directory);
}

Outcome execute(const QString& verb, const QString& file, const QString& directory,
                const QString& parameters)
{
    const bool open = verb == u"open";
    if (!open && verb != u"explore")
        return failure(SE_ERR_NOASSOC);
    const QByteArray workingDirectory = nativePath(directory);
    if (open && isPlainTextEditor(file)) {
        // The note's path is the whole parameter text, spaces included; the editor decides
        // what to do with a file that does not exist.
        if (parameters.isEmpty())
            return failure(SE_ERR_NOASSOC);
        return openWithDesktop(absolutePath(nativePath(parameters)), workingDirectory);
    }
    if (file.isEmpty())
        return failure(SE_ERR_FNF);

    const QByteArray path = absolutePath(nativePath(file));
    struct stat info;
    if (path.isEmpty() || ::stat(path.constData(), &info) != 0)
        return failure(missingPathError(path));
    // A folder given parameters was meant to be run as a program; it cannot be.
    if (S_ISDIR(info.st_mode) && open && !parameters.isEmpty())
        return failure(SE_ERR_ACCESSDENIED);
    if (S_ISDIR(info.st_mode))
        return openWithDesktop(path, workingDirectory);
    if (!open || !S_ISREG(info.st_mode))
        return failure(SE_ERR_NOASSOC);
    return openFile(path, workingDirectory, parameters);
}

} // namespace

qint64 ShellExecuteVerb(long lVerb, const QString& sFile, const QString& sDirectory,
                        const QString& sParameters, long /*lShowCmd: no meaning here*/,
                        long& lErrorCode)
{
    const Outcome outcome = execute(ShellVerbFor(lVerb).verb, sFile, sDirectory, sParameters);
    if (outcome.error != 0)
        lErrorCode = outcome.error;
    return outcome.pid;
}

bool IsProcessRunning(qint64 pid)
{
    if (pid <= 0 || (::kill(pid_t(pid), 0) != 0 && errno != EPERM))
        return false;
    // An ended process that nobody has reaped yet still answers: its state says it ended.
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray line = stat.readLine();
    const qsizetype afterName = line.lastIndexOf(')');
    return afterName < 0 || line.mid(afterName + 2, 1) != "Z";
}

} // namespace krellix
