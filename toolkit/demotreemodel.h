#pragma once

#include "core/demolibrary.h"

#include <QAbstractItemModel>
#include <QIcon>
#include <QList>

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
};

// The demo library as the tree shows it: one row per entry, no object per row. A rebuild
// is one reset.
class DemoTreeModel : public QAbstractItemModel
{
    Q_OBJECT
public:
    explicit DemoTreeModel(QObject* parent = nullptr);

    void reset(DemoLibrary library);
    const DemoLibrary& library() const { return library_; }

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

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    DemoLibrary library_;
    std::vector<bool> expanded_;
    qint32 editable_ = -1;
    const QList<QIcon>* images_ = nullptr;
    bool showImages_ = true;
};

} // namespace krellix
