#pragma once
// Writing a result so that it appears whole or not at all: the bytes go to a
// new temporary file in the destination's folder (the same file system, so
// the final rename is atomic), which replaces the destination only once it
// is complete. A failed or interrupted write leaves no partial file behind.
#include <cstdint>
#include <string>

namespace engine {

class ReplacingFile {
 public:
  // Creates the temporary file next to `destination` (named as in
  // temporary_names.h, whatever the destination's own name). Refuses, with
  // an Error, a destination that is the file identified by (device, inode)
  // - the source document, under any name - or any other input the process
  // protects (protected_inputs.h), or a folder, or one whose folder is
  // missing or not writable. The first write into a folder also removes the
  // temporary files that dead writers left there.
  ReplacingFile(const std::string& destination, uint64_t protectedDevice, uint64_t protectedInode);
  // Removes the temporary file unless commit() succeeded.
  ~ReplacingFile();
  ReplacingFile(const ReplacingFile&) = delete;
  ReplacingFile& operator=(const ReplacingFile&) = delete;

  // The open temporary file; the caller closes it (e.g. through a FileSink
  // that takes ownership) before commit().
  int releaseDescriptor();
  const std::string& temporaryPath() const { return temporary_; }

  // Renames the temporary file over the destination (replacing a file that
  // is there).
  void commit();

 private:
  std::string destination_;
  std::string temporary_;
  uint64_t protectedDevice_, protectedInode_;
  int fd_ = -1;
  bool committed_ = false;
};

}  // namespace engine
