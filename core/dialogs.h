#pragma once

#include "core/cut/timerange.h"
#include "core/messagetexts.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace krellix {

// Message box flags and answers, with the values the window's callers pass and test.
enum MessageBoxFlag : int
{
    MB_OK = 0,
    MB_YESNO = 4,
    MB_ICONQUESTION = 0x20,
    MB_ICONWARNING = 0x30,
    MB_ICONINFORMATION = 0x40,
};
enum MessageBoxAnswer : int
{
    IDOK = 1,
    IDYES = 6,
    IDNO = 7
};

// A message box as the user sees it: the title is already the program's title when the
// caller gave none, so tests assert on exactly what is shown.
struct Message
{
    QString text;
    QString title;
    int flags = MB_OK;

    bool asksYesNo() const { return (flags & 0x0F) == MB_YESNO; }
    int icon() const { return flags & 0xF0; }
};

struct FolderBrowseRequest
{
    QString title;         // may hold CR LF: shown on two lines
    QString initialFolder; // selected when the browser opens; empty selects nothing
    QString rootPath;      // the top of the folder tree
    int flags = 0;
};

struct OpenFileRequest
{
    QString title;
    QString filterName; // description of the one filter, e.g. "Config files"
    QString pattern;    // e.g. "*.cfg"
    QString initialDirectory;
    int flags = 0; // OFN_FILEMUSTEXIST, OFN_HIDEREADONLY
};

enum OpenFileFlag : int
{
    OFN_HIDEREADONLY = 0x4,
    OFN_FILEMUSTEXIST = 0x1000
};

// A question answered by one of several buttons of its own, with a box the user may tick to
// have the answer kept ("do this every time"). Escape cancels.
struct ChoiceRequest
{
    QString text;
    QString title;
    QStringList choices; // the buttons' captions, the first the default
    QString cancel;      // the caption of the button that cancels
    QString keepChoice;  // the box's caption; empty for none
};

struct ChoiceAnswer
{
    int choice = -1; // in ChoiceRequest::choices; -1 when cancelled
    bool kept = false;
};

// A stretch of a recording to choose, in whole seconds from its first snapshot (as ms), shown
// as minutes and seconds.
struct TimeRangeRequest
{
    QString title;
    QString prompt;
    QString fromLabel, toLabel;
    qint64 fromMs = 0; // proposed
    qint64 toMs = 0;
    qint64 lengthMs = 0; // the stretch lies within 0 and this
    // What else tells a time apart (the match clock), shown beside each; none when not set.
    // Called only while the question is asked.
    std::function<QString(qint64 ms)> note;
    // Why OK waits: the times typed are in the wrong order, or end past the length (%1, as
    // minutes and seconds).
    QString fromAfterTo, pastTheEnd;
};

// Progress of a long shell operation; advance() answers false once the user cancelled.
class Progress
{
public:
    virtual ~Progress() = default;
    virtual bool advance(qint64 done) = 0;
    // What the operation is doing, shown above the bar.
    virtual void setLabelText(const QString& text) = 0;
};

// The one way a modal question reaches the user. The program uses the Qt implementation;
// tests hand the window a scripted one.
class Dialogs
{
public:
    virtual ~Dialogs() = default;

    // Returns IDOK, IDYES or IDNO.
    int messageBox(const QString& text, int flags, const QString& title = {})
    {
        return showMessage(Message{text, title.isEmpty() ? ProgramTitle : title, flags});
    }

    // The text in the box when the user pressed OK; the empty text on cancel.
    virtual QString inputBox(const QString& prompt, const QString& title,
                             const QString& defaultText) = 0;

    // The chosen folder's path; an empty text for a choice without a path; nullopt on cancel.
    virtual std::optional<QString> browseForFolder(const FolderBrowseRequest& request) = 0;

    // The chosen file's full path; the empty text on cancel.
    virtual QString openFile(const OpenFileRequest& request) = 0;

    virtual ChoiceAnswer askChoice(const ChoiceRequest& request) = 0;
    // The stretch as the user left it on OK (never empty, within the length); nullopt on cancel.
    virtual std::optional<cut::TimeRange> chooseTimeRange(const TimeRangeRequest& request) = 0;

    // A progress display for an operation of `total` units that shows itself only when the
    // operation takes longer than half a second.
    virtual std::unique_ptr<Progress> beginProgress(const QString& title, qint64 total) = 0;

protected:
    virtual int showMessage(const Message& message) = 0;
};

} // namespace krellix
