#pragma once

#include "core/demo/demodetails.h"
#include "lang/languagekeys.h"

#include <QObject>

#include <memory>

class QWidget;

namespace krellix {

namespace store {
class DetailsLoader;
}
class TreeView;

// The details of the tree's demos: their reading in the background after every listing, the
// tooltip that tells them, and the window's remembered size and sort of the details' columns.
class DemoDetailsView : public QObject
{
    Q_OBJECT

public:
    // `texts` are the window's, applied before the first listing.
    DemoDetailsView(QWidget& window, TreeView& tree, const HeldTexts& texts);
    ~DemoDetailsView() override;

    // Reads the details of the listed demos that the tree does not show yet, those on screen
    // first; what an earlier listing still had to read is dropped.
    void readListed();
    // Stops reading: nothing read so far is lost, and no more reaches the tree.
    void cancel();

    // The mod that recorded the demo when the details say it is not the one played; empty
    // when it is, or when nothing is known yet.
    QString otherModOf(qint32 entry) const;

    void restoreWindowState();
    void saveWindowState() const;

signals:
    // A demo's details reached the tree.
    void detailsRead(qint32 entry, const krellix::demo::SharedDetails& details);

private:
    void forgetChangedFilesWithOtherNames();
    QString toolTip(qint32 entry, const demo::DemoDetails& details) const;

    QWidget& window_;
    TreeView& tree_;
    const HeldTexts& texts_;
    std::unique_ptr<store::DetailsLoader> loader_;
};

} // namespace krellix
