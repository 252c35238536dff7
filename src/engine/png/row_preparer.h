#pragma once
// Turns rows in a producer's own layout (a document's planar channels, say)
// into PNG rows. A PNG writer given one takes rows in that layout and turns
// them into PNG rows on its compressing threads, strip by strip, so that the
// thread producing rows only reads and decodes: the conversion spreads over
// every core with the compression instead of holding up one thread.
#include <cstddef>
#include <cstdint>

namespace engine {

class RowPreparer {
 public:
  virtual ~RowPreparer() = default;
  // Bytes of one row in the producer's layout.
  virtual size_t sourceRowBytes() const = 0;
  // One source row to one PNG row. Called from several threads at once, so
  // it must keep no state of its own between calls.
  virtual void prepare(const uint8_t* sourceRow, uint8_t* pngRow) const = 0;
};

}  // namespace engine
