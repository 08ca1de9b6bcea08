#pragma once

#include "core/dialogs.h"

#include <QAbstractFileIconProvider>
#include <QDialog>
#include <QIcon>

class QFileSystemModel;
class QLabel;
class QModelIndex;
class QTreeView;

namespace krellix {

// Every entry of the browser is a folder: one picture serves them all, so no entry's type is
// looked up (the desktop's own provider froze the browser for seconds on a large home folder).
class PlainFolderIcons : public QAbstractFileIconProvider
{
public:
    explicit PlainFolderIcons(const QIcon& folder) : folder_(folder) {}
    QIcon icon(IconType) const override { return folder_; }
    QIcon icon(const QFileInfo&) const override { return folder_; }

private:
    QIcon folder_;
};

// The folder browser: the request's title above a tree of folders, a status line naming the
// highlighted folder, OK and Cancel. The user's home folder is opened out to start with.
class FolderBrowser : public QDialog
{
    Q_OBJECT

public:
    explicit FolderBrowser(const FolderBrowseRequest& request, QWidget* parent = nullptr);
    // The model goes first: its reader thread asks the icons for pictures.
    ~FolderBrowser() override;

    // The highlighted folder's path ("/" for the root); the empty text when nothing with a
    // path is highlighted.
    QString chosenPath() const;

private:
    void expandBranch(const QString& path);
    void keepInView(const QString& path);
    void showStatus(const QModelIndex& current);

    PlainFolderIcons icons_;
    QFileSystemModel* model_;
    QTreeView* tree_;
    QLabel* status_;
};

} // namespace krellix
