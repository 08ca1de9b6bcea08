/*
 * Lays out and paints the events list, where chat and announcements read as running lines and
 * other rows as cells. EventList spans a chat row's first cell across the view, and the delegate
 * paints that one cell from its siblings' data. A cell with marks gets narrowed text and the marks
 * beside it. Spanning and painting both ask isChatRow and have to agree: a line painted without
 * its span would be squeezed into the clock column.
 */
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

// The short marks of a team kill and a head shot: the text's colours turned round, so that
// they stand out in any palette and on a chosen row alike.
class Marks
{
public:
    Marks(const QStringList& marks, const QFont& font) : marks_(marks), font_(font)
    {
        font_.setBold(true);
        font_.setPointSizeF(font.pointSizeF() * 0.8);
    }

    // Each mark takes its text, 3 pixels of padding on either side and a gap of 4. Texts 20 and 12
    // pixels wide need 30 + 22 = 52; the gap counted in excess parts the cell's text from the
    // first mark.
    int width() const
    {
        const QFontMetrics metrics(font_);
        int width = 0;
        for (const QString& mark : marks_)
            width += metrics.horizontalAdvance(mark) + 2 * Padding + Gap;
        return width;
    }

    // At the right end of `area`, middled in its height.
    void paint(QPainter* painter, const QRect& area, const QColor& fill, const QColor& text) const
    {
        const QFontMetrics metrics(font_);
        const int height = metrics.height();
        // width() counts one gap more than lies between the marks, so it is added back. With
        // area.right() at 199 and a width of 52, the first mark spans 151 to 176 and the second
        // 181 to 198.
        int left = area.right() - width() + Gap;
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setFont(font_);
        for (const QString& mark : marks_) {
            const QRect badge(left, area.center().y() - height / 2,
                              metrics.horizontalAdvance(mark) + 2 * Padding, height);
            painter->setPen(Qt::NoPen);
            painter->setBrush(fill);
            painter->drawRoundedRect(badge, 3, 3);
            painter->setPen(text);
            painter->drawText(badge, Qt::AlignCenter, mark);
            left = badge.right() + 1 + Gap;
        }
        painter->restore();
    }

private:
    static constexpr int Padding = 3;
    static constexpr int Gap = 4;
    QStringList marks_;
    QFont font_;
};

// Paints a chat line, whose first cell spans the row: the clock in its column, then the
// speaker in bold, the word for how they spoke, and the line in italics, muted. An
// announcement reads the same: the team, what happened, and the game's words. A kill's weapon
// carries its marks at the cell's right end.
class EventRowDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override
    {
        if (index.column() == DemoEventsModel::ClockColumn && isChatRow(index))
            return paintLine(painter, option, index);
        const QStringList marks = index.data(DemoEventsModel::MarksRole).toStringList();
        if (marks.isEmpty())
            return QStyledItemDelegate::paint(painter, option, index);
        const Marks drawn(marks, option.font);
        QStyleOptionViewItem text = option;
        // The text ends short of the marks, so that a long weapon name is elided and not painted
        // over: a right edge at 199 with 52 for the marks leaves the text up to 147.
        text.rect.setRight(option.rect.right() - drawn.width());
        // The background covers the full cell first, since the narrowed text paints its selection
        // only within its own rectangle. Text and icon are emptied because the base paint draws
        // them next.
        QStyleOptionViewItem background = option;
        initStyleOption(&background, index);
        background.text.clear();
        background.icon = {};
        const QWidget* widget = option.widget;
        QStyle* style = widget ? widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &background, painter, widget);
        QStyledItemDelegate::paint(painter, text, index);
        const bool selected = option.state & QStyle::State_Selected;
        drawn.paint(painter, option.rect,
                    option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text),
                    option.palette.color(selected ? QPalette::Highlight : QPalette::Base));
    }

    // Asks for the marks' room on top of the text's, so that a column fitted to its contents holds
    // both.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        const QStringList marks = index.data(DemoEventsModel::MarksRole).toStringList();
        if (!marks.isEmpty())
            size.rwidth() += Marks(marks, option.font).width();
        return size;
    }

private:
    void paintLine(QPainter* painter, const QStyleOptionViewItem& option,
                   const QModelIndex& index) const
    {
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
        // A team's colour, but not over the colour that marks a chosen row.
        const auto coloured = [&](int column, const QColor& plain) {
            const QVariant team = index.siblingAtColumn(column).data(Qt::ForegroundRole);
            return selected || !team.isValid() ? plain : team.value<QColor>();
        };
        // Matches the inset that item views give their text, so the clocks of chat rows line up
        // with those of kills.
        const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
        const auto* view = qobject_cast<const QTreeView*>(widget);
        const int clockWidth = view ? view->columnWidth(DemoEventsModel::ClockColumn) : 0;

        painter->save();
        QRect area = opt.rect.adjusted(margin, 0, -margin, 0);
        // Each piece is cut to the room left and then moves the area's left edge past itself and a
        // space, so the order of the calls is the order of reading.
        const auto draw = [&](const QString& piece, const QFont& font, const QColor& colour) {
            if (piece.isEmpty()) // a map's print has no team and no deed of its own
                return;
            painter->setFont(font);
            painter->setPen(colour);
            const QFontMetrics metrics(font);
            const QString shown = metrics.elidedText(piece, Qt::ElideRight, area.width());
            painter->drawText(area, Qt::AlignLeft | Qt::AlignVCenter, shown);
            area.setLeft(area.left() + metrics.horizontalAdvance(shown + u' '));
        };
        draw(index.data().toString(), opt.font, text);
        // The speaker starts where the next column would, unless the clock ran wider. In a row at
        // 0, a clock column of 50 and a margin of 3 start it at 53, but a clock that ends at 60
        // pushes it there.
        area.setLeft(std::max(area.left(), opt.rect.left() + clockWidth + margin));
        QFont bold = opt.font, italic = opt.font;
        bold.setBold(true);
        italic.setItalic(true);
        const QModelIndex speaker = index.siblingAtColumn(DemoEventsModel::KillerColumn);
        if (const QIcon mark = speaker.data(Qt::DecorationRole).value<QIcon>(); !mark.isNull()) {
            const int side = opt.decorationSize.height();
            mark.paint(painter, QRect(area.left(), area.center().y() - side / 2, side, side));
            area.setLeft(area.left() + side + margin);
        }
        const auto cell = [&](int column) {
            return index.siblingAtColumn(column).data().toString();
        };
        draw(cell(DemoEventsModel::KillerColumn), bold,
             coloured(DemoEventsModel::KillerColumn, text));
        draw(cell(DemoEventsModel::WeaponColumn), opt.font, muted);
        draw(cell(DemoEventsModel::VictimColumn), italic,
             coloured(DemoEventsModel::VictimColumn, muted));
        painter->restore();
    }
};

} // namespace

EventList::EventList(QWidget* parent) : QTreeView(parent)
{
    // The view does not own its delegate; the parent passed here frees it.
    setItemDelegate(new EventRowDelegate(this));
}

void EventList::reset()
{
    // The base drops the spans, so they are set after it. An empty model gives the range 0 to -1,
    // which the loop passes over.
    QTreeView::reset();
    if (model())
        spanChatRows(0, model()->rowCount() - 1);
}

void EventList::rowsInserted(const QModelIndex& parent, int start, int end)
{
    QTreeView::rowsInserted(parent, start, end);
    // spanChatRows looks rows up at the top level, so rows under a parent would be mistaken for
    // others.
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
