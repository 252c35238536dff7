#pragma once
// A document's bytes, read-only. Regular files are memory-mapped, so a reader
// touches only the pages it decodes and can hand back pages it has finished
// with; anything else (a pipe, a device) is read into memory.
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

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
  // name. Zero for data that was not read from a regular file.
  uint64_t device() const { return device_; }
  uint64_t inode() const { return inode_; }

  // Tells the system that [offset, offset + length) will not be read again,
  // so its pages can leave memory. Reading it again stays valid.
  void release(uint64_t offset, uint64_t length) const;

 private:
  const uint8_t* data_ = nullptr;
  uint64_t size_ = 0;
  bool mapped_ = false;
  std::vector<uint8_t> buffer_;
  uint64_t device_ = 0;
  uint64_t inode_ = 0;
};

}  // namespace engine
