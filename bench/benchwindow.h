#pragma once

#include "app/frmmain.h"
#include "toolkit/qtdialogs.h"

#include <memory>

namespace krellix::bench {

// The dialogs of a real session, progress display included, except that every question is
// refused and remembered: a benchmark that is asked anything was set up wrong and must not
// wait for an answer.
class RefusingDialogs : public QtDialogs
{
public:
    bool asked = false;

    QString inputBox(const QString& prompt, const QString& title,
                     const QString& defaultText) override;
    std::optional<QString> browseForFolder(const FolderBrowseRequest& request) override;
    QString openFile(const OpenFileRequest& request) override;
    ChoiceAnswer askChoice(const ChoiceRequest& request) override;
    std::optional<cut::TimeRange> chooseTimeRange(const TimeRangeRequest& request) override;

protected:
    int showMessage(const Message& message) override;
};

// The window started on a program folder as the program starts it, shown and painted once;
// null when it did not start or asked anything.
std::unique_ptr<FrmMain> startWindow(const QString& programDir, RefusingDialogs& dialogs);

TreeView* demoTree(FrmMain& window);

// Paints the widget in its window now, laid out anew, as the event loop would after a change:
// no paint of the change is left for a later event, and none is made twice.
void paintOnce(QWidget* widget);

// A key pressed and released on a widget, as from the keyboard.
void pressKey(QWidget* widget, Qt::Key key);

} // namespace krellix::bench
