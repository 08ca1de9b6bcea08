// Fills the library index of a benchmark library as if every demo had been indexed: each demo
// known by its path and its file's stamp, with twelve players and 200 kills, so that a start
// of the program finds the index full and current.

#include "bench/indexeddemos.h"
#include "core/library/demolibrary.h"
#include "core/library/filestamp.h"
#include "core/library/pathdigest.h"
#include "core/platform/systemtext.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s DEMO_FOLDER INDEX_FOLDER\n", argv[0]);
        return 2;
    }
    using namespace krellix;
    const library::DemoLibrary library =
        library::DemoLibrary::scan(platform::decodeSystemText(argv[1]));
    store::LibraryIndex index(platform::decodeSystemText(argv[2]));
    int demos = 0;
    for (qint32 entry = 0; entry < library.size(); ++entry) {
        if (library.at(entry).kind != library::LibraryEntry::Kind::Demo)
            continue;
        const QByteArray path = platform::encodeSystemText(library.filePath(entry));
        store::IndexedDemo demo = bench::indexedDemoNumber(demos++);
        demo.digest = library::pathDigest(path);
        demo.stamp = library::fileStampOf(path).value_or(library::FileStamp{});
        if (!index.write(demo)) {
            std::fprintf(stderr, "writing %s failed\n", path.constData());
            return 1;
        }
    }
    std::printf("%d demos indexed\n", demos);
    return 0;
}
