/*
 * Shows moments in a sortable tree with buttons and a context menu, and turns what the user does
 * with the current row into signals that carry its moment. Double click, Enter, buttons and menu
 * actions all go through one helper in the constructor, which looks the moment up when it is
 * triggered. The list itself opens, plays and cuts nothing; that is left to whoever is connected.
 * Which commands are enabled depends on the current row and on whether a cut is running, and is
 * worked out anew in updateCommands whenever either changes.
 */
#include "app/players/momentlist.h"

#include "app/events/teams.h"
#include "app/players/fittedcolumns.h"
#include "app/players/momentsmodel.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace krellix {

namespace {

// Enter on a row opens it, as a double click does.
class OpeningTree : public QTreeView
{
public:
    using QTreeView::QTreeView;
    // Called for Enter on a valid current row; while it is empty, the key goes to QTreeView as
    // usual.
    std::function<void()> open;

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        // Return is the main key, Enter the one on the keypad. The event ends here, so QTreeView
        // doesn't act on the same key press too.
        if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
            currentIndex().isValid() && open) {
            open();
            return;
        }
        QTreeView::keyPressEvent(event);
    }
};

} // namespace

MomentList::MomentList(const QString& name, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("lst") + name);
    model_ = new MomentsModel(this);
    lblStatus = new QLabel(this);
    lblStatus->setObjectName(QStringLiteral("lbl") + name);
    lblStatus->hide();
    // Held as an OpeningTree as well, since `open` can't be reached through the QTreeView pointer
    // of the member.
    auto* tree = new OpeningTree(this);
    lvwMoments = tree;
    lvwMoments->setObjectName(QStringLiteral("lvw") + name);
    // The model comes before the header and selection set-up below: the header has no sections to
    // set a resize mode on without it, and setting a model gives the view a new selection model.
    lvwMoments->setModel(model_);
    lvwMoments->setRootIsDecorated(false);
    lvwMoments->setUniformRowHeights(true);
    lvwMoments->setAllColumnsShowFocus(true);
    lvwMoments->setSortingEnabled(true);
    // Enabling sorting sorts at once by the header's current column. Taking the indicator away
    // afterwards brings the model back to column -1, the order given.
    lvwMoments->header()->setSortIndicator(-1, Qt::AscendingOrder);
    // The column that says what happened takes the spare width instead of the last one, the time.
    lvwMoments->header()->setStretchLastSection(false);
    lvwMoments->header()->setSectionResizeMode(MomentsModel::WhatColumn, QHeaderView::Stretch);
    cmdWatch = new QPushButton(this);
    cmdWatch->setObjectName(QStringLiteral("cmd") + name + QStringLiteral("Watch"));
    // In a dialog, an auto-default button could be pressed by Enter, which here belongs to the
    // list.
    cmdWatch->setAutoDefault(false);
    cmdCut = new QPushButton(this);
    cmdCut->setObjectName(QStringLiteral("cmd") + name + QStringLiteral("Cut"));
    cmdCut->setAutoDefault(false);
    mnuOpen = new QAction(this);
    mnuWatch = new QAction(this);
    mnuCut = new QAction(this);
    lvwMoments->addActions({mnuOpen, mnuWatch, mnuCut});
    lvwMoments->setContextMenuPolicy(Qt::ActionsContextMenu);

    // Makes a slot for one of the three signals. The moment is looked up at each call, not when
    // connecting, and nothing is emitted when no row is current.
    const auto chosen = [this](auto signal) {
        return [this, signal] {
            if (const players::LibraryMoment* moment = currentMoment())
                emit(this->*signal)(*moment);
        };
    };
    tree->open = chosen(&MomentList::opened);
    connect(lvwMoments, &QTreeView::doubleClicked, this, chosen(&MomentList::opened));
    connect(mnuOpen, &QAction::triggered, this, chosen(&MomentList::opened));
    connect(cmdWatch, &QPushButton::clicked, this, chosen(&MomentList::watchRequested));
    connect(mnuWatch, &QAction::triggered, this, chosen(&MomentList::watchRequested));
    connect(cmdCut, &QPushButton::clicked, this, chosen(&MomentList::cutRequested));
    connect(mnuCut, &QAction::triggered, this, chosen(&MomentList::cutRequested));
    connect(lvwMoments->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &MomentList::updateCommands);
    // A reset clears the current row without currentRowChanged, so the commands would otherwise
    // stay enabled with no moment chosen.
    connect(model_, &QAbstractItemModel::modelReset, this, &MomentList::updateCommands);
    // Connected after the indicator was cleared above, so that the set-up itself isn't reported as
    // a choice of the user.
    connect(lvwMoments->header(), &QHeaderView::sortIndicatorChanged, this, &MomentList::sortedBy);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdWatch);
    buttons->addWidget(cmdCut);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(lblStatus);
    column->addWidget(lvwMoments, 1);
    column->addLayout(buttons);
    updateCommands();
}

void MomentList::setTexts(const HeldTexts& texts)
{
    const ObjectiveWords objectives{{texts.itmDynamitePlanted, texts.itmDynamiteDefused,
                                     texts.itmConstructed, texts.itmDamaged, texts.itmDestroyed,
                                     texts.itmObjectiveTaken, texts.itmObjectiveReturned,
                                     texts.itmObjectiveSecured, texts.itmCaptured},
                                    texts.itmAxis,
                                    texts.itmAllies};
    // The column titles follow the order of MomentsModel::Column, as headerData picks them by
    // section number.
    model_->setWords({{texts.itmRecordedAt, texts.itmMomentDemo, texts.itmMap, texts.itmPlayer,
                       texts.itmMomentWhat, texts.itmMomentTime},
                      {texts.itmTripleKill, texts.itmQuadrupleKill, texts.itmMultiKill,
                       texts.itmSpree, objectives, TeamWords::of(texts), texts.itmRecorder}});
    mnuOpen->setText(texts.actOpenMoment);
    mnuWatch->setText(texts.actWatchFromHere);
    cmdWatch->setText(texts.actWatchFromHere);
    mnuCut->setText(texts.actCutDemo);
    cmdCut->setText(texts.actCutDemo);
}

void MomentList::setMoments(QList<players::LibraryMoment> moments, const QString& status)
{
    model_->setMoments(std::move(moments));
    // Needs the rows in the model already, since it measures their contents; with an empty list it
    // does nothing and tries again at the next one.
    fitColumnsOnce(*lvwMoments);
    lblStatus->setText(status);
    lblStatus->setVisible(!status.isEmpty());
}

void MomentList::setCutting(bool cutting)
{
    cutting_ = cutting;
    updateCommands();
}

// The pointer leads into the model's own list, so use it at once: after the moments are next set
// or sorted, it no longer stands for the row chosen.
const players::LibraryMoment* MomentList::currentMoment() const
{
    const QModelIndex current = lvwMoments->currentIndex();
    return current.isValid() ? &model_->momentAt(current.row()) : nullptr;
}

void MomentList::updateCommands()
{
    const bool chosen = currentMoment() != nullptr;
    for (QAction* action : {mnuOpen, mnuWatch})
        action->setEnabled(chosen);
    cmdWatch->setEnabled(chosen);
    // Only cutting waits for a running cut; opening and watching stay possible meanwhile.
    cmdCut->setEnabled(chosen && !cutting_);
    mnuCut->setEnabled(chosen && !cutting_);
}

} // namespace krellix
