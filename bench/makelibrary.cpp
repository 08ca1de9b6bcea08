// Lays out a benchmark library for timing the program from outside: a program folder and the
// game it names, under a given folder.

#include "bench/librarylayout.h"

#include <cstdio>
#include <exception>

int main(int argc, char** argv)
{
    using namespace krellix::bench;
    const LibraryShape* shape = argc == 3 ? shapeNamed(argv[1]) : nullptr;
    if (!shape) {
        std::fprintf(stderr, "usage: %s 20000|200000|flat20000 FOLDER\n", argv[0]);
        return 2;
    }
    try {
        const LaidOutLibrary library =
            layOutLibrary(*shape, argv[2], KRELLIX_SOURCE_DIR "/resources/lang/english.lng");
        std::printf("%s\n", library.demoDir.c_str());
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
