#pragma once
// The names of the temporary files results are written to before they are
// renamed into place:
//
//   .tessavane-<host>-<pid>-<n>.part
//
// short and of a bounded length whatever the result is called, so any result
// name the file system allows can be written; hidden (a leading dot); and
// telling which process wrote it (<host>: 8 hex digits of a hash of the
// machine's name, so a folder shared between machines is judged only by the
// machine whose processes it can see; <pid>: the writer's process id), so a
// later run can recognise the leftovers of a writer that no longer exists.
#include <cstdint>
#include <optional>
#include <string>

namespace engine {

struct TemporaryWriter {
  std::string host;  // 8 lower-case hex digits
  int64_t pid = 0;
};

// The next temporary file name of this process (no folder). Thread-safe.
std::string nextTemporaryName();

// The writer of a temporary file, for names of the form above only.
std::optional<TemporaryWriter> temporaryWriterOf(const std::string& fileName);

// This machine's <host> part.
const std::string& thisHostTag();

}  // namespace engine
