#include "app/frmmain.h"

#include "app/events/demoeventspanel.h"
#include "app/libraryservices.h"
#include "app/search/librarysearchbar.h"
#include "app/treedetails.h"
#include "core/dialogs.h"
#include "core/library/filestamp.h"
#include "core/library/libraryfollower.h"
#include "core/platform/systemtext.h"
#include "toolkit/treeview.h"

namespace krellix {

void FrmMain::SetDemoRoot(const QString& root)
{
    DemoRoot_ = root;
    bool keepSelection = false;
    QString itemToSelect;
    DemoListRefresh(keepSelection, itemToSelect);
}

void FrmMain::DemoListRefresh(bool& bKeepSelection, QString& sItemToSelect)
{
    const bool reselect = prepareReselection(bKeepSelection, sItemToSelect);
    // One model reset: the tree keeps its place in the window and the keyboard focus.
    tvwDemos->setLibrary(listDemoFolder());
    if (reselect)
        DLSelectItem(sItemToSelect);
    takeUpListing();
}

void FrmMain::followDisk()
{
    if (unloaded_)
        return;
    // A question being answered or a name being edited acts on the listing it began with.
    if (isUserBusy()) {
        services_.follower().postpone();
        return;
    }
    // No name is being edited: one left with Escape lets go of the item it was for, so that a
    // file deleted meanwhile does not keep its room on the disk.
    editedItem_ = ChosenItem();
    listAgainInPlace();
}

void FrmMain::listAgainInPlace()
{
    const QString current = CurrentNode_ ? CurrentNode_.FullPath() : QString();
    const std::optional<library::FileStamp> currentFile = currentFile_;
    const QString folder = DemoFolder_;
    library::DemoLibrary listed = listDemoFolder();
    // The same folder listed again is shown where the user left it; a demo folder that
    // changed (removed, another one found) shows anew.
    if (DemoFolder_ == folder)
        tvwDemos->showNewerListing(std::move(listed));
    else
        tvwDemos->setLibrary(std::move(listed));
    CurrentNode_ = current.isEmpty() ? TreeNode() : tvwDemos->nodeOf(listing().findExact(current));
    if (!current.isEmpty() && !CurrentNode_ && currentFile) {
        if (const TreeNode renamed = renamedFromOutside(current, *currentFile)) {
            CurrentNode_ = renamed;
            renamed.setSelected(true);
        }
    }
    // The tree's reset tells nothing of a current item that went: the panel follows here.
    if (!current.isEmpty() && !(CurrentNode_ && CurrentNode_.index().isValid())) {
        CurrentNode_ = TreeNode();
        pnlDemoEvents->showDemo(QString());
    }
    takeUpListing();
}

TreeNode FrmMain::renamedFromOutside(const QString& formerPath, const library::FileStamp& was) const
{
    const library::DemoLibrary& shown = listing();
    const qsizetype slash = formerPath.lastIndexOf(u'/');
    const qint32 folder = slash < 0 ? -1 : shown.findExact(formerPath.first(slash));
    if (slash >= 0 && folder < 0)
        return TreeNode();
    // Its folder's demos are asked about one by one, only when the current demo went.
    for (const qint32 entry : shown.children(folder)) {
        if (shown.at(entry).kind != library::LibraryEntry::Kind::Demo)
            continue;
        const std::optional<library::FileStamp> file =
            library::fileStampOf(platform::encodeSystemText(shown.filePath(entry)));
        // A rename keeps the file's inode and modification time.
        if (file && file->inode == was.inode && file->modifiedNs == was.modifiedNs)
            return tvwDemos->nodeOf(entry);
    }
    return TreeNode();
}

library::DemoLibrary FrmMain::listDemoFolder()
{
    // The nodes go away with the rebuild; nothing may act on the old one meanwhile, and the
    // details still being read belong to the old listing.
    CurrentNode_ = TreeNode();
    treeDetails_->cancel();
    DemoFolder_ = library::demoFolderOf(DemoRoot_);
    tvwDemos->setEmptyText(texts_.itmNoDemos.arg(DemoFolder_));
    return scanDemoFolder();
}

void FrmMain::takeUpListing()
{
    services_.takeUpListing(listing());
    treeDetails_->readListed();
    barLibrarySearch->takeUpListing();
}

library::DemoLibrary FrmMain::scanDemoFolder() const
{
    // A link to a large part of the file system makes a long scan: the user sees it going
    // and may end it, keeping what was found.
    const std::unique_ptr<Progress> progress = dialogs_.beginProgress(texts_.itmScanning, 0);
    const auto shown = [&progress, this](int folders, int demos) {
        if (!progress)
            return true;
        progress->setLabelText(texts_.itmScanCount.arg(folders).arg(demos));
        return progress->advance(folders + demos);
    };
    const library::DemoLibrary& earlier = listing();
    // Every listing watches its folders: the tree follows the disk from the start.
    return library::DemoLibrary::scan(DemoFolder_, shown,
                                      earlier.folder() == DemoFolder_ ? &earlier : nullptr,
                                      library::FolderWatching::Always);
}

bool FrmMain::IsDemoNode(const TreeNode& node) const
{
    return CurrentNode_ && node && node.isDemo();
}

QString FrmMain::itemFullPath(const TreeNode& node) const
{
    return DemoFolder_ + u'/' + node.FullPath();
}

} // namespace krellix
