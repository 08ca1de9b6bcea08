#include "core/game/replayplan.h"

#include "core/library/freename.h"
#include "core/library/replaynames.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <limits>

namespace krellix::game {

namespace {

constexpr qint32 LatestServerTime = std::numeric_limits<qint32>::max();
const QString ConfigExtension = QStringLiteral(".cfg");

// A stretch of the demo that one cut holds, as server times.
struct Stretch
{
    qint32 from = 0;
    qint32 to = 0;
};

qint32 startOf(const WatchRequest& request, const Moment& moment)
{
    return qint32(std::max<qint64>(request.demoStart, qint64(moment.from) - request.leadMs));
}

// Watched from a moment, the demo from the lead before it to its end; a reel, each moment from
// the lead before it to a little after it, those that overlap as one.
QList<Stretch> stretchesOf(const WatchRequest& request)
{
    QList<Moment> moments = request.moments;
    std::sort(moments.begin(), moments.end(),
              [](const Moment& a, const Moment& b) { return a.from < b.from; });
    if (request.kind == WatchRequest::Kind::FromHere)
        return {{startOf(request, moments.first()), LatestServerTime}};
    QList<Stretch> stretches;
    for (const Moment& moment : std::as_const(moments)) {
        const Stretch stretch{
            startOf(request, moment),
            qint32(std::min<qint64>(LatestServerTime, qint64(moment.to) + ReelTailMs))};
        if (!stretches.isEmpty() && stretch.from <= stretches.last().to)
            stretches.last().to = std::max(stretches.last().to, stretch.to);
        else
            stretches.append(stretch);
    }
    return stretches;
}

// The names of one replay's files: `_krx_play_<number>_<part>`, the cuts with the demo's own
// extension (the game plays a demo by it), the configs with the configs'.
class ReplayNames
{
public:
    ReplayNames(const QString& demoPath, const ReplayFolders& folders, int parts)
        : extension_(demoPath.mid(demoPath.lastIndexOf(u'.'))), folders_(folders)
    {
        // The first number none of whose names is taken: a game still playing an earlier
        // replay keeps its files, and a file of the user's is never replaced.
        while (anyTaken(parts))
            ++number_;
    }

    QString cut(int part) const { return stem(part) + extension_; }
    // The first part is played by the launch's own config.
    QString config(int part) const { return stem(part) + ConfigExtension; }

private:
    QString stem(int part) const
    {
        return QString(library::ReplayNamePrefix) + QStringLiteral("%1_%2").arg(number_).arg(part);
    }
    bool anyTaken(int parts) const
    {
        for (int part = 1; part <= parts; ++part) {
            if (library::isNameTaken(folders_.demoFolder, cut(part)) ||
                (part > 1 && library::isNameTaken(folders_.modFolder, config(part))))
                return true;
        }
        return false;
    }

    QString extension_;
    const ReplayFolders& folders_;
    int number_ = 1;
};

} // namespace

ReplayPlan planReplay(const WatchRequest& request, const QString& demoPath,
                      const LaunchSettings& settings, const QString& header,
                      const ReplayFolders& folders)
{
    ReplayPlan plan;
    plan.launch = settings;
    plan.fallback = settings;
    if (request.moments.isEmpty())
        return plan;
    const QList<Stretch> stretches = stretchesOf(request);
    // A moment within the lead of the demo's start: the demo itself starts there.
    if (request.kind == WatchRequest::Kind::FromHere && stretches.first().from <= request.demoStart)
        return plan;
    if (stretches.first().from > request.demoStart)
        plan.fallback.normalSpeedAt = stretches.first().from;

    const int parts = int(stretches.size());
    const ReplayNames names(demoPath, folders, parts);
    for (int part = 1; part <= parts; ++part) {
        const Stretch& stretch = stretches[part - 1];
        const cut::CutOrder order{.demoPath = demoPath,
                                  .demoStart = request.demoStart,
                                  .range = {stretch.from - qint64(request.demoStart),
                                            stretch.to - qint64(request.demoStart)},
                                  .use = cut::CutUse::Replay};
        plan.cuts.append({order, folders.demoFolder + u'/' + names.cut(part)});
        const QString next = part < parts ? names.config(part + 1) : QString();
        if (part == 1) {
            plan.launch.demoPath = names.cut(part);
            plan.launch.nextConfig = next;
        } else {
            plan.reelConfigs.append({folders.modFolder + u'/' + names.config(part),
                                     buildReelConfig(header, names.cut(part), next)});
        }
    }
    return plan;
}

QStringList replayLeftovers(const ReplayFolders& folders)
{
    QStringList leftovers;
    for (const QString& folder : {folders.demoFolder, folders.modFolder}) {
        const QDir listed(folder);
        for (const QString& name :
             listed.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name)) {
            if (library::isReplayFileName(name))
                leftovers.append(listed.filePath(name));
        }
    }
    if (const QString seek = folders.modFolder + u'/' + SeekConfigName; QFileInfo::exists(seek))
        leftovers.append(seek);
    return leftovers;
}

} // namespace krellix::game
