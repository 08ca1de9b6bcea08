#pragma once

#include <QByteArray>
#include <QList>

#include <sys/types.h>

namespace krellix {

// A program started on its own: the process id, or 0 with the errno of why it did not start.
struct DetachedStart
{
    pid_t pid = 0;
    int error = 0;
};

// Starts `program` (a path, never looked up on PATH) with the arguments, byte for byte and
// without a shell, in `directory` (the current one when empty). The program is nobody's
// child to wait for: it never becomes a zombie of ours, and it does not end with us.
DetachedStart StartDetached(const QByteArray& program, const QList<QByteArray>& arguments,
                            const QByteArray& directory);

// The path of the program `name` in the folders of PATH; empty when there is none.
QByteArray FindProgramOnPath(const QByteArray& name);

} // namespace krellix
