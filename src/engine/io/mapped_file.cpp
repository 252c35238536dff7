#include "engine/io/mapped_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "engine/base/error.h"

namespace engine {
namespace {

// Upper bound for documents that cannot be mapped and must be read whole
// (pipes and devices): the largest document the format allows is far beyond
// memory anyway, so refuse rather than exhaust it.
constexpr uint64_t kMaxUnmappedBytes = uint64_t{4} << 30;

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

class FileHandle {
 public:
  explicit FileHandle(int fd) : fd_(fd) {}
  ~FileHandle() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

}  // namespace

MappedFile::MappedFile(const std::string& path) {
  FileHandle fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) throw Error(openFailure(path, errno));
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) throw Error(openFailure(path, errno));
  if (S_ISDIR(st.st_mode)) throw Error(openFailure(path, EISDIR));

  if (S_ISREG(st.st_mode)) {
    device_ = static_cast<uint64_t>(st.st_dev);
    inode_ = static_cast<uint64_t>(st.st_ino);
    size_ = static_cast<uint64_t>(st.st_size);
    if (size_ == 0) return;
    void* p = ::mmap(nullptr, size_, PROT_READ, MAP_PRIVATE, fd.get(), 0);
    if (p == MAP_FAILED) throw Error(openFailure(path, errno));
    ::madvise(p, size_, MADV_SEQUENTIAL);
    data_ = static_cast<const uint8_t*>(p);
    mapped_ = true;
    return;
  }

  uint8_t chunk[65536];
  for (;;) {
    const ssize_t n = ::read(fd.get(), chunk, sizeof chunk);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw Error(openFailure(path, errno));
    }
    if (n == 0) break;
    if (buffer_.size() + static_cast<size_t>(n) > kMaxUnmappedBytes)
      throw Error("The file " + path + " is too large to read from a stream; save it to a regular file first.");
    buffer_.insert(buffer_.end(), chunk, chunk + n);
  }
  data_ = buffer_.data();
  size_ = buffer_.size();
}

MappedFile::MappedFile(std::vector<uint8_t> bytes) : buffer_(std::move(bytes)) {
  data_ = buffer_.data();
  size_ = buffer_.size();
}

MappedFile::~MappedFile() {
  if (mapped_) ::munmap(const_cast<uint8_t*>(data_), size_);
}

void MappedFile::release(uint64_t offset, uint64_t length) const {
  if (!mapped_ || offset >= size_) return;
  const uint64_t page = static_cast<uint64_t>(::sysconf(_SC_PAGESIZE));
  uint64_t end = offset + length < size_ ? offset + length : size_;
  const uint64_t first = (offset + page - 1) / page * page;  // whole pages only
  end = end / page * page;
  if (end <= first) return;
  ::madvise(const_cast<uint8_t*>(data_) + first, end - first, MADV_DONTNEED);
}

}  // namespace engine
