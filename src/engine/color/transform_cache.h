#pragma once
// Colour transforms made once per run and shared by its threads. Making a
// LittleCMS transform samples the whole profile chain into a table (a CMYK
// profile takes as long as converting a few megapixels), and a batch's
// documents mostly carry the same few profiles.
//
// Entries are found by a hash of the profile's bytes and confirmed by
// comparing the bytes themselves, so two profiles that share a hash never
// share a transform. A failed attempt (an unusable profile) is kept too, so
// it is parsed once. The cache holds at most `capacity` entries, dropping the
// one used longest ago; a transform in use lives on with its users.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

namespace engine {

// What makes two transforms the same: the source profile's bytes (empty for
// a built-in profile), the rendering intent, the pixel formats and flags
// (LittleCMS's numbers for them).
struct TransformKey {
  std::vector<uint8_t> profile;
  uint32_t intent = 0, inputFormat = 0, outputFormat = 0, flags = 0;
  bool operator==(const TransformKey&) const = default;
};

// 64-bit FNV-1a of a profile's bytes.
uint64_t profileHash(std::span<const uint8_t> bytes);

template <typename Transform>
class TransformCache {
 public:
  using Hash = uint64_t (*)(std::span<const uint8_t>);
  // Makes the transform of a key, or null when it cannot be made.
  using Make = std::function<std::unique_ptr<Transform>()>;

  explicit TransformCache(size_t capacity, Hash hash = &profileHash)
      : capacity_(std::max<size_t>(capacity, 1)), hash_(hash) {}

  // The transform of `key`: made by `make` on the first request, once even
  // when several threads ask at the same time (the others wait for it).
  std::shared_ptr<const Transform> get(const TransformKey& key, const Make& make) {
    const uint64_t hash = hash_(key.profile);
    std::shared_ptr<Entry> entry;
    {
      std::lock_guard lock(mutex_);
      for (const auto& e : entries_) {
        if (e->hash == hash && e->key == key) {
          entry = e;
          break;
        }
      }
      if (!entry) {
        if (entries_.size() >= capacity_) {
          auto oldest = std::min_element(entries_.begin(), entries_.end(),
                                         [](const auto& a, const auto& b) { return a->lastUse < b->lastUse; });
          entries_.erase(oldest);
        }
        entry = std::make_shared<Entry>();
        entry->hash = hash;
        entry->key = key;
        entries_.push_back(entry);
      }
      entry->lastUse = ++clock_;
    }
    // Outside the cache's lock, so making one transform holds up no other.
    std::call_once(entry->once, [&] { entry->transform = make(); });
    return entry->transform;
  }

  size_t size() const {
    std::lock_guard lock(mutex_);
    return entries_.size();
  }

 private:
  struct Entry {
    uint64_t hash = 0;
    TransformKey key;
    uint64_t lastUse = 0;
    std::once_flag once;
    std::shared_ptr<const Transform> transform;
  };
  size_t capacity_;
  Hash hash_;
  mutable std::mutex mutex_;
  std::vector<std::shared_ptr<Entry>> entries_;
  uint64_t clock_ = 0;
};

}  // namespace engine
