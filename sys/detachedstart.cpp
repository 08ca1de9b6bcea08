#include "sys/detachedstart.h"

#include "sys/posixfs.h"

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <vector>

namespace krellix {

namespace {

using posix::UniqueFd;

// Reads until `size` bytes came or the writers closed; false when they closed first.
bool readWhole(int fd, void* data, std::size_t size)
{
    std::size_t done = 0;
    while (done < size) {
        const ssize_t count = ::read(fd, static_cast<char*>(data) + done, size - done);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            return false;
        done += std::size_t(count);
    }
    return true;
}

// Runs in the program's process, between fork and exec: async-signal-safe calls only. The
// program starts with the signals as a freshly started one has them.
[[noreturn]] void execProgram(char* const* argv, const char* directory, int errorFd)
{
    sigset_t none;
    ::sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    struct sigaction defaultAction = {};
    defaultAction.sa_handler = SIG_DFL;
    ::sigaction(SIGPIPE, &defaultAction, nullptr);
    if (directory[0] == '\0' || ::chdir(directory) == 0)
        ::execve(argv[0], argv, environ);
    const int error = errno;
    (void)!::write(errorFd, &error, sizeof error);
    ::_exit(127);
}

} // namespace

DetachedStart StartDetached(const QByteArray& program, const QList<QByteArray>& arguments,
                            const QByteArray& directory)
{
    // Everything the children use is made before forking.
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.constData()));
    for (const QByteArray& argument : arguments)
        argv.push_back(const_cast<char*>(argument.constData()));
    argv.push_back(nullptr);

    // The middle process reports the program's id through one pipe; the program reports a
    // failed exec through the other, which closes by itself when the exec succeeds.
    int idPipe[2], errorPipe[2];
    if (::pipe2(idPipe, O_CLOEXEC) != 0)
        return {0, errno};
    UniqueFd idRead(idPipe[0]), idWrite(idPipe[1]);
    if (::pipe2(errorPipe, O_CLOEXEC) != 0)
        return {0, errno};
    UniqueFd errorRead(errorPipe[0]), errorWrite(errorPipe[1]);

    const pid_t middle = ::fork();
    if (middle < 0)
        return {0, errno};
    if (middle == 0) {
        // A session of its own, so that the program outlives the terminal we were started
        // from; the middle process leaves at once and the program is handed to init.
        ::setsid();
        const pid_t started = ::fork();
        if (started == 0)
            execProgram(argv.data(), directory.constData(), errorWrite.get());
        (void)!::write(idWrite.get(), &started, sizeof started);
        ::_exit(0);
    }
    idWrite.close();
    errorWrite.close();
    pid_t started = -1;
    const bool reported = readWhole(idRead.get(), &started, sizeof started);
    int error = 0;
    const bool failed = readWhole(errorRead.get(), &error, sizeof error);
    while (::waitpid(middle, nullptr, 0) < 0 && errno == EINTR) {
    }
    if (!reported || started <= 0)
        return {0, EAGAIN};
    if (failed)
        return {0, error};
    return {started, 0};
}

QByteArray FindProgramOnPath(const QByteArray& name)
{
    const char* path = std::getenv("PATH");
    if (!path)
        return {};
    for (const QByteArray& folder : QByteArray(path).split(':')) {
        // Only absolute folders: the program starts in a directory of its own.
        if (!folder.startsWith('/'))
            continue;
        const QByteArray candidate = posix::joinPath(folder, name);
        struct stat info;
        if (::stat(candidate.constData(), &info) == 0 && S_ISREG(info.st_mode) &&
            ::access(candidate.constData(), X_OK) == 0)
            return candidate;
    }
    return {};
}

} // namespace krellix
