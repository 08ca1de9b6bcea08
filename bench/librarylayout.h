#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace krellix::bench {

// The shape of a benchmark library. With top-level folders, each of them holds ten folders
// that hold ten folders each, and those hold the demos; without, the demo folder holds them
// all. Every fourth demo has a note, and every other note holds text.
struct LibraryShape
{
    const char* name; // the suffix of the benchmarks' names
    int topFolders;
    int demosPerFolder;
    // Targets that hold for this size only; 0 where none does.
    double peakMegabytesBelow;
    double selectMillisecondsBelow;
};

// 20,000 demos, 5,000 notes, 1,110 folders; 200,000 demos, 50,000 notes, 11,100 folders;
// 20,000 demos and 5,000 notes in the demo folder itself.
std::span<const LibraryShape> libraryShapes();
const LibraryShape* shapeNamed(std::string_view name);

// A program folder (language.lng, path.dat) and the game it names, under `root`.
struct LaidOutLibrary
{
    std::string programDir;
    std::string demoDir;
    std::string lastDemo; // relative to the demo folder: the last demo the tree lists
};
// The bytes of the recording that the demos of the `folder`-th folder (counted from 0) share.
using RecordingOfFolder = std::function<std::string(int folder)>;

// Without `recording`, every demo file is empty; with it, the demos of a folder are hard links
// to one recording, so that 200,000 demos take the disk of 11,100 recordings.
LaidOutLibrary layOutLibrary(const LibraryShape& shape, const std::string& root,
                             const std::string& languageFile, RecordingOfFolder recording = {});

} // namespace krellix::bench
