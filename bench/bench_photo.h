#pragma once
// A photograph for the benchmark documents, read from a binary 8-bit PPM
// (P6): real sensor noise and real detail, which no drawn picture has.
#include <cstdint>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace bench {

class Photo {
 public:
  Photo() = default;

  // Throws std::runtime_error, naming the file, for anything but a P6 PPM
  // with a maximum value of 255 and sides of 1 to `limit` pixels.
  static Photo readPpm(const std::string& path, uint32_t limit) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot open " + path);
    std::string magic;
    uint64_t width = 0, height = 0, maxValue = 0;
    in >> magic;
    skipComments(in);
    in >> width;
    skipComments(in);
    in >> height;
    skipComments(in);
    in >> maxValue;
    if (!in || magic != "P6" || maxValue != 255 || width == 0 || height == 0 || width > limit || height > limit)
      throw std::runtime_error(path + " is not an 8-bit binary PPM (P6) of at most " + std::to_string(limit) +
                               " pixels a side");
    in.get();  // the single whitespace before the samples
    Photo p;
    p.width_ = static_cast<uint32_t>(width);
    p.height_ = static_cast<uint32_t>(height);
    p.rgb_.resize(width * height * 3);
    in.read(reinterpret_cast<char*>(p.rgb_.data()), static_cast<std::streamsize>(p.rgb_.size()));
    if (in.gcount() != static_cast<std::streamsize>(p.rgb_.size())) throw std::runtime_error(path + " is cut short");
    return p;
  }

  bool empty() const { return rgb_.empty(); }
  uint32_t width() const { return width_; }
  uint32_t height() const { return height_; }
  uint8_t sample(uint32_t x, uint32_t y, int channel) const {
    return rgb_[(size_t{y} * width_ + x) * 3 + static_cast<size_t>(channel)];
  }

 private:
  static void skipComments(std::ifstream& in) {
    in >> std::ws;
    while (in.peek() == '#') {
      std::string line;
      std::getline(in, line);
      in >> std::ws;
    }
  }

  uint32_t width_ = 0, height_ = 0;
  std::vector<uint8_t> rgb_;
};

}  // namespace bench
