#pragma once

#include <QString>
#include <QStringList>

namespace krellix {

// Starting programs, and opening folders and documents on the desktop, as the shell does.

enum ShellVerbCode : long
{
    VERB_FIND = 1,
    VERB_EXPLORE = 2,
    VERB_PROPERTIES = 3,
    VERB_OPEN_IDLIST = 4,
    VERB_PRINT = 5
};
enum ShellMask : unsigned long
{
    SEE_MASK_INVOKEIDLIST = 0x0C,
    SEE_MASK_NOCLOSEPROCESS = 0x40,
    SEE_MASK_FLAG_NO_UI = 0x400,
};
enum ShellError : long
{
    SE_ERR_FNF = 2,          // file not found
    SE_ERR_PNF = 3,          // path not found
    SE_ERR_ACCESSDENIED = 5, // access denied
    SE_ERR_NOASSOC = 31,     // no application to start it
};
enum ShowCommand : long
{
    SW_SHOWNORMAL = 1
};

struct ShellVerb
{
    QString verb;
    unsigned long mask = 0;
};
// The verb and mask that a verb code selects; any code outside 1..5 is the plain "open".
ShellVerb ShellVerbFor(long verbCode);

// Splits a parameter text into arguments as a Windows command line is split.
QStringList SplitWindowsCommandLine(const QString& parameters);

// Whether the process `pid` still runs (a process of another user counts; one that ended and
// waits to be reaped does not).
bool IsProcessRunning(qint64 pid);

// Starts a program, or opens or explores a file or folder. Returns the started process's id,
// or 0 with lErrorCode set to the shell's error code; lErrorCode is untouched on success.
qint64 ShellExecuteVerb(long lVerb, const QString& sFile, const QString& sDirectory,
                        const QString& sParameters, long lShowCmd, long& lErrorCode);

} // namespace krellix
