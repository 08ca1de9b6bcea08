#include "app/demorule.h"
#include "app/frmmain.h"

#include "sys/mfileop.h"
#include "sys/systemtext.h"
#include "toolkit/treeview.h"

#include <sys/stat.h>

#include <vector>

namespace krellix {

namespace {

// Indexes into ilsIcons.
enum DemoTreeImage : int
{
    DossierFerme = 1,  // a folder holding a subfolder or a demo
    DossierOuvert = 2, // every folder while expanded
    DossierVide = 3,   // a folder holding neither
    Demo = 4,
    DemoNote = 5, // a demo with a note that is not empty
};

const QString NoteSuffix = QStringLiteral(".txt");

// A directory as the file system knows it, whatever link led to it.
struct DirectoryId
{
    dev_t device = 0;
    ino_t inode = 0;
    bool operator==(const DirectoryId&) const = default;
};

// A folder being listed: its entries are taken one by one, and the whole subtree of a
// subfolder is added before the next entry (depth first).
struct FolderScan
{
    QString path;
    TreeNode* node = nullptr; // none for the demo folder itself
    DirectoryId id;
    QList<DirEntry> entries;
    qsizetype next = 0;
    QStringList demos;
    QHash<QString, qint64> noteSizes; // the folder's files that may be notes
    bool found = false;               // a subfolder or a demo
};

bool directoryId(const QString& path, DirectoryId& id)
{
    struct stat info;
    if (::stat(encodeSystemText(path).constData(), &info) != 0)
        return false;
    id = {info.st_dev, info.st_ino};
    return true;
}

QString folderKey(int counter)
{
    return QStringLiteral("k") + QString::number(counter, 16).toUpper();
}

} // namespace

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
    // The nodes go away with the rebuild; nothing may act on the old one meanwhile.
    CurrentNode_ = nullptr;

    // The game writes "demos"; a library copied from a file system that ignores letter case
    // may call it "Demos", which the game's own file access finds as well.
    DemoFolder_ = DemoRoot_ + QStringLiteral("/demos");
    if (!DirExists(DemoFolder_)) {
        QList<DirEntry> modEntries;
        ListDirectory(DemoRoot_, modEntries);
        for (const DirEntry& entry : modEntries) {
            if (entry.isDir &&
                entry.name.compare(QStringLiteral("demos"), Qt::CaseInsensitive) == 0) {
                DemoFolder_ = DemoRoot_ + u'/' + entry.name;
                break;
            }
        }
    }

    tvwDemos->setVisible(false);
    ScanDemoFolder(DemoFolder_, DemoNamePattern, nullptr);
    tvwDemos->setVisible(true);

    if (reselect)
        DLSelectItem(sItemToSelect);
}

bool FrmMain::ScanDemoFolder(const QString& folder, const QString& pattern, TreeNode* parent)
{
    TreeNodes& nodes = tvwDemos->Nodes();
    if (!parent) {
        nodes.Clear();
        FolderKeyCounter = 0;
    }
    const auto addNode = [&nodes](TreeNode* under, const QString& key, const QString& text) {
        return under ? nodes.Add(under->Key(), tvwChild, key, text)
                     : nodes.Add(QString(), tvwNext, key, text);
    };

    // The folders from the scanned one down to the one being listed. An explicit stack keeps
    // deeply nested libraries off the call stack, and tells a link back to a folder that is
    // being listed higher up: that folder is shown empty rather than entered again.
    std::vector<FolderScan> path;
    const auto enter = [&path](const QString& folderPath, TreeNode* node) {
        FolderScan scan;
        scan.path = folderPath;
        scan.node = node;
        if (!directoryId(folderPath, scan.id))
            return false;
        for (const FolderScan& outer : path) {
            if (outer.id == scan.id)
                return false;
        }
        if (!ListDirectory(folderPath, scan.entries))
            return false;
        path.push_back(std::move(scan));
        return true;
    };

    if (!enter(folder, parent))
        return false;
    bool found = false;
    while (!path.empty()) {
        FolderScan& scan = path.back();
        if (scan.next < scan.entries.size()) {
            const DirEntry& entry = scan.entries[scan.next++];
            if (!entry.isDir) {
                if (IsDemoFileName(entry.name, pattern))
                    scan.demos.append(entry.name);
                else if (entry.name.endsWith(NoteSuffix))
                    scan.noteSizes.insert(entry.name, entry.size);
                continue;
            }
            scan.found = true;
            ++FolderKeyCounter;
            TreeNode* node = addNode(scan.node, folderKey(FolderKeyCounter), entry.name);
            node->setExpandedImage(DossierOuvert);
            // A folder that cannot be listed, or is already being listed, stays empty.
            if (!enter(scan.path + u'/' + entry.name, node))
                node->setImage(DossierVide);
            continue;
        }

        // The listing is done: the demos follow the subfolders.
        for (const QString& name : std::as_const(scan.demos))
            UpdateDemoNodeIcon(addNode(scan.node, QString(), name), scan.path, scan.noteSizes);
        found = scan.found || !scan.demos.isEmpty();
        TreeNode* done = scan.node;
        path.pop_back();
        // The scanned folder's own node is its caller's to draw.
        if (!path.empty())
            done->setImage(found ? DossierFerme : DossierVide);
    }
    return found;
}

bool FrmMain::UpdateDemoNodeIcon(TreeNode* node, const QString& folder,
                                 const QHash<QString, qint64>& noteSizes)
{
    // The folder on disk is the node's path under the demo folder: the note path is the
    // demo's own with ".txt", found without asking the tree for the node's whole path.
    const QString noteName = node->Text() + NoteSuffix;
    node->setTag(folder + u'/' + noteName);
    const bool hasNote = noteSizes.value(noteName, 0) > 0;
    node->setImage(hasNote ? DemoNote : Demo);
    return hasNote;
}

bool FrmMain::IsDemoNode(TreeNode* node) const
{
    if (!CurrentNode_ || !node)
        return false;
    return node->Image() == Demo || node->Image() == DemoNote;
}

QString FrmMain::itemFullPath(const TreeNode* node) const
{
    return DemoFolder_ + u'/' + node->FullPath();
}

} // namespace krellix
