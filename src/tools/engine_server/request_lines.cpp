#include "tools/engine_server/request_lines.h"

#include <unistd.h>

#include <cerrno>

namespace engine_server {
namespace {

constexpr size_t kChunk = 64 * 1024;

}  // namespace

RequestLines::RequestLines(int fd, size_t maxBytes) : fd_(fd), maxBytes_(maxBytes) {}

bool RequestLines::fill() {
  if (ended_) return false;
  char chunk[kChunk];
  for (;;) {
    const ssize_t n = ::read(fd_, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ended_ = true;
      return false;
    }
    pending_.append(chunk, static_cast<size_t>(n));
    return true;
  }
}

RequestLines::Status RequestLines::next(std::string& line) {
  bool tooLong = false;
  size_t searched = 0;
  for (;;) {
    const size_t newline = pending_.find('\n', searched);
    if (newline != std::string::npos) {
      if (tooLong || newline > maxBytes_) {
        pending_.erase(0, newline + 1);
        return Status::TooLong;
      }
      line.assign(pending_, 0, newline);
      pending_.erase(0, newline + 1);
      return Status::Line;
    }
    if (tooLong || pending_.size() > maxBytes_) {
      // Past the limit with no end in sight: drop what came so far and keep
      // reading only to find where the line ends.
      tooLong = true;
      pending_.clear();
    }
    searched = pending_.size();
    if (!fill()) {
      if (tooLong) return Status::TooLong;  // nothing of it is left pending
      if (pending_.empty()) return Status::End;
      line.swap(pending_);
      pending_.clear();
      return Status::Line;
    }
  }
}

}  // namespace engine_server
