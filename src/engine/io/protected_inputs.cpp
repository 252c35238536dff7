/*
 * Keeps a process-wide count of living ProtectedInput tokens per file identity under one mutex, so
 * isProtectedInput can answer from any thread whether a file is still protected.
 */
#include "engine/io/protected_inputs.h"

#include <map>
#include <mutex>

namespace engine {
namespace {

struct Registry {
  std::mutex mutex;
  std::map<FileIdentity, int> holders;  // the same file may be open several times
};

Registry& registry() {
  static Registry r;
  return r;
}

}  // namespace

ProtectedInput::ProtectedInput(FileIdentity identity) : identity_(identity), active_(true) {
  Registry& r = registry();
  std::lock_guard<std::mutex> lock(r.mutex);
  ++r.holders[identity_];
}

ProtectedInput::~ProtectedInput() {
  if (!active_) return;
  Registry& r = registry();
  std::lock_guard<std::mutex> lock(r.mutex);
  const auto found = r.holders.find(identity_);
  // The entry is erased when its count reaches zero, so a present key means at least one token
  // lives; two tokens for one file leave it protected after the first dies.
  if (found != r.holders.end() && --found->second == 0) r.holders.erase(found);
}

ProtectedInput::ProtectedInput(ProtectedInput&& other) noexcept : identity_(other.identity_), active_(other.active_) {
  // The moved-from token becomes inactive, so only one destructor decrements the count.
  other.active_ = false;
}

ProtectedInput& ProtectedInput::operator=(ProtectedInput&& other) noexcept {
  if (this != &other) {
    // gone takes over this token's old registration and drops it at the end of the block.
    ProtectedInput gone(std::move(*this));
    identity_ = other.identity_;
    active_ = other.active_;
    other.active_ = false;
  }
  return *this;
}

std::vector<ProtectedInput> protectInputFiles(const std::vector<std::string>& paths) {
  std::vector<ProtectedInput> tokens;
  tokens.reserve(paths.size());
  for (const std::string& path : paths) {
    if (const auto identity = identityOf(path)) tokens.emplace_back(*identity);
  }
  return tokens;
}

bool isProtectedInput(const FileIdentity& identity) {
  Registry& r = registry();
  std::lock_guard<std::mutex> lock(r.mutex);
  return r.holders.count(identity) != 0;
}

}  // namespace engine
