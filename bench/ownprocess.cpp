/*
 * Reads the process's own memory figures from the kernel's text, and starts the same executable
 * afresh as a child process.
 */
#include "bench/ownprocess.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>

extern char** environ;

namespace krellix::bench {

double residentMegabytes(const std::string& field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        // The number is in kB; stod skips the blanks before it and stops at the unit. A field not
        // found gives 0.
        if (line.rfind(field, 0) == 0)
            return std::stod(line.substr(field.size())) / 1024.0;
    }
    return 0;
}

bool runAgain(std::vector<std::string> arguments)
{
    arguments.insert(arguments.begin(), "/proc/self/exe");
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    // Text still buffered here would otherwise appear after the child's output.
    std::fflush(stdout);
    pid_t pid = 0;
    int status = 0;
    return ::posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) == 0 &&
           ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace krellix::bench
