#include "engine/psd/lookup_table_file.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
namespace {

constexpr size_t kMinSize = 2, kMaxSize = 129;

// Splits the text into lines without their line ends, skipping blank lines
// and "#" comments.
std::vector<std::string_view> contentLines(const uint8_t* text, uint64_t size) {
  std::vector<std::string_view> lines;
  const std::string_view all(reinterpret_cast<const char*>(text), size);
  size_t at = 0;
  while (at < all.size()) {
    size_t end = all.find_first_of("\r\n", at);
    if (end == std::string_view::npos) end = all.size();
    std::string_view line = all.substr(at, end - at);
    at = end + 1;
    const size_t first = line.find_first_not_of(" \t");
    if (first == std::string_view::npos || line[first] == '#') continue;
    lines.push_back(line.substr(first));
  }
  return lines;
}

// The numbers of a line, or none when it holds anything else.
std::vector<double> numbers(std::string_view line) {
  std::vector<double> out;
  const std::string copy(line);
  const char* p = copy.c_str();
  while (*p) {
    while (*p == ' ' || *p == '\t') ++p;
    if (!*p) break;
    char* end = nullptr;
    const double v = std::strtod(p, &end);
    if (end == p || !std::isfinite(v)) return {};
    out.push_back(v);
    p = end;
  }
  return out;
}

bool startsWith(std::string_view line, std::string_view word) { return line.substr(0, word.size()) == word; }

std::shared_ptr<const Adjustment::LookupTable> parseCube(const std::vector<std::string_view>& lines) {
  auto table = std::make_shared<Adjustment::LookupTable>();
  for (std::string_view line : lines) {
    if (startsWith(line, "TITLE") || startsWith(line, "LUT_IN_VIDEO_RANGE") || startsWith(line, "LUT_OUT_VIDEO_RANGE"))
      continue;
    if (startsWith(line, "LUT_3D_SIZE")) {
      const std::vector<double> n = numbers(line.substr(11));
      if (n.size() != 1 || n[0] < kMinSize || n[0] > kMaxSize || table->size != 0) return nullptr;
      table->size = static_cast<size_t>(n[0]);
      table->rgb.reserve(table->size * table->size * table->size * 3);
      continue;
    }
    if (startsWith(line, "DOMAIN_MIN") || startsWith(line, "DOMAIN_MAX")) {
      const std::vector<double> v = numbers(line.substr(10));
      const double expected = startsWith(line, "DOMAIN_MIN") ? 0.0 : 1.0;
      if (v.size() != 3 || std::any_of(v.begin(), v.end(), [&](double x) { return x != expected; })) return nullptr;
      continue;
    }
    const std::vector<double> v = numbers(line);
    if (v.size() != 3 || table->size == 0) return nullptr;  // a 1D table, or a keyword not known
    for (double x : v) table->rgb.push_back(static_cast<float>(x));
  }
  const size_t n = table->size;
  if (n == 0 || table->rgb.size() != n * n * n * 3) return nullptr;
  return table;
}

std::shared_ptr<const Adjustment::LookupTable> parse3dl(const std::vector<std::string_view>& lines) {
  if (lines.empty()) return nullptr;
  const std::vector<double> grid = numbers(lines[0]);
  const size_t n = grid.size();
  if (n < kMinSize || n > kMaxSize || lines.size() < 1 + n * n * n) return nullptr;
  std::vector<double> values;
  values.reserve(n * n * n * 3);
  double largest = 0;
  for (size_t i = 1; i <= n * n * n; ++i) {
    const std::vector<double> v = numbers(lines[i]);
    if (v.size() != 3) return nullptr;
    for (double x : v) {
      if (x < 0) return nullptr;
      largest = std::max(largest, x);
      values.push_back(x);
    }
  }
  // The output depth is not written down: the largest value shows it.
  double scale = 1023;
  for (double top : {4095.0, 16383.0, 65535.0})
    if (largest > scale) scale = top;
  if (largest > scale) return nullptr;
  auto table = std::make_shared<Adjustment::LookupTable>();
  table->size = n;
  table->rgb.resize(n * n * n * 3);
  // Lines run red slowest and blue fastest; the table keeps red fastest.
  for (size_t r = 0, line = 0; r < n; ++r)
    for (size_t g = 0; g < n; ++g)
      for (size_t b = 0; b < n; ++b, ++line)
        for (size_t c = 0; c < 3; ++c)
          table->rgb[((b * n + g) * n + r) * 3 + c] = static_cast<float>(values[line * 3 + c] / scale);
  return table;
}

}  // namespace

std::shared_ptr<const Adjustment::LookupTable> parseLookupTableFile(const uint8_t* text, uint64_t size) {
  if (!text || size == 0) return nullptr;
  const std::vector<std::string_view> lines = contentLines(text, size);
  const bool cube =
      std::any_of(lines.begin(), lines.end(), [](std::string_view l) { return startsWith(l, "LUT_3D_SIZE"); });
  return cube ? parseCube(lines) : parse3dl(lines);
}

}  // namespace engine
