#pragma once

#include "core/search/libraryfinder.h"
#include "core/search/searchquery.h"
#include "core/store/indexconnection.h"
#include "lang/languagekeys.h"

#include <QBitArray>
#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

class QAction;
class QLabel;
class QLineEdit;

namespace krellix {

class LibraryServices;
class TreeView;

// The search over the whole library: a box whose words narrow the tree to the demos that
// match (see parseSearchQuery), the count of demos found, and the index's progress, whose
// context menu pauses it. The library's services index it in the background after each
// listing; the bar shows what they found.
class LibrarySearchBar : public QWidget
{
    Q_OBJECT

public:
    // `settingsPath` remembers a pause.
    LibrarySearchBar(TreeView& tree, LibraryServices& services, const QString& settingsPath,
                     QWidget* parent = nullptr);

    void setTexts(const HeldTexts& texts);
    // The tree shows a new listing, narrowed as the last one was: the bar searches it once the
    // finder has taken it up.
    void takeUpListing();

    // Shown for good (the enlarged window) or only while searching.
    void setPinned(bool pinned);
    // Shows the box and puts the focus in it.
    void startSearch();
    bool isSearching() const;
    // Empties the box: the tree shows every demo again.
    void clearSearch();
    void setIndexingPaused(bool paused);
    // An entry of the box's context menu, after the editing ones.
    void addMenuAction(QAction* action);

signals:
    // What the box holds was searched for (at each word typed, and again as the index grows).
    void searched(const krellix::search::SearchQuery& query);
    // The tree was narrowed to other demos, or shows them all again.
    void narrowed();
    // The user is done with the box (Esc, Enter, the down arrow): the tree takes the focus.
    void leftForTree();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void createControls();
    void search();
    // The current demo, when only its name is known, keeps what the narrowed tree shows of it.
    void keepUnknownAsShown(search::LibraryMatches& matches) const;
    // Searches again when the index or the details learnt enough since the last search; at
    // most every so often, the last time once the pause is over.
    void searchAgainSoon();
    void showCount(const search::LibraryMatches& matches, const QStringList& notUnderstood);
    void showProgress(int done, int total);
    void clearAndLeave();

    TreeView& tree_;
    LibraryServices& services_;
    const QString settingsPath_;
    HeldTexts texts_;
    QLineEdit* txtSearch = nullptr;
    QLabel* lblSearchCount = nullptr;
    QLabel* lblIndexing = nullptr;
    QAction* actPauseIndexing = nullptr;
    QList<QAction*> menuActions_;
    QBitArray shown_; // the demos the tree was last narrowed to
    QElapsedTimer sinceSearch_;
    QTimer searchAgain_;
    bool pinned_ = false;
    int indexedDone_ = 0;
    int indexedTotal_ = 0;
    store::IndexAccess indexAccess_ = store::IndexAccess::Writable;
};

} // namespace krellix
