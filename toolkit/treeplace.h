#pragma once

#include <QString>
#include <QStringList>

namespace krellix {

class TreeView;

// Where the user left the tree, by the paths of its rows, so that a newer listing of the same
// library shows the same place: the folders open (and those open before a search narrowed
// the tree), the current row and the row at the top. Paths, not entries: a listing numbers
// its entries anew.
class TreePlace
{
public:
    explicit TreePlace(const TreeView& tree);

    // Puts the tree showing a newer listing back in this place, as far as its rows are still
    // there. Nothing is scrolled to the current row: the rows at the top stay where they were.
    void restoreOn(TreeView& tree) const;

private:
    QStringList open_;
    QStringList openBeforeNarrowing_;
    QString current_;
    QString top_;
    int topOffset_ = 0; // pixels of the top row above the view
    int verticalValue_ = 0;
    int horizontalValue_ = 0;
};

} // namespace krellix
