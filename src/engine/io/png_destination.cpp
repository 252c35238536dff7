/*
 * Decides whether a result may be written over whatever is at a path. examineDestination first
 * stats the path through links and sorts out missing names, dangling links, folders and special
 * files. Only for a regular file does it call examineRegularFile, which opens the file and
 * compares its first eight bytes with the PNG signature. isPngFile and refuseReplacingNonPng both
 * build on that one verdict, and refuseReplacingNonPng turns every verdict but Nothing and Png
 * into an Error with advice.
 */
#include "engine/io/png_destination.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "engine/base/error.h"

namespace engine {
namespace {

// Reads the first bytes of the regular file at `path`. Opened without
// waiting, so a file swapped for a named pipe since it was examined cannot
// block; anything but a regular file once open is reported as special.
DestinationContent examineRegularFile(const std::string& path) {
  // O_NOCTTY keeps a terminal swapped in from becoming the controlling terminal, and O_CLOEXEC
  // keeps the descriptor out of child processes.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  // A file removed since the stat in examineDestination counts as Nothing; any other failure to
  // open is Unreadable.
  if (fd < 0) return errno == ENOENT ? DestinationContent::Nothing : DestinationContent::Unreadable;
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    ::close(fd);
    return DestinationContent::Unreadable;
  }
  // Checked again on the open descriptor, because the name may lead somewhere else than at the
  // earlier stat.
  if (!S_ISREG(st.st_mode)) {
    ::close(fd);
    return S_ISDIR(st.st_mode) ? DestinationContent::Folder : DestinationContent::SpecialFile;
  }
  unsigned char head[sizeof kPngSignature] = {};
  size_t got = 0;
  // read may return fewer bytes than asked, so it loops: EINTR retries, and 0 means end of file,
  // so a 5-byte file stops with got at 5 and is OtherFile.
  while (got < sizeof head) {
    const ssize_t n = ::read(fd, head + got, sizeof head - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      ::close(fd);
      return DestinationContent::Unreadable;
    }
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  ::close(fd);
  return got == sizeof head && std::memcmp(head, kPngSignature, sizeof head) == 0 ? DestinationContent::Png
                                                                                  : DestinationContent::OtherFile;
}

}  // namespace

DestinationContent examineDestination(const std::string& path) {
  struct stat st {};
  // stat follows links, so when it fails with ENOENT but lstat still finds a link, the link exists
  // and leads nowhere; every other failure counts as Nothing.
  if (::stat(path.c_str(), &st) != 0) {
    struct stat link {};
    if (errno == ENOENT && ::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode))
      return DestinationContent::DanglingLink;
    return DestinationContent::Nothing;
  }
  if (S_ISDIR(st.st_mode)) return DestinationContent::Folder;
  if (!S_ISREG(st.st_mode)) return DestinationContent::SpecialFile;
  return examineRegularFile(path);
}

bool isPngFile(const std::string& path) { return examineDestination(path) == DestinationContent::Png; }

void refuseReplacingNonPng(const std::string& path) {
  const char* what = nullptr;
  // Every enumerator has a case, so what is set before the throw whenever the function does not
  // return.
  switch (examineDestination(path)) {
    case DestinationContent::Nothing:
    case DestinationContent::Png: return;
    case DestinationContent::Folder: what = "it is a folder."; break;
    case DestinationContent::OtherFile:
      what =
          "a file that is not a PNG picture is there, and a result only ever replaces an earlier PNG; move that "
          "file away or choose another name or folder for the PNG.";
      break;
    case DestinationContent::SpecialFile:
      what = "it is a device, a named pipe or a socket, not a PNG picture; choose another name or folder for the PNG.";
      break;
    case DestinationContent::DanglingLink:
      what =
          "a symbolic link that leads nowhere is there, not a PNG picture; remove the link or choose another "
          "name or folder for the PNG.";
      break;
    case DestinationContent::Unreadable:
      what =
          "the file there cannot be read to make sure it is an earlier PNG, and only a PNG is ever replaced; "
          "make it readable, or choose another name or folder for the PNG.";
      break;
  }
  throw Error("Cannot write \"" + path + "\": " + what);
}

}  // namespace engine
