#pragma once
// Records that a signal handler reads while the rest of the process changes
// them: the files to remove on termination, the mappings to keep readable
// when their file shrinks. A handler may neither lock nor allocate, so the
// slots form a list that only ever grows (new slots are allocated outside
// any handler and pushed on with one atomic exchange) and each slot says by
// an atomic state whether its contents are complete. There is no fixed
// limit: as many slots exist as were ever in use at once.
#include <atomic>

namespace engine {

template <typename Contents>
class SignalSafeSlots {
 public:
  struct Slot {
    std::atomic<int> state{kFree};
    Contents contents{};
    Slot* next = nullptr;  // set once, before the slot is published
  };

  // A slot for the caller to fill; publish() it when filled. Not for use
  // in a signal handler (may allocate).
  Slot* claim() {
    for (Slot* slot = head_.load(std::memory_order_acquire); slot != nullptr; slot = slot->next) {
      int expected = kFree;
      if (slot->state.compare_exchange_strong(expected, kFilling, std::memory_order_acq_rel)) return slot;
    }
    Slot* fresh = new Slot;  // never freed: a handler may be walking the list
    fresh->state.store(kFilling, std::memory_order_relaxed);
    fresh->next = head_.load(std::memory_order_relaxed);
    while (!head_.compare_exchange_weak(fresh->next, fresh, std::memory_order_acq_rel)) {
    }
    return fresh;
  }

  // The slot's contents are complete: handlers see it from now on.
  static void publish(Slot* slot) { slot->state.store(kInUse, std::memory_order_release); }

  // Takes a published slot back (its contents may then be reused).
  static void release(Slot* slot) {
    slot->state.store(kFilling, std::memory_order_release);
    slot->contents = Contents{};
    slot->state.store(kFree, std::memory_order_release);
  }

  // Calls `visit(contents)` for every published slot until it returns true;
  // returns the slot it stopped at, or nullptr. Async-signal-safe when
  // `visit` is.
  template <typename Visit>
  Slot* find(Visit visit) {
    for (Slot* slot = head_.load(std::memory_order_acquire); slot != nullptr; slot = slot->next) {
      if (slot->state.load(std::memory_order_acquire) == kInUse && visit(slot->contents)) return slot;
    }
    return nullptr;
  }

 private:
  enum : int { kFree = 0, kFilling = 1, kInUse = 2 };
  std::atomic<Slot*> head_{nullptr};
};

}  // namespace engine
