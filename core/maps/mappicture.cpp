/*
 * Gathers a map's command map in steps that each need the one before: it opens the pk3s in search
 * order, reads the BSP from the first that holds it, takes the frame from that BSP's worldspawn,
 * then loads a picture for each floor. The frame's ceilings settle how many pictures are sought
 * and under which names. Pictures are sought in all the archives, not just the one with the BSP. A
 * step that fails puts its reason in `missing` and returns what is known so far.
 */
#include "core/maps/mappicture.h"

#include "core/maps/bspentities.h"
#include "core/maps/mapentities.h"
#include "core/maps/pk3archive.h"

#include <QDir>

#include <algorithm>
#include <memory>
#include <vector>

namespace krellix::maps {

namespace {

using Archives = std::vector<std::unique_ptr<Pk3Archive>>;

// Qt's TGA reader takes only files with the footer of the format's second version; the game
// reads the first version's too, and map makers' tools write them. The footer without its
// extension and developer areas says nothing else about the picture.
QByteArray withTgaFooter(QByteArray bytes)
{
    static constexpr char Signature[] = "TRUEVISION-XFILE.";
    // The array's size counts the nul that ends the literal, which belongs to the footer: 8 zero
    // bytes for the two areas' offsets, then 18 of signature, make its 26 bytes.
    if (!bytes.endsWith(QByteArray(Signature, sizeof Signature)))
        bytes.append(QByteArray(8, '\0')).append(Signature, sizeof Signature);
    return bytes;
}

// The picture named `stem` (.tga, then .jpg, as the game tries them) in the first archive that
// holds it; a null image when none does or it does not decode, `why` then saying so.
QImage pictureOf(const Archives& archives, const QStringList& paths, const QByteArray& stem,
                 QString& why)
{
    // The extension is the outer loop, so a .tga in the last archive still wins over a .jpg in the
    // first.
    for (const char* extension : {".tga", ".jpg"}) {
        const QByteArray name = stem + extension;
        for (std::size_t i = 0; i < archives.size(); ++i) {
            if (!archives[i]->contains(name))
                continue;
            const std::optional<QByteArray> bytes = archives[i]->read(name);
            QImage image;
            if (bytes && name.endsWith(".tga"))
                image.loadFromData(withTgaFooter(*bytes), "tga");
            else if (bytes)
                image.loadFromData(*bytes, "jpg");
            // The first archive that holds the name settles the matter: a member that cannot be
            // read or decoded ends the search, with no try at later archives or at the .jpg.
            if (image.isNull())
                why = QStringLiteral("%1 in %2 does not decode")
                          .arg(QString::fromLatin1(name), paths[qsizetype(i)]);
            return image;
        }
    }
    why = QStringLiteral("no command map picture (%1.tga or .jpg) in its pk3s")
              .arg(QString::fromLatin1(stem));
    return {};
}

} // namespace

QStringList pk3SearchOrder(const QStringList& folders)
{
    QStringList order;
    for (const QString& folder : folders) {
        QStringList names = QDir(folder).entryList({QStringLiteral("*.pk3")}, QDir::Files);
        // Names compare character by character, not by number: pak2.pk3 comes before pak10.pk3
        // here, as '2' is above '1'.
        std::sort(names.begin(), names.end(), std::greater<>());
        for (const QString& name : names)
            order.append(QDir(folder).filePath(name));
    }
    return order;
}

MapPicture findMapPicture(const QString& map, const QStringList& folders)
{
    MapPicture picture;
    picture.map = map;
    const QStringList paths = pk3SearchOrder(folders);
    Archives archives;
    QStringList notZip;
    for (const QString& path : paths) {
        // An archive that did not open is kept too, so that archives[i] belongs to paths[i]; it
        // holds no member, so the searches pass over it.
        archives.push_back(std::make_unique<Pk3Archive>(path));
        if (!archives.back()->isOpen())
            notZip.append(QDir::toNativeSeparators(path));
    }
    const QByteArray bspName = "maps/" + map.toLatin1() + ".bsp";
    const auto holder = std::find_if(archives.begin(), archives.end(),
                                     [&bspName](const auto& a) { return a->contains(bspName); });
    if (holder == archives.end()) {
        picture.missing = QStringLiteral("map %1: no pk3 holds %2 (searched: %3)")
                              .arg(map, QString::fromLatin1(bspName),
                                   folders.isEmpty() ? QStringLiteral("no game folder")
                                                     : folders.join(QStringLiteral(", ")));
        if (!notZip.isEmpty())
            picture.missing += QStringLiteral("; no zip: ") + notZip.join(QStringLiteral(", "));
        return picture;
    }
    picture.pk3 = paths[qsizetype(holder - archives.begin())];
    const std::optional<QByteArray> bsp = (*holder)->read(bspName);
    const std::optional<QByteArray> lump = bsp ? bspEntityLump(*bsp) : std::nullopt;
    const QList<MapEntity> worldspawns =
        lump ? entitiesOfClass(parseMapEntities(*lump), "worldspawn") : QList<MapEntity>();
    if (worldspawns.isEmpty()) {
        picture.missing = QStringLiteral("map %1: %2 in %3 is cut short or of another version")
                              .arg(map, QString::fromLatin1(bspName), picture.pk3);
        return picture;
    }
    picture.frame = mapFrameOf(worldspawns.front());
    if (!picture.frame) {
        picture.missing = QStringLiteral("map %1: its worldspawn in %2 gives no mapcoordsmins "
                                         "and mapcoordsmaxs")
                              .arg(map, picture.pk3);
        return picture;
    }
    const QByteArray stem = "levelshots/" + map.toLatin1();
    const qsizetype floors = picture.frame->ceilings.size();
    QList<QImage> images;
    // A map without ceilings still takes one pass, for <map>_cc; one with two takes <map>_0_cc and
    // <map>_1_cc.
    for (qsizetype floor = 0; floor < std::max<qsizetype>(floors, 1); ++floor) {
        const QByteArray name =
            floors == 0 ? stem + "_cc" : stem + "_" + QByteArray::number(floor) + "_cc";
        QString why;
        const QImage image = pictureOf(archives, paths, name, why);
        if (image.isNull()) {
            picture.missing = QStringLiteral("map %1: %2").arg(map, why);
            return picture;
        }
        images.append(image);
    }
    // Set only once every floor has its picture, so found() stays false when a single one is
    // missing, though the frame is already there.
    picture.floors = images;
    return picture;
}

} // namespace krellix::maps
