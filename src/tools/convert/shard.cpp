#include "tools/convert/shard.h"

#include <charconv>

namespace convert_cli {

namespace {

// More parts than this would leave nearly every worker idle; the bound also
// keeps the number far from overflow.
constexpr size_t kMaxShards = 1'000'000;

std::optional<size_t> parseCount(const char* begin, const char* end) {
  size_t value = 0;
  const auto [stop, ec] = std::from_chars(begin, end, value);
  if (begin == end || ec != std::errc() || stop != end) return std::nullopt;
  return value;
}

}  // namespace

std::optional<Shard> parseShard(const std::string& text) {
  const size_t slash = text.find('/');
  if (slash == std::string::npos) return std::nullopt;
  const auto index = parseCount(text.data(), text.data() + slash);
  const auto count = parseCount(text.data() + slash + 1, text.data() + text.size());
  if (!index || !count || *count < 1 || *count > kMaxShards || *index < 1 || *index > *count) return std::nullopt;
  return Shard{*index, *count};
}

}  // namespace convert_cli
