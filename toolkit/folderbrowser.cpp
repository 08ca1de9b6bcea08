#include "toolkit/folderbrowser.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QLabel>
#include <QStyle>
#include <QTreeView>
#include <QVBoxLayout>

namespace krellix {

FolderBrowser::FolderBrowser(const FolderBrowseRequest& request, QWidget* parent)
    : QDialog(parent), icons_(style()->standardIcon(QStyle::SP_DirIcon)),
      model_(new QFileSystemModel(this)), tree_(new QTreeView(this)), status_(new QLabel(this))
{
    model_->setIconProvider(&icons_);
    // The title Qt gives its own folder dialogs, in the desktop's language.
    setWindowTitle(QFileDialog::tr("Find Directory"));
    resize(420, 480);

    auto* title = new QLabel(
        QString(request.title).replace(QStringLiteral("\r\n"), QStringLiteral("\n")), this);
    title->setObjectName(QStringLiteral("titleLabel"));
    title->setTextFormat(Qt::PlainText);
    title->setWordWrap(true);

    const QString rootPath = request.rootPath.isEmpty() ? QDir::rootPath() : request.rootPath;
    model_->setFilter(QDir::Dirs | QDir::Drives | QDir::Hidden | QDir::NoDotAndDotDot);
    model_->setReadOnly(true);
    model_->setRootPath(rootPath);

    tree_->setObjectName(QStringLiteral("folderTree"));
    tree_->setModel(model_);
    tree_->setHeaderHidden(true);
    for (int column = 1; column < model_->columnCount(); ++column)
        tree_->hideColumn(column);
    tree_->sortByColumn(0, Qt::AscendingOrder);
    // The file system's root is the tree's one top item; any other root shows its folders.
    if (!QDir(rootPath).isRoot())
        tree_->setRootIndex(model_->index(rootPath));
    connect(tree_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &FolderBrowser::showStatus);

    status_->setObjectName(QStringLiteral("statusLine"));
    status_->setTextFormat(Qt::PlainText);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(title);
    layout->addWidget(tree_, 1);
    layout->addWidget(status_);
    layout->addWidget(buttons);

    // The home folder is opened out; the initial folder, when there is one, is highlighted.
    const QString home = QDir::homePath();
    expandBranch(home);
    if (!request.initialFolder.isEmpty() && QFileInfo(request.initialFolder).isDir()) {
        expandBranch(request.initialFolder);
        tree_->setCurrentIndex(model_->index(request.initialFolder));
        keepInView(request.initialFolder);
    } else {
        keepInView(home);
    }
}

FolderBrowser::~FolderBrowser()
{
    delete model_;
}

QString FolderBrowser::chosenPath() const
{
    const QModelIndex current = tree_->currentIndex();
    return model_->filePath(current.isValid() ? current : tree_->rootIndex());
}

void FolderBrowser::expandBranch(const QString& path)
{
    for (QModelIndex index = model_->index(path); index.isValid(); index = index.parent())
        tree_->expand(index);
}

// The model lists folders in the background, so rows keep arriving above the folder while
// its ancestors are read: scroll to it again each time one of them has been listed.
void FolderBrowser::keepInView(const QString& path)
{
    const QPersistentModelIndex target = model_->index(path);
    tree_->scrollTo(target);
    connect(model_, &QFileSystemModel::directoryLoaded, this,
            [this, target, path](const QString& folder) {
                const QString branch = folder.endsWith(u'/') ? folder : folder + u'/';
                if (target.isValid() && (path == folder || path.startsWith(branch)))
                    tree_->scrollTo(target);
            });
}

// The status line names the highlighted folder; an item without a path leaves it as it was.
void FolderBrowser::showStatus(const QModelIndex& current)
{
    const QString path = model_->filePath(current);
    if (!path.isEmpty())
        status_->setText(path);
}

} // namespace krellix
