/*
 * Finds the recordings and the analyser that tests need, and words the reason to give when one is
 * missing. For both, an environment variable that is set and not empty wins over a folder beside
 * the sources, but a recording in the tests' own folder goes before either.
 */
#include "tests/realrecordings.h"

#include <QDir>
#include <QFileInfo>

#include <cctype>

namespace krellix {

namespace {

QString sharedDataFolder()
{
    const QString named = qEnvironmentVariable("KRELLIX_SHARED_DATA");
    return named.isEmpty() ? QStringLiteral(KRELLIX_SOURCE_DIR "/../shared/data") : named;
}

} // namespace

QString realRecording(const QString& name)
{
    const QString own = QStringLiteral(KRELLIX_SOURCE_DIR "/tests/data/") + name;
    // The shared path is returned without a look at whether it exists, so that check is the
    // caller's.
    return QFileInfo::exists(own) ? own : sharedDataFolder() + '/' + name;
}

std::string missingRecordingReason(const QString& name)
{
    return (name +
            " is not among the tests' own recordings (it may not be given away with the "
            "sources) nor in the shared data folder " +
            QDir::cleanPath(QDir(sharedDataFolder()).absolutePath()) +
            ": to run this test, name the folder that holds it in KRELLIX_SHARED_DATA, or put "
            "it in ../shared/data beside the sources")
        .toStdString();
}

std::string testNamePart(const QString& name)
{
    std::string part = name.toStdString();
    for (char& c : part) {
        // std::isalnum is undefined for negative values other than EOF, which a char of a
        // non-ASCII name can be, hence the cast.
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    }
    return part;
}

QString analyserProgram()
{
    const QString named = qEnvironmentVariable("KRELLIX_COMPARE_ANALYSER");
    return named.isEmpty() ? QStringLiteral(KRELLIX_SOURCE_DIR "/../shared/tools/analyser/UDT_json")
                           : named;
}

std::string missingAnalyserReason()
{
    return ("this test runs the independent analyser, a developer's tool that is not given "
            "away, and there is none at " +
            QDir::cleanPath(QFileInfo(analyserProgram()).absoluteFilePath()) +
            ": to run it, name its executable in KRELLIX_COMPARE_ANALYSER, or put it in "
            "../shared/tools/analyser beside the sources")
        .toStdString();
}

} // namespace krellix
