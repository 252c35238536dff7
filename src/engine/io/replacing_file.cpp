#include "engine/io/replacing_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "engine/base/error.h"
#include "engine/io/protected_inputs.h"
#include "engine/io/stale_temporary_files.h"
#include "engine/io/temporary_names.h"
#include "engine/io/unfinished_files.h"

namespace engine {
namespace {

std::string folderOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

[[noreturn]] void cannotWrite(const std::string& destination, const std::string& why) {
  throw Error("Cannot write \"" + destination + "\": " + why);
}

// Looks at what is at `destination` now; refuses to replace a folder, the
// source document or another input of the process. Returns the permission
// bits of the regular file there, or -1 when there is none.
int refuseSourceOrFolder(const std::string& destination, uint64_t device, uint64_t inode) {
  struct stat st {};
  if (::stat(destination.c_str(), &st) != 0) return -1;  // nothing there yet (or unreachable: creating will tell)
  if (S_ISDIR(st.st_mode)) cannotWrite(destination, "it is a folder.");
  const FileIdentity there{uint64_t(st.st_dev), uint64_t(st.st_ino)};
  if (inode != 0 && there == FileIdentity{device, inode})
    cannotWrite(destination, "it is the source document itself; choose another name or folder for the PNG.");
  if (isProtectedInput(there))
    cannotWrite(destination,
                "it is one of the documents being converted, which no result may replace; choose another name or "
                "folder for the PNG.");
  return S_ISREG(st.st_mode) ? static_cast<int>(st.st_mode & 0777) : -1;
}

void flushFolder(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  // The result is in place either way; some file systems cannot flush a
  // folder and have nothing to flush.
  (void)::fsync(fd);
  ::close(fd);
}

}  // namespace

ReplacingFile::ReplacingFile(const std::string& destination, uint64_t protectedDevice, uint64_t protectedInode)
    : destination_(destination), protectedDevice_(protectedDevice), protectedInode_(protectedInode) {
  if (destination.empty() || destination.back() == '/')
    cannotWrite(destination, "the name of the PNG file is missing.");
  if (destination.find('\0') != std::string::npos)
    cannotWrite(destination, "the name holds a NUL character, which no file name can.");
  refuseSourceOrFolder(destination, protectedDevice, protectedInode);

  const std::string folder = folderOf(destination);
  struct stat st {};
  if (::stat(folder.c_str(), &st) != 0) cannotWrite(destination, "the folder " + folder + " does not exist.");
  if (!S_ISDIR(st.st_mode)) cannotWrite(destination, folder + " is not a folder.");
  removeStaleTemporaryFilesOnce(folder);

  for (int attempt = 0; attempt < 100; ++attempt) {
    temporary_ = folder + "/" + nextTemporaryName();
    // Registered before it exists, so a signal cannot come between its
    // creation and its registration.
    unfinished_ = registerUnfinishedFile(temporary_);
    // 0666 less the umask: a new result gets the permissions a newly created
    // file would.
    fd_ = createUnfinishedFile(temporary_);
    if (fd_ >= 0) return;
    const int err = errno;
    forgetUnfinishedFile(unfinished_);
    unfinished_ = nullptr;
    if (err == EEXIST) continue;
    temporary_.clear();
    if (err == EACCES || err == EPERM || err == EROFS)
      cannotWrite(destination, "no permission to create files in " + folder + ".");
    cannotWrite(destination, std::string(std::strerror(err)) + ".");
  }
  temporary_.clear();
  cannotWrite(destination, "no temporary file name is free in " + folder + ".");
}

ReplacingFile::~ReplacingFile() {
  if (fd_ >= 0) ::close(fd_);
  if (!committed_ && !temporary_.empty()) {
    ::unlink(temporary_.c_str());
    forgetUnfinishedFile(unfinished_);
  }
}

int ReplacingFile::releaseDescriptor() {
  const int fd = ::fcntl(fd_, F_DUPFD_CLOEXEC, 0);
  if (fd < 0) cannotWrite(destination_, std::string(std::strerror(errno)) + ".");
  return fd;
}

void ReplacingFile::commit() {
  // The destination may have been replaced by an input in the meantime (a
  // link made while converting): look again right before replacing it.
  const int replacedMode = refuseSourceOrFolder(destination_, protectedDevice_, protectedInode_);
  if (fd_ >= 0) {
    if (replacedMode >= 0 && ::fchmod(fd_, static_cast<mode_t>(replacedMode)) != 0)
      cannotWrite(destination_,
                  "cannot keep the permissions of the file it replaces: " + std::string(std::strerror(errno)) + ".");
    // On the device before the rename publishes it: otherwise a power cut
    // soon after could leave an empty file where the old result was.
    if (::fsync(fd_) != 0 && errno != EINVAL) cannotWrite(destination_, std::string(std::strerror(errno)) + ".");
    ::close(fd_);
    fd_ = -1;
  }
  if (::rename(temporary_.c_str(), destination_.c_str()) != 0) {
    const int err = errno;
    cannotWrite(destination_, std::string(std::strerror(err)) + ".");
  }
  committed_ = true;
  forgetUnfinishedFile(unfinished_);
  unfinished_ = nullptr;
  flushFolder(folderOf(destination_));
}

}  // namespace engine
