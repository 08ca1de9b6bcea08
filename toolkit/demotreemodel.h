#pragma once

#include "core/demo/demodetails.h"
#include "core/library/demolibrary.h"
#include "toolkit/demoorder.h"
#include "toolkit/demotreecolumns.h"

#include <QAbstractItemModel>
#include <QBitArray>
#include <QIcon>
#include <QList>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <vector>

namespace krellix {

// Indexes into the tree's image list.
enum DemoTreeImage : int
{
    DossierFerme = 1,  // a folder holding a subfolder or a demo
    DossierOuvert = 2, // every folder while expanded
    DossierVide = 3,   // a folder holding neither
    Demo = 4,
    DemoNote = 5, // a demo with a note that is not empty
    Relay = 6,    // an ETTV relay's recording, which holds every player of the match
    RelayNote = 7,
};

// The demo library as the tree shows it: one row per entry, no object per row. A rebuild
// is one reset. Beside the names, the columns show the details of each demo as they arrive.
class DemoTreeModel : public QAbstractItemModel
{
    Q_OBJECT
public:
    // The tooltip of a demo whose details are known.
    using ToolTipText = std::function<QString(qint32 entry, const demo::DemoDetails& details)>;

    explicit DemoTreeModel(QObject* parent = nullptr);

    // Shows another library. The details shown so far stay with the demos that the library
    // took over from the one shown (see DemoLibrary::earlierEntryOf); the sort stays.
    void reset(library::DemoLibrary library);
    const library::DemoLibrary& library() const { return library_; }
    // Shows only the demos set in `demos` (by entry) and the folders that lead to them; an
    // empty array shows everything. A new library keeps the narrowing until narrowed again.
    void narrow(const QBitArray& demos);
    bool isNarrowed() const { return order_.isNarrowed(); }
    bool isShown(qint32 entry) const { return order_.isShown(entry); }
    // The demos shown while narrowed, by entry; empty while every entry shows.
    QBitArray shownDemos() const;

    // The images the rows show; owned by the caller. Without pictures, rows show none.
    void setImages(const QList<QIcon>* images, bool shown);
    QIcon imageAt(int index) const;

    qint32 entryOf(const QModelIndex& index) const;
    QModelIndex indexOf(qint32 entry) const;
    int imageOf(qint32 entry) const;
    int expandedImageOf(qint32 entry) const;
    bool isExpanded(qint32 entry) const;
    void setExpanded(const QModelIndex& index, bool expanded);
    // Only the row being renamed in place takes an editor.
    void setEditable(const QModelIndex& index);

    void setColumnTitles(const QStringList& titles);
    void setToolTipText(ToolTipText text) { toolTipText_ = std::move(text); }
    void setDetails(qint32 entry, const demo::SharedDetails& details);
    // Shows the demo as not read yet: what was shown no longer belongs to the file.
    void forgetDetails(qint32 entry);
    // Null while the demo's details have not been read.
    const demo::DemoDetails* detailsOf(qint32 entry) const;
    // The column the demos are sorted by; -1 for the listing order.
    int sortColumn() const { return sortColumn_; }
    Qt::SortOrder sortOrder() const { return sortOrder_; }

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    // Sorts the demos of every folder by `column`; -1 returns to the listing order.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

private:
    QVariant detailsData(qint32 entry, int column, int role) const;
    void keepDetailsFor(const library::DemoLibrary& next);
    QBitArray narrowingFor(const library::DemoLibrary& next) const;
    void emitDetailsChanged(qint32 entry);
    // Sorts again after details arrived; every persistent index keeps its entry.
    void resort();

    library::DemoLibrary library_;
    DemoOrder::Details details_; // the demos whose details are known
    // The demos read without anything known: one bit each rather than empty details.
    std::vector<bool> readUnknown_;
    DemoOrder order_;
    int sortColumn_ = -1;
    Qt::SortOrder sortOrder_ = Qt::AscendingOrder;
    // Details arrive in many small batches: sorting again after each would keep the rows
    // moving and cost the window's thread more than the reading itself.
    QTimer resortTimer_;
    QStringList columnTitles_;
    ToolTipText toolTipText_;
    std::vector<bool> expanded_;
    qint32 editable_ = -1;
    const QList<QIcon>* images_ = nullptr;
    bool showImages_ = true;
};

} // namespace krellix
