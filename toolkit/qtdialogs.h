#pragma once

#include "core/dialogs.h"

class QWidget;

namespace krellix {

// The dialogs of a real session: Qt message and input boxes, the folder browser, the file
// dialog and the progress display, owned by the given window.
class QtDialogs : public Dialogs
{
public:
    explicit QtDialogs(QWidget* owner = nullptr) : owner_(owner) {}
    void setOwner(QWidget* owner) { owner_ = owner; }

    QString inputBox(const QString& prompt, const QString& title,
                     const QString& defaultText) override;
    std::optional<QString> browseForFolder(const FolderBrowseRequest& request) override;
    QString openFile(const OpenFileRequest& request) override;
    ChoiceAnswer askChoice(const ChoiceRequest& request) override;
    std::optional<cut::TimeRange> chooseTimeRange(const TimeRangeRequest& request) override;
    std::unique_ptr<Progress> beginProgress(const QString& title, qint64 total) override;

protected:
    int showMessage(const Message& message) override;

private:
    QWidget* owner_;
};

} // namespace krellix
