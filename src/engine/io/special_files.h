#pragma once
// Only documents stored as regular files are read. A device, a named pipe or
// a socket has no end to trust (/dev/zero never ends, a pipe may never
// deliver a byte) and opening one can even block or have side effects, so it
// is refused by its type before it is opened.
#include <sys/types.h>

#include <string>

namespace engine {

// Throws Error naming what `path` is when it leads (through any symbolic
// links) to a device, a named pipe or a socket. Returns for regular files,
// folders and names that lead nowhere: those are left to the messages of
// whatever opens them.
void refuseSpecialFile(const std::string& path);

// The same judgement on a type already known (st_mode of stat / fstat).
void refuseSpecialFile(const std::string& path, mode_t mode);

}  // namespace engine
