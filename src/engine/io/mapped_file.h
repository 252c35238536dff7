#pragma once
// A document's bytes, read-only and memory-mapped, so a reader touches only
// the pages it decodes and can hand back pages it has finished with. Only
// regular files (or links to them) are opened: devices, pipes and sockets are
// refused at once.
//
// The file may change while it is read (another program rewrites or
// truncates it, a network share fails). Pages lost that way read as zeros
// instead of ending the process (see MappingGuard), and checkUnchanged()
// tells the reader whether it may trust what it read.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/io/protected_inputs.h"

namespace engine {

class MappingGuard;

class MappedFile {
 public:
  // Throws Error with a message naming why the file cannot be read.
  explicit MappedFile(const std::string& path);
  // Takes bytes already in memory (fuzzing, tests); device and inode are 0.
  explicit MappedFile(std::vector<uint8_t> bytes);
  ~MappedFile();
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;

  const uint8_t* data() const { return data_; }
  uint64_t size() const { return size_; }

  // Identity of the file on disk, to recognise the same file under another
  // name. Zero for data that was not read from a file.
  uint64_t device() const { return device_; }
  uint64_t inode() const { return inode_; }

  // Tells the system that [offset, offset + length) will not be read again,
  // so its pages can leave memory. Reading it again stays valid.
  void release(uint64_t offset, uint64_t length) const;

  // Copies [offset, offset + length) into `out` with a plain read rather than
  // through the mapping. Reading a few small pieces spread over a large file
  // this way costs a fraction of touching them in the mapping, which maps and
  // later unmaps every page. A piece the file no longer holds reads as zeros;
  // checkUnchanged() reports that.
  void copy(uint64_t offset, size_t length, uint8_t* out) const;

  // Throws Error("The document changed while it was being read ...") when
  // part of the file could not be read, or the file was truncated, written
  // to or deleted since it was opened. Everything read before the call is
  // trustworthy when it returns.
  void checkUnchanged() const;

 private:
  std::string path_;
  const uint8_t* data_ = nullptr;
  uint64_t size_ = 0;
  std::vector<uint8_t> buffer_;
  int fd_ = -1;  // kept open to see later changes of the file
  int64_t modifiedSeconds_ = 0, modifiedNanoseconds_ = 0;
  uint64_t device_ = 0;
  uint64_t inode_ = 0;
  std::unique_ptr<MappingGuard> guard_;
  ProtectedInput protected_;
};

}  // namespace engine
