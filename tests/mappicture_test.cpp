// The command map found as the game finds it, in pk3 files made here: the search order of the
// folders and their pk3s, the frame and floors the worldspawn gives, and each fallback's word.

#include "core/maps/bspentities.h"
#include "core/maps/mapframe.h"
#include "core/maps/mappicture.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMap>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <zip.h>

#include <cstring>

namespace krellix {
namespace {

using maps::MapPicture;

// A zip of `members`, as the game's pk3 files are.
bool writePk3(const QString& path, const QMap<QByteArray, QByteArray>& members)
{
    int error = 0;
    zip_t* archive =
        zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive)
        return false;
    for (auto member = members.begin(); member != members.end(); ++member) {
        void* bytes = std::malloc(std::size_t(member->size()));
        std::memcpy(bytes, member->constData(), std::size_t(member->size()));
        zip_source_t* source = zip_source_buffer(archive, bytes, zip_uint64_t(member->size()), 1);
        if (!source || zip_file_add(archive, member.key().constData(), source, 0) < 0) {
            zip_source_free(source);
            zip_discard(archive);
            return false;
        }
    }
    return zip_close(archive) == 0;
}

// A BSP of `version` whose entity lump is `entities`, the other sixteen lumps empty.
QByteArray bspWith(const QByteArray& entities, qint32 version = 47)
{
    QByteArray bsp("IBSP");
    const auto number = [&bsp](qint32 value) {
        for (int byte = 0; byte < 4; ++byte)
            bsp.append(char(quint32(value) >> (8 * byte) & 0xff));
    };
    number(version);
    number(8 + 17 * 8);
    number(qint32(entities.size() + 1));
    for (int lump = 1; lump < 17; ++lump) {
        number(0);
        number(0);
    }
    return bsp + entities + '\0';
}

// A picture of one colour, as a command map is made: an uncompressed TGA (Qt reads them but
// writes none), or whatever else Qt writes.
QByteArray pictureBytes(const QColor& colour, const char* format)
{
    if (qstrcmp(format, "TGA") == 0) {
        // id length, no colour map, true colour, no map spec, origin, 32 × 16, 24 bits, bottom up
        QByteArray bytes("\0\0\x02\0\0\0\0\0\0\0\0\0\x20\0\x10\0\x18\0", 18);
        for (int pixel = 0; pixel < 32 * 16; ++pixel)
            bytes.append(char(colour.blue()))
                .append(char(colour.green()))
                .append(char(colour.red()));
        return bytes;
    }
    QImage image(32, 16, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

const QByteArray Worldspawn = R"({
"classname" "worldspawn"
"mapcoordsmins" "-1024 1024"
"mapcoordsmaxs" "1024 -1024"
"cclayers" "2"
"cclayerceil0" "0"
"cclayerceil1" "512"
}
{
"classname" "info_player_deathmatch"
"origin" "0 0 0"
}
)";

// The frame maps the map's places to the picture's from its top-left as the game does, and
// heights to floors by their ceilings.
TEST(MapFrame, PlacesAndFloorsAsTheGameTakesThem)
{
    const QList<maps::MapEntity> entities = maps::parseMapEntities(Worldspawn);
    ASSERT_EQ(entities.size(), 2);
    const std::optional<maps::MapFrame> frame = maps::mapFrameOf(entities[0]);
    ASSERT_TRUE(frame);
    const struct
    {
        double x, y;
        QPointF picture;
    } places[] = {
        {-1024, 1024, {0, 0}},     {1024, -1024, {1, 1}}, {-1024, -1024, {0, 1}},
        {1024, 1024, {1, 0}},      {0, 0, {0.5, 0.5}},    {2048, 0, {1.5, 0.5}},
        {-2048, 3072, {-0.5, -1}},
    };
    for (const auto& place : places)
        EXPECT_EQ(frame->toPicture(place.x, place.y), place.picture) << place.x << " " << place.y;
    const struct
    {
        int z;
        int floor;
    } heights[] = {{-4000, 0}, {-1, 0}, {0, 0}, {1, 1}, {511, 1}, {512, 1}, {513, 0}};
    for (const auto& height : heights)
        EXPECT_EQ(frame->floorOf(height.z), height.floor) << height.z;

    EXPECT_FALSE(maps::mapFrameOf({{"classname", "worldspawn"}, {"mapcoordsmins", "0 0"}}));
    EXPECT_FALSE(
        maps::mapFrameOf({{"mapcoordsmins", "5 0"}, {"mapcoordsmaxs", "5 100"}})); // no width
    EXPECT_EQ(maps::mapFrameOf({{"mapcoordsmins", "0 0"}, {"mapcoordsmaxs", "8 8"}})->ceilings,
              QList<int>());
}

class MapPictures : public testing::Test
{
protected:
    QString folder(const QString& name)
    {
        QDir(dir.path()).mkpath(name);
        return dir.filePath(name);
    }

    QTemporaryDir dir;
};

// The map's BSP in the first pk3 of the search, each floor's picture in the first that holds
// it: a later name before an earlier, the first folder before the next.
TEST_F(MapPictures, AreFoundAsTheGameSearchesItsPk3s)
{
    const QString home = folder("home/etmain");
    const QString game = folder("game/etmain");
    ASSERT_TRUE(writePk3(game + "/z_newer.pk3",
                         {{"maps/radar.bsp", bspWith(Worldspawn)},
                          {"levelshots/radar_0_cc.tga", pictureBytes(Qt::red, "TGA")},
                          {"levelshots/radar_1_cc.jpg", pictureBytes(Qt::blue, "JPG")}}));
    ASSERT_TRUE(writePk3(game + "/a_older.pk3",
                         {{"maps/radar.bsp", bspWith("{\n\"classname\" \"worldspawn\"\n}\n")},
                          {"levelshots/radar_0_cc.tga", pictureBytes(Qt::green, "TGA")}}));
    ASSERT_TRUE(writePk3(home + "/pictures.pk3",
                         {{"LevelShots/Radar_1_CC.tga", pictureBytes(Qt::yellow, "TGA")}}));

    EXPECT_EQ(maps::pk3SearchOrder({home, game}),
              (QStringList{home + "/pictures.pk3", game + "/z_newer.pk3", game + "/a_older.pk3"}));
    const MapPicture picture = maps::findMapPicture("radar", {home, game});
    ASSERT_TRUE(picture.found()) << picture.missing.toStdString();
    EXPECT_EQ(picture.pk3, game + "/z_newer.pk3");
    EXPECT_EQ(picture.frame->ceilings, (QList<int>{0, 512}));
    ASSERT_EQ(picture.floors.size(), 2);
    EXPECT_EQ(picture.floors[0].pixelColor(4, 4), QColor(Qt::red));
    EXPECT_EQ(picture.floors[1].pixelColor(4, 4), QColor(Qt::yellow)); // the TGA before the JPG
    EXPECT_TRUE(picture.missing.isEmpty());
}

// Each thing missing or broken on the way: no command map, and a word that names what.
TEST_F(MapPictures, SayWhyThereIsNone)
{
    const QByteArray oneFloor =
        "{\n\"classname\" \"worldspawn\"\n\"mapcoordsmins\" \"0 0\"\n\"mapcoordsmaxs\" \"8 8\"\n}";
    const QByteArray whole = bspWith(oneFloor);
    const struct
    {
        const char* name;
        QMap<QByteArray, QByteArray> members; // none: a file that is no zip
        const char* said;
    } cases[] = {
        {"nothing", {{"maps/other.bsp", whole}}, "map radar: no pk3 holds maps/radar.bsp"},
        {"no zip", {}, "no zip: "},
        {"cut short", {{"maps/radar.bsp", whole.left(100)}}, "is cut short or of another version"},
        {"another version", {{"maps/radar.bsp", bspWith(oneFloor, 38)}}, "of another version"},
        {"no frame",
         {{"maps/radar.bsp", bspWith("{\n\"classname\" \"worldspawn\"\n}")}},
         "gives no mapcoordsmins and mapcoordsmaxs"},
        {"no picture", {{"maps/radar.bsp", whole}}, "no command map picture (levelshots/radar_cc"},
        {"broken picture",
         {{"maps/radar.bsp", whole}, {"levelshots/radar_cc.tga", "not a picture"}},
         "levelshots/radar_cc.tga in "},
    };
    for (const auto& each : cases) {
        const QString etmain = folder(QString::fromLatin1(each.name));
        const QString pk3 = etmain + "/pak0.pk3";
        if (each.members.isEmpty()) {
            QFile file(pk3);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("PK\x03\x04 but no more");
        } else {
            ASSERT_TRUE(writePk3(pk3, each.members));
        }
        const MapPicture picture = maps::findMapPicture("radar", {etmain});
        EXPECT_FALSE(picture.found()) << each.name;
        EXPECT_TRUE(picture.floors.isEmpty()) << each.name;
        EXPECT_TRUE(picture.missing.contains(QString::fromLatin1(each.said)))
            << each.name << ": " << picture.missing.toStdString();
    }
    EXPECT_TRUE(maps::findMapPicture("radar", {}).missing.contains("no game folder"));
}

} // namespace
} // namespace krellix
