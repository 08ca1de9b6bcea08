// A whole process reading one recording's events: `krellix-demo events` on the shared real
// recording, each run beside one of an independent analyser reading the same file when
// KRELLIX_COMPARE_ANALYSER names its executable (a developer's tool, never part of Krellix).
// What a script pays per demo: start-up, reading and output, in processor time (user and system
// of the child). Targets: Krellix within 0.55 × the analyser's median on the shared recording,
// 0.4 × on the synthetic 13 MB match (krellix_make_match FILE 12).
//
//   krellix_process_bench [recording] [runs]

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

// Milliseconds of processor time the command took, its output thrown away; negative when it
// could not be started or did not end well.
double processMilliseconds(const std::vector<std::string>& command)
{
    std::vector<char*> argv;
    for (const std::string& argument : command)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t child = 0;
    const int failed = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (failed != 0)
        return -1;

    int status = 0;
    rusage usage{};
    if (wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    const auto ms = [](const timeval& time) { return time.tv_sec * 1e3 + time.tv_usec / 1e3; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

std::string defaultRecording()
{
    return KRELLIX_SOURCE_DIR "/tests/data/oa_bots.dm_71";
}

} // namespace

int main(int argc, char** argv)
{
    const std::string recording = argc > 1 ? argv[1] : defaultRecording();
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 20;
    const char* analyser = std::getenv("KRELLIX_COMPARE_ANALYSER");
    const bool compare = analyser && *analyser;

    const std::vector<std::string> krellix = {KRELLIX_DEMO_PROGRAM, "events", recording};
    // The analyser reads the other games of the engine family only when told to.
    const auto endsWith = [&recording](const std::string& end) {
        return recording.size() >= end.size() &&
               recording.compare(recording.size() - end.size(), end.size(), end) == 0;
    };
    std::vector<std::string> other = {compare ? analyser : "", "-q", "-c", "-a=d"};
    if (endsWith(".dm_68") || endsWith(".dm_71"))
        other.push_back("-p=68");
    other.push_back(recording);
    std::vector<double> ours;
    std::vector<double> theirs;
    for (int run = 0; run < runs; ++run) {
        ours.push_back(processMilliseconds(krellix));
        if (compare)
            theirs.push_back(processMilliseconds(other));
        if (ours.back() < 0 || (compare && theirs.back() < 0)) {
            std::printf("run %d failed: %s\n", run,
                        ours.back() < 0 ? "krellix-demo" : "the analyser");
            return 1;
        }
    }

    std::printf("%s, %d runs, processor time (user + system), medians:\n", recording.c_str(), runs);
    const double krellixMs = median(ours);
    std::printf("  %-28s %8.1f ms (%.1f to %.1f)\n", "krellix-demo events", krellixMs,
                *std::min_element(ours.begin(), ours.end()),
                *std::max_element(ours.begin(), ours.end()));
    if (!compare) {
        std::printf("  (set KRELLIX_COMPARE_ANALYSER to compare with an analyser)\n");
        return 0;
    }
    const double analyserMs = median(theirs);
    std::printf("  %-28s %8.1f ms (%.1f to %.1f)\n", "the analyser", analyserMs,
                *std::min_element(theirs.begin(), theirs.end()),
                *std::max_element(theirs.begin(), theirs.end()));
    std::printf("  %-28s %8.2f × (targets: at most 0.55 on the shared recording, 0.4 on the "
                "synthetic 13 MB match)\n",
                "krellix / analyser", krellixMs / analyserMs);
    return 0;
}
