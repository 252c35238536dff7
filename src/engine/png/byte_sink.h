#pragma once
// Where encoded bytes go. The PNG writer only ever appends, in order, so a
// sink can be a file, a socket or memory. A sink reports a failure by
// throwing; the writer lets the exception through to its caller unchanged.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine {

class ByteSink {
 public:
  virtual ~ByteSink() = default;
  virtual void write(const uint8_t* data, size_t size) = 0;
};

// Collects everything in memory: for small images and for tests.
class VectorSink final : public ByteSink {
 public:
  void write(const uint8_t* data, size_t size) override { bytes.insert(bytes.end(), data, data + size); }
  std::vector<uint8_t> bytes;
};

}  // namespace engine
