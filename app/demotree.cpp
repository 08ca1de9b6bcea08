#include "app/demorule.h"
#include "app/frmmain.h"

#include "sys/mfileop.h"
#include "toolkit/treeview.h"

#include <QSet>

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
    QSet<QString> notedDemos; // the folder's demos whose note holds text
    bool found = false;       // a subfolder or a demo
};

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
        return nodes.Add(under, under ? tvwChild : tvwNext, key, text);
    };

    // The folders from the scanned one down to the one being listed. An explicit stack keeps
    // deeply nested libraries off the call stack, and tells a link back to a folder that is
    // being listed higher up: that folder is shown empty rather than entered again.
    // The levels are kept from one folder to the next, so their lists keep their room.
    std::vector<FolderScan> levels;
    std::size_t depth = 0;
    // Only a note's size matters, to tell a note that holds text.
    const SizeWanted needsSize = [&pattern](const QString& name) {
        return name.endsWith(NoteSuffix) && !IsDemoFileName(name, pattern) &&
               IsDemoFileName(name.chopped(NoteSuffix.size()), pattern);
    };
    const auto enter = [&levels, &depth, &needsSize](const QString& folderPath, TreeNode* node) {
        if (levels.size() == depth)
            levels.emplace_back();
        FolderScan& scan = levels[depth];
        scan.path = folderPath;
        scan.node = node;
        scan.next = 0;
        scan.demos.clear();
        scan.notedDemos.clear();
        scan.found = false;
        if (!ListDirectory(folderPath, scan.entries, needsSize, &scan.id))
            return false;
        for (std::size_t outer = 0; outer < depth; ++outer) {
            if (levels[outer].id == scan.id)
                return false;
        }
        ++depth;
        return true;
    };

    if (!enter(folder, parent))
        return false;
    bool found = false;
    while (depth > 0) {
        FolderScan& scan = levels[depth - 1];
        if (scan.next < scan.entries.size()) {
            const DirEntry& entry = scan.entries[scan.next++];
            if (!entry.isDir) {
                if (IsDemoFileName(entry.name, pattern))
                    scan.demos.append(entry.name);
                else if (entry.size > 0 && entry.name.endsWith(NoteSuffix))
                    scan.notedDemos.insert(entry.name.chopped(NoteSuffix.size()));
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
            UpdateDemoNodeIcon(addNode(scan.node, QString(), name), scan.path, scan.notedDemos);
        found = scan.found || !scan.demos.isEmpty();
        TreeNode* done = scan.node;
        --depth;
        // The scanned folder's own node is its caller's to draw.
        if (depth > 0)
            done->setImage(found ? DossierFerme : DossierVide);
    }
    return found;
}

bool FrmMain::UpdateDemoNodeIcon(TreeNode* node, const QString& folder,
                                 const QSet<QString>& notedDemos)
{
    // The folder on disk is the node's path under the demo folder: the note path is the
    // demo's own with ".txt", found without asking the tree for the node's whole path.
    const QString name = node->Text();
    node->setTag(folder + u'/' + name + NoteSuffix);
    const bool hasNote = notedDemos.contains(name);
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
