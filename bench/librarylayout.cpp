/*
 * Lays out on disk a program folder and a game folder whose demo tree has one of a few fixed
 * shapes. layOutLibrary writes the program's files and then runs a Builder, which goes down to the
 * third level of folders and fills each one there, or fills the demo folder directly when the
 * shape has no top folders. A counter that runs across the whole tree numbers the filled folders
 * and so picks each one's recording. A file that cannot be written or linked ends the work with an
 * exception, leaving what was made so far in place.
 */
#include "bench/librarylayout.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace krellix::bench {

namespace {

// With 10 top folders this makes 10 + 100 + 1,000 = 1,110 folders; the 1,000 at the third level
// hold 20 demos each, 20,000 in all.
constexpr int FoldersBelow = 10;
constexpr int DemoLevel = 3;

constexpr LibraryShape Shapes[] = {
    {"20000", 10, 20, 35, 0},
    {"200000", 100, 20, 80, 2},
    {"flat20000", 0, 20000, 0, 0},
};

void writeFile(const std::string& path, std::string_view content, mode_t mode = 0644)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
    if (fd < 0 || ::write(fd, content.data(), content.size()) != ssize_t(content.size()))
        throw std::runtime_error("cannot write " + path);
    ::close(fd);
}

// Numbers are padded, so that the name order is the order they were made in.
std::string numbered(const char* stem, int number, int width)
{
    char name[32];
    std::snprintf(name, sizeof name, "%s%0*d", stem, width, number);
    return name;
}

// Meant for one build: the folder count is not reset. The shape is held by reference and must
// outlive the builder.
class Builder
{
public:
    Builder(const LibraryShape& shape, std::string demoDir, std::string recordingsDir,
            RecordingOfFolder recording)
        : shape_(shape), demoDir_(std::move(demoDir)), recordingsDir_(std::move(recordingsDir)),
          recording_(std::move(recording))
    {
    }

    std::string build()
    {
        std::filesystem::create_directories(demoDir_);
        if (recording_)
            std::filesystem::create_directories(recordingsDir_);
        if (shape_.topFolders == 0)
            fillWithDemos("");
        else
            folders("", shape_.topFolders, 1);
        return lastDemo_;
    }

private:
    // The parent is empty or ends in a slash, so names can be appended directly. Levels run from 1
    // to DemoLevel, and each needs its own stem.
    void folders(const std::string& parent, int count, int level)
    {
        static const char* const stems[] = {"clan", "week", "day"};
        for (int i = 0; i < count; ++i) {
            // A folder that exists already is no error. One that cannot be made shows when the
            // first file below it fails.
            const std::string folder = parent + numbered(stems[level - 1], i, 2) + "/";
            ::mkdir((demoDir_ + "/" + folder).c_str(), 0755);
            if (level == DemoLevel)
                fillWithDemos(folder);
            else
                folders(folder, FoldersBelow, level + 1);
        }
    }

    void fillWithDemos(const std::string& folder)
    {
        std::string recording;
        if (recording_) {
            recording = recordingsDir_ + "/" + numbered("folder", folders_, 5) + ".dm_84";
            writeFile(recording, recording_(folders_));
        }
        ++folders_;
        // Two digits suffice for match00 to match79. With 20,000 demos they would put match100
        // before match11, and the last demo made would not be the last by name.
        const int width = shape_.demosPerFolder > 100 ? 5 : 2;
        for (int d = 0; d < shape_.demosPerFolder; ++d) {
            const std::string demo = folder + numbered("match", d, width) + ".dm_84";
            const std::string demoPath = demoDir_ + "/" + demo;
            if (recording.empty())
                writeFile(demoPath, {});
            else if (::link(recording.c_str(), demoPath.c_str()) != 0)
                throw std::runtime_error("cannot link " + demoPath);
            // Demos 3, 7, 11 and so on get a note: 3 an empty one, 7 one with text. A folder of 20
            // demos has five notes, two of them with text.
            if (d % 4 == 3)
                writeFile(demoDir_ + "/" + demo + ".txt", (d / 4) % 2 ? "note" : "");
            lastDemo_ = demo;
        }
    }

    const LibraryShape& shape_;
    const std::string demoDir_;
    const std::string recordingsDir_;
    const RecordingOfFolder recording_;
    int folders_ = 0; // folders filled with demos so far
    std::string lastDemo_;
};

} // namespace

std::span<const LibraryShape> libraryShapes()
{
    return Shapes;
}

const LibraryShape* shapeNamed(std::string_view name)
{
    for (const LibraryShape& shape : Shapes) {
        if (name == shape.name)
            return &shape;
    }
    return nullptr;
}

LaidOutLibrary layOutLibrary(const LibraryShape& shape, const std::string& root,
                             const std::string& languageFile, RecordingOfFolder recording)
{
    LaidOutLibrary library;
    library.programDir = root + "/program";
    const std::string game = root + "/game";
    library.demoDir = game + "/etpro/demos";
    std::filesystem::create_directories(library.programDir);
    std::filesystem::copy_file(languageFile, library.programDir + "/language.lng",
                               std::filesystem::copy_options::overwrite_existing);
    writeFile(library.programDir + "/path.dat", game);
    std::filesystem::create_directories(game);
    writeFile(game + "/ET.exe", "#!/bin/sh\n", 0755);
    library.lastDemo =
        Builder(shape, library.demoDir, root + "/recordings", std::move(recording)).build();
    // The new files are written out before anything is measured, so that the system's writing
    // of them does not fall into a measurement.
    if (const int fd = ::open(library.demoDir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        fd >= 0) {
        ::syncfs(fd);
        ::close(fd);
    }
    return library;
}

} // namespace krellix::bench
