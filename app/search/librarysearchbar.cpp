#include "app/search/librarysearchbar.h"

#include "app/libraryservices.h"
#include "core/search/searchquery.h"
#include "core/store/detailscache.h"
#include "toolkit/demotreemodel.h"
#include "toolkit/treeview.h"

#include <QAction>
#include <QDir>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPalette>
#include <QSettings>
#include <QTextDocument>

#include <memory>

namespace krellix {

namespace {

const QString PausedKey = QStringLiteral("Search/indexingPaused");
// While the index grows, a search is made again at most this often, so that the demos just
// indexed are found without the tree changing under the user at every demo.
constexpr qint64 SearchAgainAfterMs = 2000;

QString number(qint64 value)
{
    return QLocale().toString(value);
}

} // namespace

LibrarySearchBar::LibrarySearchBar(TreeView& tree, LibraryServices& services,
                                   const QString& settingsPath, QWidget* parent)
    : QWidget(parent), tree_(tree), services_(services), settingsPath_(settingsPath)
{
    createControls();
    store::LibraryIndexer& indexer = services_.indexer();
    connect(&indexer, &store::LibraryIndexer::accessChanged, this,
            [this](store::IndexAccess access) {
                indexAccess_ = access;
                showProgress(indexedDone_, indexedTotal_);
            });
    connect(&indexer, &store::LibraryIndexer::progress, this, [this](int done, int total) {
        showProgress(done, total);
        searchAgainSoon();
    });
    connect(&indexer, &store::LibraryIndexer::finished, this, [this] {
        showProgress(indexedTotal_, indexedTotal_);
        search();
    });
    connect(&services_.finder(), &search::LibraryFinder::listed, this, &LibrarySearchBar::search);
    connect(&services_.finder(), &search::LibraryFinder::learnt, this,
            &LibrarySearchBar::searchAgainSoon);
    searchAgain_.setSingleShot(true);
    connect(&searchAgain_, &QTimer::timeout, this, &LibrarySearchBar::searchAgainSoon);
    setIndexingPaused(QSettings(settingsPath_, QSettings::IniFormat).value(PausedKey).toBool());
}

void LibrarySearchBar::createControls()
{
    setObjectName(QStringLiteral("barLibrarySearch"));
    // The window's black, with light words beside the box as in the option band.
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::WindowText, Qt::white);
    setPalette(colours);
    txtSearch = new QLineEdit(this);
    txtSearch->setObjectName(QStringLiteral("txtSearch"));
    txtSearch->setClearButtonEnabled(true);
    txtSearch->installEventFilter(this);
    connect(txtSearch, &QLineEdit::textChanged, this, &LibrarySearchBar::search);
    txtSearch->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(txtSearch, &QLineEdit::customContextMenuRequested, this, [this](const QPoint& at) {
        const std::unique_ptr<QMenu> menu(txtSearch->createStandardContextMenu());
        if (!menuActions_.isEmpty()) {
            menu->addSeparator();
            menu->addActions(menuActions_);
        }
        menu->exec(txtSearch->mapToGlobal(at));
    });

    lblSearchCount = new QLabel(this);
    lblSearchCount->setObjectName(QStringLiteral("lblSearchCount"));
    lblIndexing = new QLabel(this);
    lblIndexing->setObjectName(QStringLiteral("lblIndexing"));
    lblIndexing->hide();
    actPauseIndexing = new QAction(this);
    actPauseIndexing->setObjectName(QStringLiteral("actPauseIndexing"));
    actPauseIndexing->setCheckable(true);
    connect(actPauseIndexing, &QAction::toggled, this, &LibrarySearchBar::setIndexingPaused);
    lblIndexing->addAction(actPauseIndexing);
    lblIndexing->setContextMenuPolicy(Qt::ActionsContextMenu);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(txtSearch, 1);
    row->addWidget(lblSearchCount);
    row->addWidget(lblIndexing);
}

void LibrarySearchBar::setTexts(const HeldTexts& texts)
{
    texts_ = texts;
    txtSearch->setPlaceholderText(texts.itmSearch);
    // The tooltip wraps the help as rich text; a screen reader reads it plain.
    txtSearch->setToolTip(Qt::convertFromPlainText(texts.itmSearchHelp, Qt::WhiteSpaceNormal));
    txtSearch->setAccessibleName(texts.itmSearchBox);
    txtSearch->setAccessibleDescription(texts.itmSearchHelp);
    // The box's own clear button takes its name and description from its action, as a tool
    // button does.
    if (auto* clear = txtSearch->findChild<QAction*>(QStringLiteral("_q_qlineeditclearaction"))) {
        clear->setText(texts.itmClearSearch);
        clear->setToolTip(texts.itmClearSearchHelp);
    }
    actPauseIndexing->setText(texts.actPauseIndexing);
    showProgress(indexedDone_, indexedTotal_);
    search();
}

void LibrarySearchBar::takeUpListing()
{
    // The tree shows the new listing as narrowed for the last one (see DemoTreeModel::reset):
    // an answer that shows the same demos leaves the tree as it is, folders and scrolling.
    shown_ = tree_.demoModel()->shownDemos();
}

void LibrarySearchBar::setPinned(bool pinned)
{
    pinned_ = pinned;
    setVisible(pinned_ || isSearching());
}

void LibrarySearchBar::startSearch()
{
    show();
    raise();
    txtSearch->setFocus(Qt::ShortcutFocusReason);
    txtSearch->selectAll();
}

bool LibrarySearchBar::isSearching() const
{
    return !txtSearch->text().isEmpty() || txtSearch->hasFocus();
}

void LibrarySearchBar::setIndexingPaused(bool paused)
{
    if (paused == services_.indexer().isPaused())
        return;
    services_.indexer().setPaused(paused);
    actPauseIndexing->setChecked(paused);
    // Said in words, the line kept enabled: its menu is where indexing resumes.
    showProgress(indexedDone_, indexedTotal_);
    QSettings(settingsPath_, QSettings::IniFormat).setValue(PausedKey, paused);
}

void LibrarySearchBar::addMenuAction(QAction* action)
{
    menuActions_.append(action);
}

bool LibrarySearchBar::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == txtSearch && event->type() == QEvent::KeyPress) {
        switch (static_cast<QKeyEvent*>(event)->key()) {
        case Qt::Key_Escape:
            clearAndLeave();
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Down:
            emit leftForTree();
            return true;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void LibrarySearchBar::clearSearch()
{
    txtSearch->clear();
    if (!pinned_ && !txtSearch->hasFocus())
        hide();
}

void LibrarySearchBar::clearAndLeave()
{
    txtSearch->clear();
    if (!pinned_)
        hide();
    emit leftForTree();
}

void LibrarySearchBar::search()
{
    sinceSearch_.restart();
    const search::SearchQuery query = search::parseSearchQuery(txtSearch->text());
    emit searched(query);
    if (query.isEmpty()) {
        lblSearchCount->clear();
        if (tree_.isNarrowed()) {
            shown_.clear();
            tree_.narrow({});
            emit narrowed();
        }
        return;
    }
    // A listing being taken up is searched once it is searchable (LibraryFinder::listed).
    if (!services_.finder().isListed())
        return;
    search::LibraryMatches matches = services_.finder().find(query);
    keepUnknownAsShown(matches);
    showCount(matches, query.ignored);
    if (tree_.isNarrowed() && matches.demos == shown_)
        return;
    shown_ = matches.demos;
    tree_.narrow(shown_);
    emit narrowed();
}

void LibrarySearchBar::keepUnknownAsShown(search::LibraryMatches& matches) const
{
    // A demo the search knows nothing of yet matches by its name alone: demos still arriving
    // are no matches of words they may not have. Only the current demo, renamed or its details
    // not read again after a refresh, keeps its place in the narrowed tree until it is known:
    // a rename or a refresh must not take it out of the tree and then put it back.
    if (!tree_.isNarrowed())
        return;
    const TreeNode current = tree_.selectedNode();
    if (!current || !current.index().isValid())
        return;
    const DemoTreeModel& shown = *tree_.demoModel();
    const qint32 entry = shown.entryOf(current.index());
    if (entry < 0 || entry >= matches.unknown.size() || !matches.unknown.testBit(entry) ||
        matches.demos.testBit(entry) || !shown.isShown(entry))
        return;
    matches.demos.setBit(entry);
    ++matches.found;
}

void LibrarySearchBar::searchAgainSoon()
{
    // Soon, not at once: what was learnt last is searched when the pause is over.
    if (sinceSearch_.isValid() && sinceSearch_.elapsed() < SearchAgainAfterMs) {
        if (!searchAgain_.isActive())
            searchAgain_.start(int(SearchAgainAfterMs - sinceSearch_.elapsed()));
        return;
    }
    // A new search would end a rename in place.
    if (!tree_.isEditingLabel() && !search::parseSearchQuery(txtSearch->text()).isEmpty())
        search();
}

void LibrarySearchBar::showCount(const search::LibraryMatches& matches,
                                 const QStringList& notUnderstood)
{
    QString count = texts_.itmSearchCount.arg(number(matches.found), number(matches.listed));
    if (matches.notIndexed > 0)
        count += QLatin1Char(' ') + texts_.itmSearchNotIndexed.arg(number(matches.notIndexed));
    if (!notUnderstood.isEmpty())
        count += QLatin1Char(' ') + texts_.itmSearchNotUnderstood.arg(notUnderstood.join(u' '));
    lblSearchCount->setText(count);
}

void LibrarySearchBar::showProgress(int done, int total)
{
    indexedDone_ = done;
    indexedTotal_ = total;
    // An index that cannot be written says so for as long as it cannot: what it holds may be
    // out of date although every demo counts.
    const bool writable = indexAccess_ == store::IndexAccess::Writable;
    lblIndexing->setVisible(done < total || !writable);
    const QString& progress = [&]() -> const QString& {
        switch (indexAccess_) {
        case store::IndexAccess::Writable:
            break;
        case store::IndexAccess::ReadOnly:
            return texts_.itmIndexReadOnly;
        case store::IndexAccess::DiskFull:
            return texts_.itmIndexDiskFull;
        case store::IndexAccess::Failing:
            return texts_.itmIndexFailing;
        }
        return services_.indexer().isPaused() ? texts_.itmIndexingPaused : texts_.itmIndexing;
    }();
    lblIndexing->setText(progress.arg(number(done), number(total)));
    lblIndexing->setToolTip(writable ? QString()
                                     : QDir::toNativeSeparators(store::detailsCacheFolder()));
}

} // namespace krellix
