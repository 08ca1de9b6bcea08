#pragma once

#include "toolkit/dialogs.h"

#include <QDialog>

class QFileSystemModel;
class QLabel;
class QModelIndex;
class QTreeView;

namespace krellix {

// The folder browser: the request's title above a tree of folders, a status line naming the
// highlighted folder, OK and Cancel. The user's home folder is opened out to start with.
class FolderBrowser : public QDialog
{
    Q_OBJECT

public:
    explicit FolderBrowser(const FolderBrowseRequest& request, QWidget* parent = nullptr);

    // The highlighted folder's path ("/" for the root); the empty text when nothing with a
    // path is highlighted.
    QString chosenPath() const;

private:
    void expandBranch(const QString& path);
    void keepInView(const QString& path);
    void showStatus(const QModelIndex& current);

    QFileSystemModel* model_;
    QTreeView* tree_;
    QLabel* status_;
};

} // namespace krellix
