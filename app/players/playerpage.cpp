/*
 * Lays out one player's page: name and overall figures on top, tables by map and by month on the
 * left, moments on the right. showPage hands the parts of a page to the two figures models and the
 * moment list, and keeps the page for the labels. The labels need both the page and the texts, so
 * setTexts and showPage each store their share and end in showFigures. Either may therefore come
 * first or be called again.
 */
#include "app/players/playerpage.h"

#include "app/players/figuresmodel.h"
#include "app/players/fittedcolumns.h"
#include "app/players/momentlist.h"
#include "app/players/playersmodel.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QSplitter>
#include <QTreeView>
#include <QVBoxLayout>

namespace krellix {

namespace {

// The model must be given its rows elsewhere; the view only shows and sorts it. Both tables are
// made here so that they behave alike.
QTreeView* figuresView(const char* name, FiguresModel* model, QWidget* parent)
{
    auto* view = new QTreeView(parent);
    view->setObjectName(QString::fromLatin1(name));
    view->setModel(model);
    view->setRootIsDecorated(false);
    view->setUniformRowHeights(true);
    view->setAllColumnsShowFocus(true);
    view->setSortingEnabled(true);
    // Undoes the sort that enabling sorting has just started, so the rows first appear in the
    // order the page gives them.
    view->header()->setSortIndicator(-1, Qt::AscendingOrder);
    return view;
}

} // namespace

PlayerPageView::PlayerPageView(QWidget* parent) : QWidget(parent)
{
    maps_ = new FiguresModel(this);
    months_ = new FiguresModel(this);
    cmdAllPlayers = new QPushButton(this);
    cmdAllPlayers->setObjectName(QStringLiteral("cmdAllPlayers"));
    cmdAllPlayers->setAutoDefault(false);
    lblPlayerName = new QLabel(this);
    lblPlayerName->setObjectName(QStringLiteral("lblPlayerName"));
    QFont bold = lblPlayerName->font();
    bold.setBold(true);
    lblPlayerName->setFont(bold);
    lblPlayerName->setTextInteractionFlags(Qt::TextSelectableByMouse);
    lblPlayerFigures = new QLabel(this);
    lblPlayerFigures->setObjectName(QStringLiteral("lblPlayerFigures"));
    lblPlayerFigures->setWordWrap(true);
    lblPlayerFigures->setTextInteractionFlags(Qt::TextSelectableByMouse);

    // Made without a parent; adding it to `sides` below hands it over to that splitter.
    auto* parts = new QSplitter(Qt::Vertical);
    // Being created as children of the splitter is enough to place the two tables in it, maps
    // above months, as QSplitter takes in child widgets by itself.
    lvwPlayerMaps = figuresView("lvwPlayerMaps", maps_, parts);
    lvwPlayerMonths = figuresView("lvwPlayerMonths", months_, parts);
    auto* sides = new QSplitter(Qt::Horizontal, this);
    sides->addWidget(parts);
    lstPlayerMoments = new MomentList(QStringLiteral("PlayerMoments"), sides);
    sides->addWidget(lstPlayerMoments);
    // Index 1 is the moment list, which takes the extra width when the page grows.
    sides->setStretchFactor(1, 1);

    auto* top = new QHBoxLayout;
    top->addWidget(cmdAllPlayers);
    top->addWidget(lblPlayerName, 1);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addLayout(top);
    column->addWidget(lblPlayerFigures);
    column->addWidget(sides, 1);
    connect(cmdAllPlayers, &QPushButton::clicked, this, &PlayerPageView::backRequested);
}

void PlayerPageView::setTexts(const HeldTexts& texts)
{
    // Kept because showFigures words the labels again with each new page, long after this call.
    texts_ = texts;
    cmdAllPlayers->setText(texts.itmAllPlayers);
    const QStringList figures = figureTitles(texts);
    // One title for the map or month goes before the figures' titles, matching the model's first
    // column.
    maps_->setTitles(QStringList{texts.itmMap} + figures);
    months_->setTitles(QStringList{texts.itmMonth} + figures);
    lstPlayerMoments->setTexts(texts);
    showFigures();
}

void PlayerPageView::showPage(const std::optional<players::PlayerPage>& page)
{
    // Kept so that a change of texts can word the labels again without asking for the page anew.
    page_ = page;
    // Without a page the tables and the moments are emptied, so nothing of the player shown before
    // stays behind.
    maps_->setParts(page ? page->maps : QList<players::FiguresOf>());
    months_->setParts(page ? page->months : QList<players::FiguresOf>());
    // Comes after the rows are set, as the widths are taken from them. Only the first page with
    // rows fits a table; later ones leave the user's widths alone.
    fitColumnsOnce(*lvwPlayerMaps);
    fitColumnsOnce(*lvwPlayerMonths);
    lstPlayerMoments->setMoments(page ? page->moments : QList<players::LibraryMoment>());
    showFigures();
}

void PlayerPageView::showFigures()
{
    // Also the state before the first showPage, so setTexts alone already puts this message up.
    if (!page_) {
        lblPlayerName->clear();
        lblPlayerFigures->setText(texts_.itmNoPlayerDemos);
        return;
    }
    const players::PlayerRecord& record = page_->record;
    // The other names, if any, follow the record's own after a dash, separated by commas.
    lblPlayerName->setText(record.joined.isEmpty()
                               ? record.name
                               : record.name + QStringLiteral(" \u2014 ") +
                                     texts_.itmPlayerJoined.arg(record.joined.join(u", ")));
    const players::PlayerFigures& f = record.figures;
    const QLocale locale;
    // Each text is filled by one arg call with all its values, so a "%1" inside a player's name
    // isn't taken for a place to fill. The order of the values must match the numbered places in
    // the translated texts. The second line names at most the first five weapons, three victims
    // and three killers; shorter lists are shown whole.
    lblPlayerFigures->setText(texts_.itmPlayerFigures.arg(
                                  locale.toString(f.demos), locale.toString(f.kills),
                                  locale.toString(f.deaths),
                                  locale.toString(f.killsPerDeath(), 'f', 2),
                                  locale.toString(f.teamKills), locale.toString(f.suicides),
                                  locale.toString(f.bestMultiKill), locale.toString(f.bestSpree)) +
                              u'\n' +
                              texts_.itmPlayerOpponents.arg(talliesText(record.weapons.mid(0, 5)),
                                                            talliesText(record.victims.mid(0, 3)),
                                                            talliesText(record.killers.mid(0, 3))));
}

} // namespace krellix
