#include "toolkit/demotreemodel.h"

namespace krellix {

DemoTreeModel::DemoTreeModel(QObject* parent) : QAbstractItemModel(parent) {}

void DemoTreeModel::reset(DemoLibrary library)
{
    beginResetModel();
    library_ = std::move(library);
    expanded_.assign(std::size_t(library_.size()), false);
    editable_ = -1;
    endResetModel();
}

void DemoTreeModel::setImages(const QList<QIcon>* images, bool shown)
{
    images_ = images;
    showImages_ = shown;
    if (rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, 0), {Qt::DecorationRole});
}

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

QModelIndex DemoTreeModel::indexOf(qint32 entry) const
{
    if (entry < 0 || entry >= library_.size())
        return {};
    return createIndex(library_.at(entry).row, 0, quintptr(entry));
}

int DemoTreeModel::imageOf(qint32 entry) const
{
    const LibraryEntry& item = library_.at(entry);
    if (item.kind == LibraryEntry::Kind::Demo)
        return library_.hasNoteText(entry) ? DemoNote : Demo;
    return item.hasContent ? DossierFerme : DossierVide;
}

int DemoTreeModel::expandedImageOf(qint32 entry) const
{
    return library_.at(entry).kind == LibraryEntry::Kind::Folder ? DossierOuvert : 0;
}

bool DemoTreeModel::isExpanded(qint32 entry) const
{
    return entry >= 0 && expanded_[std::size_t(entry)];
}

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
    const std::span<const qint32> rows = library_.children(entryOf(parent));
    if (column != 0 || row < 0 || std::size_t(row) >= rows.size())
        return {};
    return createIndex(row, 0, quintptr(rows[std::size_t(row)]));
}

QModelIndex DemoTreeModel::parent(const QModelIndex& child) const
{
    const qint32 entry = entryOf(child);
    return entry < 0 ? QModelIndex() : indexOf(library_.at(entry).parent);
}

int DemoTreeModel::rowCount(const QModelIndex& parent) const
{
    if (parent.column() > 0)
        return 0;
    return int(library_.children(entryOf(parent)).size());
}

int DemoTreeModel::columnCount(const QModelIndex&) const
{
    return 1;
}

QVariant DemoTreeModel::data(const QModelIndex& index, int role) const
{
    const qint32 entry = entryOf(index);
    if (entry < 0)
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return library_.at(entry).name;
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
    if (entry < 0 || role != Qt::EditRole)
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
    if (entryOf(index) == editable_)
        flags |= Qt::ItemIsEditable;
    return flags;
}

} // namespace krellix
