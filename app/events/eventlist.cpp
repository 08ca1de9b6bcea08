#include "app/events/eventlist.h"

#include "app/events/demoeventsmodel.h"

#include <QApplication>
#include <QHeaderView>
#include <QPainter>
#include <QStyledItemDelegate>

namespace krellix {

namespace {

// Chat lines and announcements are lines of text, not kills.
bool isChatRow(const QModelIndex& index)
{
    const auto kind = demo::DemoEventKind(index.data(DemoEventsModel::KindRole).toInt());
    return kind == demo::DemoEventKind::Chat || kind == demo::DemoEventKind::TeamChat ||
           kind == demo::DemoEventKind::Announcement;
}

// Paints a chat line, whose first cell spans the row: the clock in its column, then the
// speaker in bold, the word for how they spoke, and the line in italics, muted. An
// announcement reads the same: the team, what happened, and the game's words.
class ChatRowDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override
    {
        if (index.column() != DemoEventsModel::ClockColumn || !isChatRow(index))
            return QStyledItemDelegate::paint(painter, option, index);
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        opt.text.clear();
        const QWidget* widget = option.widget;
        QStyle* style = widget ? widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);

        const bool selected = opt.state & QStyle::State_Selected;
        const QColor text =
            opt.palette.color(selected ? QPalette::HighlightedText : QPalette::Text);
        QColor muted = text;
        muted.setAlphaF(0.65f);
        const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
        const auto* view = qobject_cast<const QTreeView*>(widget);
        const int clockWidth = view ? view->columnWidth(DemoEventsModel::ClockColumn) : 0;

        painter->save();
        QRect area = opt.rect.adjusted(margin, 0, -margin, 0);
        const auto draw = [&](const QString& piece, const QFont& font, const QColor& colour) {
            painter->setFont(font);
            painter->setPen(colour);
            const QFontMetrics metrics(font);
            const QString shown = metrics.elidedText(piece, Qt::ElideRight, area.width());
            painter->drawText(area, Qt::AlignLeft | Qt::AlignVCenter, shown);
            area.setLeft(area.left() + metrics.horizontalAdvance(shown + u' '));
        };
        draw(index.data().toString(), opt.font, text);
        area.setLeft(std::max(area.left(), opt.rect.left() + clockWidth + margin));
        QFont bold = opt.font, italic = opt.font;
        bold.setBold(true);
        italic.setItalic(true);
        const auto cell = [&](int column) {
            return index.siblingAtColumn(column).data().toString();
        };
        draw(cell(DemoEventsModel::KillerColumn), bold, text);
        draw(cell(DemoEventsModel::WeaponColumn), opt.font, muted);
        draw(cell(DemoEventsModel::VictimColumn), italic, muted);
        painter->restore();
    }
};

} // namespace

EventList::EventList(QWidget* parent) : QTreeView(parent)
{
    setItemDelegate(new ChatRowDelegate(this));
}

void EventList::reset()
{
    QTreeView::reset();
    if (model())
        spanChatRows(0, model()->rowCount() - 1);
}

void EventList::rowsInserted(const QModelIndex& parent, int start, int end)
{
    QTreeView::rowsInserted(parent, start, end);
    if (!parent.isValid())
        spanChatRows(start, end);
}

void EventList::spanChatRows(int start, int end)
{
    for (int row = start; row <= end; ++row) {
        if (isChatRow(model()->index(row, 0)))
            setFirstColumnSpanned(row, {}, true);
    }
}

} // namespace krellix
