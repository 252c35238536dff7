#pragma once
// Capital letters, a few digits and the hyphen drawn as 5 x 7 blocks, for
// spelling names on the sample pictures.
#include <string_view>

namespace make_samples {

inline constexpr int kGlyphColumns = 5;
inline constexpr int kGlyphRows = 7;

// Is the cell at (column, row) of the character's glyph filled? Characters
// without a glyph (and the space) are empty.
bool glyphCell(char c, int column, int row);

// Does the text, drawn with `block`-pixel cells and one empty column between
// characters, cover the point (x, y) measured from its top left corner?
bool textCovers(std::string_view text, int block, int x, int y);

// Width and height of the drawn text in pixels.
int textWidth(std::string_view text, int block);
inline int textHeight(int block) { return kGlyphRows * block; }

}  // namespace make_samples
