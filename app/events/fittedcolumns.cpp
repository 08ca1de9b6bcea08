#include "app/events/fittedcolumns.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QStyleOptionHeader>
#include <QTreeView>

namespace krellix {

namespace {

// Enough of a name to tell it from the others.
constexpr int ShortestNameLetters = 6;
constexpr int ContentsMeasuredLines = 100;

// A header whose titles are as wide as their words, the sort mark counted only where it shows:
// Qt keeps its room on every title, which makes each figure's column twice as wide as its digits.
class FittedHeader : public QHeaderView
{
public:
    explicit FittedHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent)
    {
        // A title's room follows the sort mark to its column.
        connect(this, &QHeaderView::sortIndicatorChanged, this, [this] { resizeSections(); });
    }

protected:
    QSize sectionSizeFromContents(int logicalIndex) const override
    {
        if (!model())
            return QHeaderView::sectionSizeFromContents(logicalIndex);
        QStyleOptionHeader option;
        initStyleOption(&option);
        option.section = logicalIndex;
        option.text = model()->headerData(logicalIndex, orientation()).toString();
        option.sortIndicator = QStyleOptionHeader::None;
        if (isSortIndicatorShown() && sortIndicatorSection() == logicalIndex)
            option.sortIndicator = QStyleOptionHeader::SortDown;
        return style()->sizeFromContents(QStyle::CT_HeaderSection, &option, QSize(), this);
    }
};

void setModes(QTreeView& view, const QList<int>& elided)
{
    QHeaderView* header = view.header();
    header->setSectionResizeMode(QHeaderView::ResizeToContents);
    for (const int column : elided) {
        if (column < header->count())
            header->setSectionResizeMode(column, QHeaderView::Stretch);
    }
}

void keepWhole(QTreeView& view, const QList<int>& elided)
{
    const QHeaderView* header = view.header();
    const int name = view.fontMetrics().averageCharWidth() * ShortestNameLetters;
    int width = 2 * view.frameWidth() + view.verticalScrollBar()->sizeHint().width();
    for (int column = 0; column < header->count(); ++column) {
        if (!header->isSectionHidden(column))
            width += elided.contains(column) ? name : header->sectionSize(column);
    }
    view.setMinimumWidth(width);
}

} // namespace

void fitColumnsToWidth(QTreeView& view, const QList<int>& elided)
{
    auto* header = new FittedHeader(&view);
    view.setHeader(header);
    header->setStretchLastSection(false);
    // A match of a thousand kills is measured by its first lines, as the pane shows them, not by
    // all of them each time it is shown.
    header->setResizeContentsPrecision(ContentsMeasuredLines);
    // The style's least is the font's widest letter, wider than most figures.
    header->setMinimumSectionSize(view.fontMetrics().averageCharWidth() * 3);
    view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view.setTextElideMode(Qt::ElideRight);
    setModes(view, elided);
    // A model of other columns sets them anew; the figures growing widen the view's least, once
    // the header has taken all its new sizes (it tells of each before it takes them).
    QObject::connect(header, &QHeaderView::sectionCountChanged, &view,
                     [&view, elided] { setModes(view, elided); });
    QObject::connect(
        header, &QHeaderView::sectionResized, &view, [&view, elided] { keepWhole(view, elided); },
        Qt::QueuedConnection);
}

} // namespace krellix
