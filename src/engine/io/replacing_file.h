#pragma once
// Writing a result so that it appears whole or not at all: the bytes go to a
// new temporary file in the destination's folder (the same file system, so
// the final rename is atomic), which replaces the destination only once it
// is complete and on the storage device. A failed or interrupted write
// leaves no partial file behind, and a power cut leaves either the old file
// or the new one.
#include <cstdint>
#include <string>

namespace engine {

struct UnfinishedFileEntry;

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

  // A descriptor of the temporary file for the caller to write through and
  // close (e.g. a FileSink that takes ownership) before commit(). The
  // ReplacingFile keeps a descriptor of its own for commit().
  int releaseDescriptor();
  const std::string& temporaryPath() const { return temporary_; }

  // Flushes the temporary file to the storage device, gives it the
  // permission bits of the file it replaces (if any), renames it over the
  // destination and flushes the folder, so the rename itself survives a
  // power cut.
  void commit();

 private:
  std::string destination_;
  std::string temporary_;
  UnfinishedFileEntry* unfinished_ = nullptr;  // the temporary file's entry for the termination handler
  uint64_t protectedDevice_, protectedInode_;
  int fd_ = -1;
  bool committed_ = false;
};

}  // namespace engine
