// Sources are read only from regular files, and a source that changes while
// it is read is reported, never a reason for the process to die.
#include "engine/io/mapped_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "engine/base/error.h"
#include "engine/support/temp_folder.h"

namespace {

using enginetest::TempFolder;

void writeBytes(const std::string& path, size_t size, char value) {
  std::ofstream out(path, std::ios::binary);
  const std::string bytes(size, value);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string openFailure(const std::string& path) {
  try {
    engine::MappedFile file(path);
  } catch (const engine::Error& error) {
    return error.what();
  }
  return "(opened)";
}

TEST(MappedFile, ReadsRegularFilesAndLinksToThemOnlyRefusingTheRestAtOnce) {
  TempFolder folder;
  writeBytes(folder.file("doc.psd"), 100, 'x');
  ASSERT_EQ(::symlink(folder.file("doc.psd").c_str(), folder.file("link.psd").c_str()), 0);
  ASSERT_EQ(::symlink("/dev/zero", folder.file("zero.psd").c_str()), 0);
  // A named pipe without a writer: opening it for reading would wait forever.
  ASSERT_EQ(::mkfifo(folder.file("pipe.psd").c_str(), 0600), 0);
  const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string socketPath = folder.file("socket.psd");
  ASSERT_LT(socketPath.size(), sizeof address.sun_path);
  std::strcpy(address.sun_path, socketPath.c_str());
  ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);

  const struct {
    std::string path;
    const char* expected;
  } kCases[] = {
      {folder.file("doc.psd"), "(opened)"},
      {folder.file("link.psd"), "(opened)"},
      {"/dev/zero", "it is a device"},
      {folder.file("zero.psd"), "it is a device"},
      {folder.file("pipe.psd"), "it is a named pipe"},
      {socketPath, "it is a socket"},
      {folder.file("missing.psd"), "does not exist"},
      {folder.path().string(), "is a folder"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.path);
    EXPECT_NE(openFailure(c.path).find(c.expected), std::string::npos) << openFailure(c.path);
  }
  ::close(sock);
}

// An RLE row of no bytes copies nothing into an empty buffer, which has no
// address: no pointer may be handed on to the C library then (the undefined
// behaviour sanitizer stops the build that checks for it).
TEST(MappedFile, CopiesOfNothingTouchNoPointer) {
  TempFolder folder;
  const std::string path = folder.file("doc.psd");
  writeBytes(path, 64, 'A');
  const engine::MappedFile onDisk(path);
  const engine::MappedFile inMemory(std::vector<uint8_t>{});
  std::vector<uint8_t> none;
  onDisk.copy(10, 0, none.data());
  inMemory.copy(0, 0, none.data());
  EXPECT_NO_THROW(onDisk.checkUnchanged());
}

TEST(MappedFile, ASourceThatShrinksReadsAsZerosAndIsReportedAsChanged) {
  TempFolder folder;
  const std::string path = folder.file("doc.psd");
  const size_t size = 256 * 1024;
  writeBytes(path, size, 'A');
  engine::MappedFile file(path);
  EXPECT_EQ(file.data()[size - 1], 'A');
  EXPECT_NO_THROW(file.checkUnchanged());

  ASSERT_EQ(::truncate(path.c_str(), 4096), 0);
  // Past the new end: these pages are gone from the file. Without the guard
  // the process would die of SIGBUS here.
  EXPECT_EQ(file.data()[size / 2], 0);
  EXPECT_EQ(file.data()[size - 1], 0);
  try {
    file.checkUnchanged();
    ADD_FAILURE() << "the change was not noticed";
  } catch (const engine::Error& error) {
    EXPECT_NE(std::string(error.what()).find("The document changed while it was being read"), std::string::npos);
  }
  file.release(0, size);  // handing pages back stays harmless
}

TEST(MappedFile, WritesAndDeletionsWithoutFaultsAreReportedToo) {
  TempFolder folder;
  const struct {
    const char* name;
    void (*change)(const std::string& path);
  } kCases[] = {
      {"rewritten in place", [](const std::string& path) { writeBytes(path, 8192, 'B'); }},
      {"grown", [](const std::string& path) { writeBytes(path, 9000, 'A'); }},
      {"deleted", [](const std::string& path) { ::unlink(path.c_str()); }},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    const std::string path = folder.file(std::string(c.name) + ".psd");
    writeBytes(path, 8192, 'A');
    engine::MappedFile file(path);
    ::usleep(20000);  // a later modification time, on file systems with coarse clocks
    c.change(path);
    EXPECT_THROW(file.checkUnchanged(), engine::Error);
  }
}

TEST(MappedFileDeathTest, FaultsOutsideTheDocumentsStillEndTheProcess) {
  TempFolder folder;
  const std::string guarded = folder.file("doc.psd"), other = folder.file("other");
  writeBytes(guarded, 8192, 'A');
  writeBytes(other, 8192, 'A');
  EXPECT_EXIT(
      {
        engine::MappedFile file(guarded);  // installs the handler
        const int fd = ::open(other.c_str(), O_RDONLY);
        auto* bytes = static_cast<volatile const char*>(::mmap(nullptr, 8192, PROT_READ, MAP_PRIVATE, fd, 0));
        (void)!::truncate(other.c_str(), 0);
        std::_Exit(bytes[4096] == 'A' ? 3 : 4);
      },
      ::testing::KilledBySignal(SIGBUS), "");
}

}  // namespace
