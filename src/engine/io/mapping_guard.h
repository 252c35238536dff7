#pragma once
// Keeps a memory-mapped file readable when the file shrinks under it.
//
// Pages of a mapping that lie past the file's end raise SIGBUS when touched:
// another program truncating or rewriting the document, or a network share
// failing, would end the whole process in the middle of a conversion and
// leave its temporary file behind. While a MappingGuard lives, a fault inside
// its range is caught: zero-filled memory takes the place of the lost pages,
// the instruction is repeated and reads zeros, and the guard records that the
// file let it down. The owner asks faulted() before it trusts what it read.
// Faults elsewhere reach whatever handled SIGBUS before (by default, the
// process ends as it always would).
#include <atomic>
#include <cstdint>

namespace engine {

class MappingGuard {
 public:
  MappingGuard(const void* start, uint64_t length);
  ~MappingGuard();
  MappingGuard(const MappingGuard&) = delete;
  MappingGuard& operator=(const MappingGuard&) = delete;

  // True once a page of the range could not be read from the file.
  bool faulted() const;

  struct Range {
    uintptr_t start = 0;
    uintptr_t end = 0;
    std::atomic<bool>* faulted = nullptr;
  };

 private:
  std::atomic<bool> faulted_{false};
  void* slot_ = nullptr;
};

}  // namespace engine
