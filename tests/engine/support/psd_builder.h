#pragma once
// A small writer of Photoshop documents for tests: every compression of the
// merged image, PSD and PSB, and knobs to break each field.
#include <cstdint>
#include <string>
#include <vector>

namespace enginetest {

struct PsdBuilder {
  uint16_t version = 1;
  uint16_t mode = 3;  // RGB
  uint16_t depth = 8;
  uint32_t width = 4, height = 3;
  uint16_t channels = 3;
  std::vector<uint8_t> colorModeData;
  struct Resource {
    uint16_t id;
    std::vector<uint8_t> data;
  };
  std::vector<Resource> resources;
  bool layerSection = false;  // write a layer info with `layerCount`
  int16_t layerCount = 0;     // negative: the first extra channel is transparency
  uint16_t compression = 0;   // 0 raw, 1 RLE, 2 ZIP, 3 ZIP with prediction
  bool zipStreamPerPlane = false;
  // One plane per channel: height rows of packed big-endian samples.
  std::vector<std::vector<uint8_t>> planes;

  size_t rowBytes() const { return (size_t{width} * depth + 7) / 8; }
  // Fills `planes` with a deterministic pattern that has runs and noise.
  void fillPattern(uint32_t seed = 1);
  std::vector<uint8_t> build() const;
  // The merged image data alone (after the compression field).
  std::vector<uint8_t> imageData() const;
};

// Resource payloads.
std::vector<uint8_t> versionInfoResource(bool hasRealMergedData);
std::vector<uint8_t> alphaNamesResource(const std::vector<std::string>& names);
std::vector<uint8_t> resolutionResource(double ppi);

// PackBits encoding of one row, as the editor writes it.
std::vector<uint8_t> packBits(const uint8_t* row, size_t size);

// Writes bytes to a file; returns the path.
std::string writeFile(const std::string& path, const std::vector<uint8_t>& bytes);

}  // namespace enginetest
