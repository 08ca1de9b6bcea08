/*
 * Presents a scanned library to Qt's item views, with the entry number stored in each index's
 * internal id so that no node objects are needed. The library supplies names and parents, the
 * order object decides which entries appear in which row, and details are looked up by entry.
 * Since entry numbers belong to one listing, a new library means carrying per-entry state over to
 * the new numbers before the old listing is replaced. Details arriving later update their row at
 * once and may start a timer that sorts again, while sorting moves persistent indexes along with
 * their entries.
 */
#include "toolkit/demotreemodel.h"

#include "core/demo/detailstexts.h"
#include "core/library/demonames.h"

namespace krellix {

namespace {

constexpr int ResortDelayMs = 250;

} // namespace

DemoTreeModel::DemoTreeModel(QObject* parent) : QAbstractItemModel(parent)
{
    resortTimer_.setSingleShot(true);
    resortTimer_.setInterval(ResortDelayMs);
    connect(&resortTimer_, &QTimer::timeout, this, &DemoTreeModel::resort);
}

// Replaces the listing inside one model reset. Expansion and the editable row are dropped because
// they refer to the old entry numbers; sort column and direction are applied anew.
void DemoTreeModel::reset(library::DemoLibrary library)
{
    beginResetModel();
    // Both helpers compare the new listing with library_, and the second also asks order_, so they
    // must run before library_ is overwritten and order_ is reset.
    keepDetailsFor(library);
    const QBitArray narrowing = narrowingFor(library);
    library_ = std::move(library);
    expanded_.assign(std::size_t(library_.size()), false);
    editable_ = -1;
    // A pending sort is not needed, since the order is built afresh just below with all details
    // kept so far.
    resortTimer_.stop();
    order_.reset(library_);
    order_.sort(library_, details_, sortColumn_, sortOrder_);
    order_.narrow(library_, narrowing);
    endResetModel();
}

// Works out which demos of the next listing stay visible. Only demo bits are set here; the folders
// leading to them are added by order_.narrow().
QBitArray DemoTreeModel::narrowingFor(const library::DemoLibrary& next) const
{
    // The search's answer for a new listing comes later: until then the demos taken over keep
    // the answer they had, and new ones show.
    if (!order_.isNarrowed())
        return {};
    const bool takesOver = next.wasScannedFrom(library_);
    QBitArray shown(next.size());
    for (qint32 entry = 0; entry < next.size(); ++entry) {
        if (next.at(entry).kind != library::LibraryEntry::Kind::Demo)
            continue;
        // A demo without an earlier entry gets -1 and is shown. If entry 7 was entry 4 before, it
        // shows only if entry 4 did.
        const qint32 earlier = takesOver ? next.earlierEntryOf(entry) : -1;
        shown.setBit(entry, earlier < 0 || order_.isShown(earlier));
    }
    return shown;
}

// When a search matches nothing, the result still has one clear bit per entry, which differs from
// the empty array that stands for no narrowing.
QBitArray DemoTreeModel::shownDemos() const
{
    if (!order_.isNarrowed())
        return {};
    QBitArray shown(library_.size());
    for (qint32 entry = 0; entry < library_.size(); ++entry) {
        if (library_.at(entry).kind == library::LibraryEntry::Kind::Demo && order_.isShown(entry))
            shown.setBit(entry);
    }
    return shown;
}

// Rows appear and vanish throughout the tree, so this is a full reset: views lose their indexes
// and every folder counts as collapsed again.
void DemoTreeModel::narrow(const QBitArray& demos)
{
    beginResetModel();
    expanded_.assign(std::size_t(library_.size()), false);
    editable_ = -1;
    order_.narrow(library_, demos);
    endResetModel();
}

// Moves details and the read-but-unknown marks from old entry numbers to new ones. Both are
// collected in fresh containers, because an old and a new number can be equal yet mean different
// demos. Unless the new listing was scanned from the current one, nothing is carried over.
void DemoTreeModel::keepDetailsFor(const library::DemoLibrary& next)
{
    DemoOrder::Details kept;
    std::vector<bool> keptUnknown(std::size_t(next.size()), false);
    if (next.wasScannedFrom(library_)) {
        for (qint32 entry = 0; entry < next.size(); ++entry) {
            const qint32 earlier = next.earlierEntryOf(entry);
            if (earlier < 0 || next.at(entry).kind != library::LibraryEntry::Kind::Demo)
                continue;
            if (const auto found = details_.constFind(earlier); found != details_.cend())
                kept.insert(entry, *found);
            else
                keptUnknown[std::size_t(entry)] = readUnknown_[std::size_t(earlier)];
        }
    }
    details_ = std::move(kept);
    readUnknown_ = std::move(keptUnknown);
}

// The list is kept by pointer, not copied, so it must outlive its use here. Without rows there is
// no valid index to announce.
void DemoTreeModel::setImages(const QList<QIcon>* images, bool shown)
{
    images_ = images;
    showImages_ = shown;
    if (rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, 0), {Qt::DecorationRole});
}

// Image numbers start at 1 while the list starts at 0, so image 4 is at position 3. Zero or a
// number past the end gives an empty icon.
QIcon DemoTreeModel::imageAt(int index) const
{
    if (!images_ || index < 1 || index > images_->size())
        return QIcon();
    return images_->at(index - 1);
}

qint32 DemoTreeModel::entryOf(const QModelIndex& index) const
{
    return index.isValid() ? qint32(index.internalId()) : -1;
}

// Gives an invalid index for an entry out of range or left out by the narrowing. The -1 that
// stands for the root takes the same path, which is how parent() reports top-level rows.
QModelIndex DemoTreeModel::indexOf(qint32 entry) const
{
    if (entry < 0 || entry >= library_.size())
        return {};
    const qint32 row = order_.rowOf(library_, entry);
    return row < 0 ? QModelIndex() : createIndex(row, NameColumn, quintptr(entry));
}

int DemoTreeModel::imageOf(qint32 entry) const
{
    const library::LibraryEntry& item = library_.at(entry);
    if (item.kind == library::LibraryEntry::Kind::Demo) {
        const bool note = library_.hasNoteText(entry);
        if (library_.name(entry).endsWith(library::RelayNameTail))
            return note ? RelayNote : Relay;
        return note ? DemoNote : Demo;
    }
    return item.hasContent ? DossierFerme : DossierVide;
}

int DemoTreeModel::expandedImageOf(qint32 entry) const
{
    return library_.at(entry).kind == library::LibraryEntry::Kind::Folder ? DossierOuvert : 0;
}

bool DemoTreeModel::isExpanded(qint32 entry) const
{
    return entry >= 0 && expanded_[std::size_t(entry)];
}

// Only records the state and has the row's icon redrawn; the early return avoids a signal when
// nothing changes.
void DemoTreeModel::setExpanded(const QModelIndex& index, bool expanded)
{
    const qint32 entry = entryOf(index);
    if (entry < 0 || expanded_[std::size_t(entry)] == expanded)
        return;
    expanded_[std::size_t(entry)] = expanded;
    emit dataChanged(index, index, {Qt::DecorationRole});
}

void DemoTreeModel::setEditable(const QModelIndex& index)
{
    editable_ = entryOf(index);
}

QModelIndex DemoTreeModel::index(int row, int column, const QModelIndex& parent) const
{
    // Only cells of the first column have children. An invalid parent has column -1, passes this
    // test and selects the top-level entries through entry -1.
    if (parent.column() > NameColumn || column < 0 || column >= DemoTreeColumnCount)
        return {};
    const std::span<const qint32> rows = order_.children(library_, entryOf(parent));
    if (row < 0 || std::size_t(row) >= rows.size())
        return {};
    return createIndex(row, column, quintptr(rows[std::size_t(row)]));
}

QModelIndex DemoTreeModel::parent(const QModelIndex& child) const
{
    const qint32 entry = entryOf(child);
    return entry < 0 ? QModelIndex() : indexOf(library_.at(entry).parent);
}

int DemoTreeModel::rowCount(const QModelIndex& parent) const
{
    if (parent.column() > NameColumn)
        return 0;
    return int(order_.children(library_, entryOf(parent)).size());
}

int DemoTreeModel::columnCount(const QModelIndex&) const
{
    return DemoTreeColumnCount;
}

QVariant DemoTreeModel::data(const QModelIndex& index, int role) const
{
    const qint32 entry = entryOf(index);
    if (entry < 0)
        return {};
    // Tooltips come from the details in every column, the name included.
    if (index.column() != NameColumn || role == Qt::ToolTipRole)
        return detailsData(entry, index.column(), role);
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return library_.name(entry);
    case Qt::DecorationRole: {
        if (!showImages_)
            return {};
        // An empty folder cannot open, even when the keyboard marked it expanded.
        const bool open = isExpanded(entry) && !library_.children(entry).empty();
        return imageAt(open ? expandedImageOf(entry) : imageOf(entry));
    }
    default:
        return {};
    }
}

bool DemoTreeModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    const qint32 entry = entryOf(index);
    if (entry < 0 || role != Qt::EditRole || index.column() != NameColumn)
        return false;
    library_.rename(entry, value.toString());
    emit dataChanged(index, index, {Qt::DisplayRole, Qt::EditRole});
    return true;
}

Qt::ItemFlags DemoTreeModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // With no row being renamed editable_ is -1, which no valid index matches.
    if (index.column() == NameColumn && entryOf(index) == editable_)
        flags |= Qt::ItemIsEditable;
    return flags;
}

QVariant DemoTreeModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    return columnTitles_.value(section);
}

void DemoTreeModel::setColumnTitles(const QStringList& titles)
{
    // The header lays the whole tree out again when told of new titles.
    if (titles == columnTitles_)
        return;
    columnTitles_ = titles;
    emit headerDataChanged(Qt::Horizontal, 0, DemoTreeColumnCount - 1);
}

// Takes the result of reading one demo; details must not be null. A result with nothing known is
// kept only as a mark, and replaces known details if there were any.
void DemoTreeModel::setDetails(qint32 entry, const demo::SharedDetails& details)
{
    if (entry < 0 || entry >= library_.size())
        return;
    readUnknown_[std::size_t(entry)] = !details->known;
    // Most unreadable demos had nothing shown before either: then no row changes.
    if (!details->known && !details_.remove(entry))
        return;
    if (details->known)
        details_.insert(entry, details);
    emitDetailsChanged(entry);
    // The running timer is not restarted, so a steady stream cannot put the sort off: results at
    // 0, 100 and 200 ms share one sort at about 250 ms. Sorting by name or listing order does not
    // depend on details.
    if (sortColumn_ > NameColumn && details->known && !resortTimer_.isActive())
        resortTimer_.start();
}

void DemoTreeModel::forgetDetails(qint32 entry)
{
    if (entry < 0 || entry >= library_.size())
        return;
    readUnknown_[std::size_t(entry)] = false;
    details_.remove(entry);
    emitDetailsChanged(entry);
}

void DemoTreeModel::emitDetailsChanged(qint32 entry)
{
    const QModelIndex name = indexOf(entry);
    if (name.isValid()) // else left out by the search
        emit dataChanged(name, name.siblingAtColumn(DemoTreeColumnCount - 1),
                         {Qt::DisplayRole, Qt::ToolTipRole});
}

// Tells three cases apart: known details, the shared empty details for a demo read without result,
// and null for one not read. The caller does not own the pointer and should not hold it across
// changes to the details.
const demo::DemoDetails* DemoTreeModel::detailsOf(qint32 entry) const
{
    if (const auto found = details_.constFind(entry); found != details_.cend())
        return found->get();
    return entry >= 0 && std::size_t(entry) < readUnknown_.size() &&
                   readUnknown_[std::size_t(entry)]
               ? demo::nothingKnown().get()
               : nullptr;
}

// Without known details every role stays empty, so an unread demo, an unreadable one and a folder
// look alike in these columns.
QVariant DemoTreeModel::detailsData(qint32 entry, int column, int role) const
{
    const demo::DemoDetails* details = detailsOf(entry);
    if (!details || !details->known)
        return {};
    if (role == Qt::ToolTipRole)
        return toolTipText_ ? toolTipText_(entry, *details) : QVariant();
    if (role == Qt::TextAlignmentRole && (column == LengthColumn || column == PlayersColumn))
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    if (role != Qt::DisplayRole)
        return {};
    switch (column) {
    case MapColumn:
        return details->map;
    case LengthColumn:
        return demo::demoLengthText(details->lengthMs());
    case PlayersColumn:
        return QString::number(details->players.size());
    case RecordedAtColumn:
        return demo::recordedAtText(details->recordedAt);
    default:
        return {};
    }
}

// Changes the order without a reset, so selection and expansion in the views survive. Any column
// outside the tree's range becomes -1.
void DemoTreeModel::sort(int column, Qt::SortOrder order)
{
    emit layoutAboutToBeChanged({}, VerticalSortHint);
    // The list must be taken after the layout is announced, as views may create persistent indexes
    // in response, and before the rows move.
    const QModelIndexList before = persistentIndexList();
    sortColumn_ = column >= NameColumn && column < DemoTreeColumnCount ? column : -1;
    sortOrder_ = order;
    order_.sort(library_, details_, sortColumn_, sortOrder_);
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex& index : before) {
        const qint32 entry = entryOf(index);
        // The entry in the internal id does not change with sorting; only the row has to be looked
        // up again.
        after.append(createIndex(order_.rowOf(library_, entry), index.column(), quintptr(entry)));
    }
    changePersistentIndexList(before, after);
    emit layoutChanged({}, VerticalSortHint);
}

void DemoTreeModel::resort()
{
    sort(sortColumn_, sortOrder_);
}

} // namespace krellix
