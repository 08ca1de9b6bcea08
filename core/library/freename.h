#pragma once

#include <QString>

namespace krellix::library {

// `name` when nothing of that name is in `folder` (a link pointing nowhere counts, and so does a
// name the system cannot tell about), else the first of "stem (2).ext", "stem (3).ext" ... that
// is free: a file Krellix writes or takes in never replaces one.
QString freeNameIn(const QString& folder, const QString& name);

// Whether `name` is taken in `folder`, as freeNameIn() tells.
bool isNameTaken(const QString& folder, const QString& name);

} // namespace krellix::library
