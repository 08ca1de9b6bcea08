#pragma once

#include "core/demo/demodetails.h"
#include "lang/languagekeys.h"

#include <QObject>

#include <optional>

namespace krellix {

namespace store {
class DetailsLoader;
}
class TreeView;

// The details of the tree's demos: which of them the details loader reads after every listing
// (those on screen first), what it read shown in the tree, and the tooltip that tells them.
class TreeDetails : public QObject
{
    Q_OBJECT

public:
    // `texts` are the window's, applied before the first listing.
    TreeDetails(TreeView& tree, store::DetailsLoader& loader, const HeldTexts& texts);
    ~TreeDetails() override;

    // Reads the details of the listed demos that the tree does not show yet, those on screen
    // first; what an earlier listing still had to read is dropped.
    void readListed();
    // Stops reading: nothing read so far is lost, and no more reaches the tree.
    void cancel();

    // The mod that recorded a demo: its name as the details show it, and the folder the
    // server ran it from (fs_game), the base game's when the recording names none.
    struct RecordedMod
    {
        QString name;
        QString folder;
    };
    // The mod that recorded the demo when the details say it is not `playedMod`; none when it
    // is, or when nothing is known yet.
    std::optional<RecordedMod> otherModOf(qint32 entry, const QString& playedMod) const;

private:
    void forgetChangedFilesWithOtherNames();
    QString toolTip(qint32 entry, const demo::DemoDetails& details) const;

    TreeView& tree_;
    store::DetailsLoader& loader_;
    const HeldTexts& texts_;
};

} // namespace krellix
