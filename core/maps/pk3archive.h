#pragma once

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>

struct zip;

namespace krellix::maps {

// One of the game's pk3 files, a zip archive, opened for reading its members.
class Pk3Archive
{
public:
    // Opens `path`; a file that is missing or no zip leaves the archive closed.
    explicit Pk3Archive(const QString& path);
    ~Pk3Archive();
    Pk3Archive(const Pk3Archive&) = delete;
    Pk3Archive& operator=(const Pk3Archive&) = delete;

    bool isOpen() const { return archive_ != nullptr; }
    // Whether a member of that name is in the archive; the game's names ignore case.
    bool contains(const QByteArray& name) const;
    // The member's bytes; nothing when it is missing or cannot be read whole.
    std::optional<QByteArray> read(const QByteArray& name) const;

private:
    zip* archive_ = nullptr;
};

} // namespace krellix::maps
