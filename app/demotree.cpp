#include "app/frmmain.h"

#include "app/librarysearchbar.h"
#include "app/treedetails.h"
#include "core/dialogs.h"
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
    // The nodes go away with the rebuild; nothing may act on the old one meanwhile, and the
    // details still being read belong to the old listing.
    CurrentNode_ = TreeNode();
    treeDetails_->cancel();
    DemoFolder_ = library::demoFolderOf(DemoRoot_);
    tvwDemos->setEmptyText(texts_.itmNoDemos.arg(DemoFolder_));
    // One model reset: the tree keeps its place in the window and the keyboard focus.
    tvwDemos->setLibrary(scanDemoFolder());
    if (reselect)
        DLSelectItem(sItemToSelect);
    treeDetails_->readListed();
    barLibrarySearch->listed();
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
    const library::DemoLibrary& earlier = tvwDemos->library();
    return library::DemoLibrary::scan(DemoFolder_, shown,
                                      earlier.folder() == DemoFolder_ ? &earlier : nullptr);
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
