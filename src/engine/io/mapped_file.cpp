#include "engine/io/mapped_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "engine/base/error.h"
#include "engine/io/mapping_guard.h"
#include "engine/io/special_files.h"

namespace engine {
namespace {

std::string openFailure(const std::string& path, int err) {
  switch (err) {
    case ENOENT:
    case ENOTDIR: return "The file " + path + " does not exist.";
    case EACCES:
    case EPERM: return "The file " + path + " cannot be read: permission denied.";
    case EISDIR: return path + " is a folder, not a Photoshop document.";
    default: return "The file " + path + " cannot be read: " + std::strerror(err) + ".";
  }
}

}  // namespace

MappedFile::MappedFile(const std::string& path) : path_(path) {
  // Judged by its type before it is opened: opening a named pipe would wait
  // for a writer, and opening some devices does something.
  refuseSpecialFile(path);
  fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd_ < 0) throw Error(openFailure(path, errno));
  try {
    struct stat st {};
    if (::fstat(fd_, &st) != 0) throw Error(openFailure(path, errno));
    if (S_ISDIR(st.st_mode)) throw Error(openFailure(path, EISDIR));
    refuseSpecialFile(path, st.st_mode);  // replaced between the look and the open

    device_ = static_cast<uint64_t>(st.st_dev);
    inode_ = static_cast<uint64_t>(st.st_ino);
    modifiedSeconds_ = st.st_mtim.tv_sec;
    modifiedNanoseconds_ = st.st_mtim.tv_nsec;
    protected_ = ProtectedInput({device_, inode_});
    size_ = static_cast<uint64_t>(st.st_size);
    if (size_ == 0) return;
    void* p = ::mmap(nullptr, size_, PROT_READ, MAP_PRIVATE, fd_, 0);
    if (p == MAP_FAILED) throw Error(openFailure(path, errno));
    ::madvise(p, size_, MADV_SEQUENTIAL);
    data_ = static_cast<const uint8_t*>(p);
    guard_ = std::make_unique<MappingGuard>(data_, size_);
  } catch (...) {
    ::close(fd_);
    throw;
  }
}

MappedFile::MappedFile(std::vector<uint8_t> bytes) : buffer_(std::move(bytes)) {
  data_ = buffer_.data();
  size_ = buffer_.size();
}

MappedFile::~MappedFile() {
  guard_.reset();
  if (fd_ >= 0 && data_ != nullptr) ::munmap(const_cast<uint8_t*>(data_), size_);
  if (fd_ >= 0) ::close(fd_);
}

void MappedFile::release(uint64_t offset, uint64_t length) const {
  if (!guard_ || offset >= size_) return;
  const uint64_t page = static_cast<uint64_t>(::sysconf(_SC_PAGESIZE));
  uint64_t end = offset + length < size_ ? offset + length : size_;
  const uint64_t first = (offset + page - 1) / page * page;  // whole pages only
  end = end / page * page;
  if (end <= first) return;
  ::madvise(const_cast<uint8_t*>(data_) + first, end - first, MADV_DONTNEED);
}

void MappedFile::copy(uint64_t offset, size_t length, uint8_t* out) const {
  // An empty piece (an RLE row of no bytes) may come with no buffer to copy
  // into, and memcpy wants a real one even for nothing.
  if (length == 0) return;
  if (fd_ < 0) {
    std::memcpy(out, data_ + offset, length);
    return;
  }
  size_t done = 0;
  while (done < length) {
    const ssize_t got = ::pread(fd_, out + done, length - done, static_cast<off_t>(offset + done));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;  // the file ends early now
    done += static_cast<size_t>(got);
  }
  std::memset(out + done, 0, length - done);
}

void MappedFile::checkUnchanged() const {
  if (fd_ < 0) return;
  struct stat st {};
  const bool changed = (guard_ && guard_->faulted()) || ::fstat(fd_, &st) != 0 ||
                       static_cast<uint64_t>(st.st_size) != size_ || st.st_mtim.tv_sec != modifiedSeconds_ ||
                       st.st_mtim.tv_nsec != modifiedNanoseconds_ || st.st_nlink == 0;
  if (!changed) return;
  throw Error("The document changed while it was being read: " + path_ +
              " was written to, truncated or deleted by another program during the conversion. Convert it again "
              "once it is saved completely.");
}

}  // namespace engine
