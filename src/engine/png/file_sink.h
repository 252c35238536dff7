#pragma once
// A ByteSink that writes to a file through a large buffer, so the PNG writer's
// many small writes (chunk headers, CRCs) become few system calls.
//
// Every failure - cannot create, disk full, quota, I/O error - throws
// engine::Error with the file's name and the system's reason, e.g.
//   Cannot write "/out/a.png": No space left on device.
// Data is only certain to be on disk after close() returned; a sink destroyed
// without close() drops what it still buffers (the caller is abandoning a
// failed file anyway) and closes its descriptor.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/error.h"
#include "engine/png/byte_sink.h"

namespace engine {

class FileSink final : public ByteSink {
 public:
  static constexpr size_t kDefaultBuffer = size_t{1} << 20;

  // Creates `path`, or truncates it if it exists (mode 0666 less the umask).
  explicit FileSink(const std::string& path, size_t bufferSize = kDefaultBuffer);
  // Writes to an open descriptor, e.g. from mkstemp(); the sink owns and
  // closes it. `name` is used in messages.
  FileSink(int fd, std::string name, size_t bufferSize = kDefaultBuffer);
  ~FileSink() override;
  FileSink(const FileSink&) = delete;
  FileSink& operator=(const FileSink&) = delete;

  void write(const uint8_t* data, size_t size) override;
  // Writes out the buffer and closes the file; with `sync`, also waits until
  // the data is on the storage device (fsync) so a later rename cannot leave
  // an empty file after a power cut.
  void close(bool sync = false);

  uint64_t bytesWritten() const { return written_; }

 private:
  void flushBuffer();
  void writeAll(const uint8_t* data, size_t size);
  [[noreturn]] void fail(int error) const;

  int fd_ = -1;
  std::string name_;
  std::vector<uint8_t> buffer_;
  size_t used_ = 0;
  uint64_t written_ = 0;
};

}  // namespace engine
