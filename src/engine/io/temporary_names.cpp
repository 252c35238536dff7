/*
 * Builds and parses the names of temporary files: a fixed prefix, an eight-digit hex tag of this
 * machine's host name, the process id, a per-process counter and a fixed suffix. nextTemporaryName
 * makes these names. temporaryWriterOf reads the host and pid back so stale files can be judged,
 * and it accepts only names of the form nextTemporaryName makes.
 */
#include "engine/io/temporary_names.h"

#include <unistd.h>

#include <atomic>
#include <charconv>
#include <climits>
#include <cstdio>
#include <cstring>

namespace engine {
namespace {

constexpr const char* kPrefix = ".tessavane-";
constexpr const char* kSuffix = ".part";

std::string hexOf(uint32_t value) {
  char text[9];
  // Always eight lowercase hex digits, the form that allHex and the size check in
  // temporaryWriterOf expect.
  std::snprintf(text, sizeof text, "%08x", value);
  return text;
}

// FNV-1a: stable across runs and builds, which std::hash need not be.
uint32_t hashOf(const char* text) {
  uint32_t hash = 2166136261u;
  for (; *text != '\0'; ++text) hash = (hash ^ static_cast<unsigned char>(*text)) * 16777619u;
  return hash;
}

bool allDigits(const std::string& text) {
  if (text.empty() || text.size() > 19) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

bool allHex(const std::string& text) {
  for (char c : text)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

}  // namespace

const std::string& thisHostTag() {
  static const std::string tag = [] {
    char name[HOST_NAME_MAX + 1] = {};
    // Only size - 1 bytes are offered, so the zeroed last byte always ends the name; on failure
    // the name is empty.
    if (::gethostname(name, sizeof name - 1) != 0) name[0] = '\0';
    return hexOf(hashOf(name));
  }();
  return tag;
}

std::string nextTemporaryName() {
  static std::atomic<uint64_t> counter{0};
  // The atomic counter gives each call in the process its own number, so names made by threads of
  // one process do not clash.
  return kPrefix + thisHostTag() + "-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + kSuffix;
}

std::optional<TemporaryWriter> temporaryWriterOf(const std::string& fileName) {
  const size_t prefix = std::strlen(kPrefix), suffix = std::strlen(kSuffix);
  if (fileName.size() <= prefix + suffix || fileName.compare(0, prefix, kPrefix) != 0 ||
      fileName.compare(fileName.size() - suffix, suffix, kSuffix) != 0) {
    return std::nullopt;
  }
  // host-pid-n
  const std::string middle = fileName.substr(prefix, fileName.size() - prefix - suffix);
  const size_t first = middle.find('-');
  // Splits host-pid-n at its first two dashes: a middle of a1b2c3d4-4242-7 gives host a1b2c3d4,
  // pid 4242 and number 7.
  const size_t second = first == std::string::npos ? first : middle.find('-', first + 1);
  if (second == std::string::npos) return std::nullopt;
  TemporaryWriter writer;
  writer.host = middle.substr(0, first);
  const std::string pid = middle.substr(first + 1, second - first - 1);
  const std::string number = middle.substr(second + 1);
  if (writer.host.size() != 8 || !allHex(writer.host) || !allDigits(pid) || !allDigits(number)) return std::nullopt;
  std::from_chars(pid.data(), pid.data() + pid.size(), writer.pid);
  return writer;
}

}  // namespace engine
