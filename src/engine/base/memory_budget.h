#pragma once
// The memory one conversion may take for its working buffers, counted as
// they are made and given back, shared by every thread of that conversion.
// Asking for more than the limit fails with an Error instead of growing,
// so a hostile document cannot take the machine's memory.
#include <atomic>
#include <cstdint>
#include <string>

namespace engine {

// The budget of a conversion when none is chosen: a quarter of the
// machine's memory, and never more than 1 GiB.
uint64_t defaultMemoryBudget();

class MemoryBudget {
 public:
  // `limit` bytes; 0 means defaultMemoryBudget().
  explicit MemoryBudget(uint64_t limit = 0);
  MemoryBudget(const MemoryBudget&) = delete;
  MemoryBudget& operator=(const MemoryBudget&) = delete;

  uint64_t limit() const { return limit_; }
  uint64_t used() const { return used_.load(std::memory_order_relaxed); }
  uint64_t peak() const { return peak_.load(std::memory_order_relaxed); }

  // Counts `bytes` more as taken, for `what` (named in the error, e.g.
  // "the layer compositor's band buffers"). Throws Error, counting nothing,
  // when the total would pass the limit.
  void take(uint64_t bytes, const std::string& what);
  // Counts `bytes` more as taken if the total stays within the limit;
  // returns whether it did. For callers that can make do with less (wait
  // for memory they will give back themselves) before they have to fail.
  bool tryTake(uint64_t bytes);
  // Counts `bytes` taken before as given back.
  void giveBack(uint64_t bytes);

  // "512 MB": a byte count as users read it in messages.
  static std::string describe(uint64_t bytes);

 private:
  uint64_t limit_;
  std::atomic<uint64_t> used_{0}, peak_{0};
};

// Bytes counted against a budget for as long as the share lives: a buffer's
// owner holds one beside the buffer, so every way out gives the bytes back.
// Without a budget it counts nothing.
class BudgetShare {
 public:
  BudgetShare() = default;
  // Throws Error, as MemoryBudget::take, when the bytes do not fit.
  BudgetShare(MemoryBudget* budget, uint64_t bytes, const std::string& what);
  ~BudgetShare();
  BudgetShare(BudgetShare&& other) noexcept;
  BudgetShare& operator=(BudgetShare&& other) noexcept;
  BudgetShare(const BudgetShare&) = delete;
  BudgetShare& operator=(const BudgetShare&) = delete;

  uint64_t bytes() const { return bytes_; }

 private:
  MemoryBudget* budget_ = nullptr;
  uint64_t bytes_ = 0;
};

}  // namespace engine
