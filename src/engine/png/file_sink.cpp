#include "engine/png/file_sink.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "engine/base/error.h"

namespace engine {

FileSink::FileSink(const std::string& path, size_t bufferSize) : name_(path), buffer_(bufferSize ? bufferSize : 1) {
  do {
    fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  } while (fd_ < 0 && errno == EINTR);
  if (fd_ < 0) fail(errno);
}

FileSink::FileSink(int fd, std::string name, size_t bufferSize)
    : fd_(fd), name_(std::move(name)), buffer_(bufferSize ? bufferSize : 1) {
  if (fd_ < 0) fail(EBADF);
}

FileSink::~FileSink() {
  if (fd_ >= 0) ::close(fd_);
}

void FileSink::fail(int error) const { throw Error("Cannot write \"" + name_ + "\": " + std::strerror(error) + "."); }

void FileSink::write(const uint8_t* data, size_t size) {
  if (fd_ < 0) throw Error("Cannot write \"" + name_ + "\": the file is already closed.");
  if (size <= buffer_.size() - used_) {
    std::memcpy(buffer_.data() + used_, data, size);
    used_ += size;
    return;
  }
  flushBuffer();
  if (size >= buffer_.size()) {
    writeAll(data, size);  // large blocks skip the copy
  } else {
    std::memcpy(buffer_.data(), data, size);
    used_ = size;
  }
}

void FileSink::flushBuffer() {
  writeAll(buffer_.data(), used_);
  used_ = 0;
}

void FileSink::writeAll(const uint8_t* data, size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd_, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      fail(errno);
    }
    if (n == 0) fail(EIO);
    data += n;
    size -= static_cast<size_t>(n);
    written_ += static_cast<uint64_t>(n);
  }
}

void FileSink::close(bool sync) {
  if (fd_ < 0) return;
  try {
    flushBuffer();
    if (sync && ::fsync(fd_) != 0 && errno != EINVAL) fail(errno);
  } catch (...) {
    ::close(fd_);
    fd_ = -1;
    throw;
  }
  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0 && errno != EINTR) fail(errno);
}

}  // namespace engine
