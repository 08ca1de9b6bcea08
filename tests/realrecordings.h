#pragma once

#include <QString>

#include <string>

namespace krellix {

// The real recordings that the tests read, and the independent analyser some of them run.
// The recordings that may be given away are the tests' own, in tests/data; the others (the
// ETpro one) are looked for in the shared data folder: KRELLIX_SHARED_DATA, else
// ../shared/data beside the sources.

// The path of the real recording `name`: in tests/data when it is there, else in the shared
// data folder, where it may be missing.
QString realRecording(const QString& name);

// Why a test of the real recording `name`, which is not here, does not run, and how to run it.
std::string missingRecordingReason(const QString& name);

// The recording's file name as a part of a test's name, which takes letters, digits and
// underscores only: "oa_bots.dm_71" gives "oa_bots_dm_71".
std::string testNamePart(const QString& name);

// The independent analyser's executable: KRELLIX_COMPARE_ANALYSER, else
// ../shared/tools/analyser/UDT_json beside the sources; it may be missing.
QString analyserProgram();

// Why a test that runs the analyser does not run without it, and how to run it.
std::string missingAnalyserReason();

} // namespace krellix
