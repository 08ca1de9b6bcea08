/*
 * Keeps one libzip handle for the object's life, null when the file did not open, and reads
 * members by name whole into memory.
 */
#include "core/maps/pk3archive.h"

#include <QFile>

#include <zip.h>

namespace krellix::maps {

namespace {

// No member the game reads is this large; a bigger one is no picture or map of ours.
constexpr zip_uint64_t LargestMember = 256 * 1024 * 1024;

} // namespace

Pk3Archive::Pk3Archive(const QString& path)
{
    int error = 0;
    archive_ = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
}

Pk3Archive::~Pk3Archive()
{
    // The archive is only read, so it is discarded: nothing is to be written back.
    if (archive_)
        zip_discard(archive_);
}

bool Pk3Archive::contains(const QByteArray& name) const
{
    return archive_ && zip_name_locate(archive_, name.constData(), ZIP_FL_NOCASE) >= 0;
}

std::optional<QByteArray> Pk3Archive::read(const QByteArray& name) const
{
    if (!archive_)
        return std::nullopt;
    const zip_int64_t index = zip_name_locate(archive_, name.constData(), ZIP_FL_NOCASE);
    zip_stat_t stat;
    // The size is checked before the buffer is made, as it comes from the archive and decides how
    // much memory is taken.
    if (index < 0 || zip_stat_index(archive_, zip_uint64_t(index), 0, &stat) != 0 ||
        !(stat.valid & ZIP_STAT_SIZE) || stat.size > LargestMember)
        return std::nullopt;
    zip_file_t* file = zip_fopen_index(archive_, zip_uint64_t(index), 0);
    if (!file)
        return std::nullopt;
    QByteArray bytes(qsizetype(stat.size), Qt::Uninitialized);
    const zip_int64_t read = zip_fread(file, bytes.data(), stat.size);
    zip_fclose(file);
    // The buffer starts uninitialized, so a short read would leave stray bytes at its end.
    if (read < 0 || zip_uint64_t(read) != stat.size)
        return std::nullopt;
    return bytes;
}

} // namespace krellix::maps
