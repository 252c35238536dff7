#include "tools/make_samples/block_letters.h"

#include <array>

namespace make_samples {
namespace {

struct Glyph {
  char c;
  std::array<const char*, kGlyphRows> rows;
};

// "#" marks a filled cell.
constexpr Glyph kGlyphs[] = {
    {'A', {".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
    {'B', {"####.", "#...#", "#...#", "####.", "#...#", "#...#", "####."}},
    {'C', {".###.", "#...#", "#....", "#....", "#....", "#...#", ".###."}},
    {'E', {"#####", "#....", "#....", "####.", "#....", "#....", "#####"}},
    {'G', {".###.", "#...#", "#....", "#.###", "#...#", "#...#", ".####"}},
    {'H', {"#...#", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
    {'I', {".###.", "..#..", "..#..", "..#..", "..#..", "..#..", ".###."}},
    {'K', {"#...#", "#..#.", "#.#..", "##...", "#.#..", "#..#.", "#...#"}},
    {'L', {"#....", "#....", "#....", "#....", "#....", "#....", "#####"}},
    {'M', {"#...#", "##.##", "#.#.#", "#.#.#", "#...#", "#...#", "#...#"}},
    {'N', {"#...#", "#...#", "##..#", "#.#.#", "#..##", "#...#", "#...#"}},
    {'P', {"####.", "#...#", "#...#", "####.", "#....", "#....", "#...."}},
    {'R', {"####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"}},
    {'S', {".####", "#....", "#....", ".###.", "....#", "....#", "####."}},
    {'T', {"#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."}},
    {'V', {"#...#", "#...#", "#...#", "#...#", "#...#", ".#.#.", "..#.."}},
    {'Y', {"#...#", "#...#", ".#.#.", "..#..", "..#..", "..#..", "..#.."}},
    {'1', {"..#..", ".##..", "..#..", "..#..", "..#..", "..#..", ".###."}},
    {'6', {"..##.", ".#...", "#....", "####.", "#...#", "#...#", ".###."}},
    {'8', {".###.", "#...#", "#...#", ".###.", "#...#", "#...#", ".###."}},
    {'-', {".....", ".....", ".....", "#####", ".....", ".....", "....."}},
};

constexpr int kAdvance = kGlyphColumns + 1;  // one empty column between characters

}  // namespace

bool glyphCell(char c, int column, int row) {
  if (column < 0 || column >= kGlyphColumns || row < 0 || row >= kGlyphRows) return false;
  for (const Glyph& g : kGlyphs) {
    if (g.c == c) return g.rows[static_cast<size_t>(row)][column] == '#';
  }
  return false;
}

bool textCovers(std::string_view text, int block, int x, int y) {
  if (x < 0 || y < 0 || block <= 0) return false;
  const int cellX = x / block;
  const int cellY = y / block;
  const auto index = static_cast<size_t>(cellX / kAdvance);
  if (index >= text.size()) return false;
  return glyphCell(text[index], cellX % kAdvance, cellY);
}

int textWidth(std::string_view text, int block) {
  if (text.empty()) return 0;
  return (static_cast<int>(text.size()) * kAdvance - 1) * block;
}

}  // namespace make_samples
