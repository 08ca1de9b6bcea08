#pragma once

#include "core/players/playerrecord.h"
#include "lang/languagekeys.h"

#include <QWidget>

class QAction;
class QLabel;
class QPushButton;
class QTreeView;

namespace krellix {

class MomentsModel;

// A list of moments of the library, as the events panel lists a demo's highlights: a double
// click or Enter opens the demo at the moment; "Watch from here" plays it from just before it,
// "Cut…" asks for a cut of it. It and its controls are named after `name`: lst<name>, lvw<name>,
// cmd<name>Watch, cmd<name>Cut, lbl<name>.
class MomentList : public QWidget
{
    Q_OBJECT

public:
    explicit MomentList(const QString& name, QWidget* parent = nullptr);

    void setTexts(const HeldTexts& texts);
    // Shows these moments; `status` above them (empty: none).
    void setMoments(QList<players::LibraryMoment> moments, const QString& status = {});
    void setCutting(bool cutting);
    // The moment chosen; none when none is.
    const players::LibraryMoment* currentMoment() const;

signals:
    void opened(const krellix::players::LibraryMoment& moment);
    void watchRequested(const krellix::players::LibraryMoment& moment);
    void cutRequested(const krellix::players::LibraryMoment& moment);
    // The user sorted the moments by a column (see MomentsModel).
    void sortedBy(int column, Qt::SortOrder order);

private:
    void updateCommands();

    MomentsModel* model_ = nullptr;
    QLabel* lblStatus = nullptr;
    QTreeView* lvwMoments = nullptr;
    QPushButton* cmdWatch = nullptr;
    QPushButton* cmdCut = nullptr;
    QAction* mnuOpen = nullptr;
    QAction* mnuWatch = nullptr;
    QAction* mnuCut = nullptr;
    bool cutting_ = false;
};

} // namespace krellix
