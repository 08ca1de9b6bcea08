#include "sys/mforms.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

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

// Every start is an argument list with absolute paths, so nothing in a name can act as a
// shell word or an option. startDetached double-forks: the child is never ours to reap.
Outcome start(const QString& program, const QStringList& arguments, const QString& directory,
              long errorIfNotStarted)
{
    if (!directory.isEmpty() && !QFileInfo(directory).isDir())
        return failure(SE_ERR_PNF);
    qint64 pid = 0;
    if (!QProcess::startDetached(program, arguments, directory, &pid))
        return failure(errorIfNotStarted);
    return {pid, 0};
}

// A desktop helper (xdg-open, wine) found on PATH.
Outcome startHelper(const QString& name, const QStringList& arguments, const QString& directory)
{
    const QString helper = QStandardPaths::findExecutable(name);
    if (helper.isEmpty())
        return failure(SE_ERR_NOASSOC);
    return start(helper, arguments, directory, SE_ERR_NOASSOC);
}

Outcome openWithDesktop(const QString& absolutePath, const QString& directory)
{
    return startHelper(QStringLiteral("xdg-open"), {absolutePath}, directory);
}

long missingPathError(const QFileInfo& path)
{
    return QFileInfo(path.absolutePath()).isDir() ? SE_ERR_FNF : SE_ERR_PNF;
}

bool isPlainTextEditor(const QString& file)
{
    return file.compare(u"notepad", Qt::CaseInsensitive) == 0 ||
           file.compare(u"notepad.exe", Qt::CaseInsensitive) == 0;
}

// A regular file: a Windows program, a native program, or a document for the desktop.
Outcome openFile(const QFileInfo& info, const QString& directory, const QString& parameters)
{
    const QString path = info.absoluteFilePath();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return failure(SE_ERR_ACCESSDENIED);
    const QByteArray magic = file.read(4);
    file.close();

    if (magic.startsWith("MZ")) {
        return startHelper(QStringLiteral("wine"),
                           QStringList{path} + SplitWindowsCommandLine(parameters), directory);
    }
    if (info.isExecutable())
        return start(path, SplitWindowsCommandLine(parameters), directory, SE_ERR_ACCESSDENIED);
    // A program without its run bit may not be run; it is no document either.
    if (magic.startsWith("#!") || magic.startsWith("\177ELF"))
        return failure(SE_ERR_ACCESSDENIED);
    return openWithDesktop(path, directory);
}

Outcome execute(const QString& verb, const QString& file, const QString& directory,
                const QString& parameters)
{
    const bool open = verb == u"open";
    if (!open && verb != u"explore")
        return failure(SE_ERR_NOASSOC);
    if (open && isPlainTextEditor(file)) {
        // The note's path is the whole parameter text, spaces included; the editor decides
        // what to do with a file that does not exist.
        if (parameters.isEmpty())
            return failure(SE_ERR_NOASSOC);
        return openWithDesktop(QFileInfo(parameters).absoluteFilePath(), directory);
    }
    if (file.isEmpty())
        return failure(SE_ERR_FNF);

    const QFileInfo info(file);
    if (!info.exists())
        return failure(missingPathError(info));
    if (info.isDir())
        return openWithDesktop(info.absoluteFilePath(), directory);
    if (!open || !info.isFile())
        return failure(SE_ERR_NOASSOC);
    return openFile(info, directory, parameters);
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

} // namespace krellix
