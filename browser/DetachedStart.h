#pragma once

#include <string>

namespace tarnpane {

// Starts the program at the path with the one argument and does not wait for it: the
// program runs in a session of its own (closing the caller's process group leaves it
// running), with the default signal handling, /dev/null as its standard input and
// output, the caller's standard error, and none of the caller's other descriptors; it
// is no child of the caller, so nothing is left to reap. Returns 0 when the program
// was started, else the errno of the failure (ENOENT for a missing file, EINVAL for a
// path or argument that holds a NUL byte).
int StartDetached(const std::string &program, const std::string &argument);

} // namespace tarnpane
