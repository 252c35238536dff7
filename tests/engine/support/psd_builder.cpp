#include "engine/support/psd_builder.h"

#include <zlib.h>

#include <fstream>
#include <stdexcept>

namespace enginetest {
namespace {

void put16(std::vector<uint8_t>& o, uint32_t v) {
  o.push_back(uint8_t(v >> 8));
  o.push_back(uint8_t(v));
}
void put32(std::vector<uint8_t>& o, uint32_t v) {
  put16(o, v >> 16);
  put16(o, v & 0xffff);
}
void put64(std::vector<uint8_t>& o, uint64_t v) {
  put32(o, uint32_t(v >> 32));
  put32(o, uint32_t(v));
}
void append(std::vector<uint8_t>& o, const std::vector<uint8_t>& d) { o.insert(o.end(), d.begin(), d.end()); }

std::vector<uint8_t> deflate(const std::vector<uint8_t>& raw) {
  uLongf size = compressBound(raw.size());
  std::vector<uint8_t> out(size);
  if (compress2(out.data(), &size, raw.data(), raw.size(), 6) != Z_OK) throw std::runtime_error("compress2");
  out.resize(size);
  return out;
}

// Delta-codes one row as "ZIP with prediction" stores it.
void predictRow(uint8_t* row, uint32_t width, uint16_t depth) {
  if (depth == 8) {
    for (uint32_t x = width - 1; x >= 1; --x) row[x] = uint8_t(row[x] - row[x - 1]);
  } else if (depth == 16) {
    for (uint32_t x = width - 1; x >= 1; --x) {
      const uint16_t cur = uint16_t(row[2 * x] << 8 | row[2 * x + 1]);
      const uint16_t prev = uint16_t(row[2 * x - 2] << 8 | row[2 * x - 1]);
      const uint16_t d = uint16_t(cur - prev);
      row[2 * x] = uint8_t(d >> 8);
      row[2 * x + 1] = uint8_t(d);
    }
  } else if (depth == 32) {
    std::vector<uint8_t> planes(size_t{width} * 4);
    for (uint32_t x = 0; x < width; ++x)
      for (int b = 0; b < 4; ++b) planes[size_t(b) * width + x] = row[size_t{x} * 4 + b];
    for (size_t i = planes.size() - 1; i >= 1; --i) planes[i] = uint8_t(planes[i] - planes[i - 1]);
    std::copy(planes.begin(), planes.end(), row);
  }
}

}  // namespace

std::vector<uint8_t> packBits(const uint8_t* row, size_t size) {
  std::vector<uint8_t> out;
  size_t i = 0;
  while (i < size) {
    size_t run = 1;
    while (i + run < size && run < 128 && row[i + run] == row[i]) ++run;
    if (run >= 2) {
      out.push_back(uint8_t(int8_t(1 - int(run))));
      out.push_back(row[i]);
      i += run;
      continue;
    }
    size_t lit = 1;
    while (i + lit < size && lit < 128 && !(i + lit + 1 < size && row[i + lit] == row[i + lit + 1])) ++lit;
    out.push_back(uint8_t(lit - 1));
    out.insert(out.end(), row + i, row + i + lit);
    i += lit;
  }
  return out;
}

void PsdBuilder::fillPattern(uint32_t seed) {
  planes.assign(channels, std::vector<uint8_t>(rowBytes() * height));
  uint32_t s = seed * 2654435761u + 12345;
  for (uint16_t c = 0; c < channels; ++c) {
    auto& p = planes[c];
    for (size_t i = 0; i < p.size(); ++i) {
      s = s * 1103515245u + 12345u;
      // Long runs in the first third of each row, noise after.
      const size_t inRow = i % rowBytes();
      p[i] = inRow < rowBytes() / 3 ? uint8_t(c * 40 + (i / rowBytes()) % 7) : uint8_t(s >> 16);
    }
    if (depth == 32) {
      // Keep floats finite and mostly in 0..1: exponent byte near 0x3f.
      for (size_t i = 0; i < p.size(); i += 4) p[i] = uint8_t(0x3e + (p[i] & 1));
    }
  }
}

std::vector<uint8_t> PsdBuilder::imageData() const {
  std::vector<uint8_t> o;
  const size_t rb = rowBytes();
  if (compression == 0) {
    for (const auto& p : planes) append(o, p);
  } else if (compression == 1) {
    std::vector<std::vector<uint8_t>> rows;
    for (const auto& p : planes)
      for (uint32_t y = 0; y < height; ++y) rows.push_back(packBits(p.data() + y * rb, rb));
    for (const auto& r : rows) {
      if (version == 2) {
        put32(o, uint32_t(r.size()));
      } else {
        put16(o, uint32_t(r.size()));
      }
    }
    for (const auto& r : rows) append(o, r);
  } else {
    std::vector<std::vector<uint8_t>> coded;
    for (auto p : planes) {
      if (compression == 3)
        for (uint32_t y = 0; y < height; ++y) predictRow(p.data() + y * rb, width, depth);
      coded.push_back(p);
    }
    if (zipStreamPerPlane) {
      for (const auto& p : coded) append(o, deflate(p));
    } else {
      std::vector<uint8_t> all;
      for (const auto& p : coded) append(all, p);
      append(o, deflate(all));
    }
  }
  return o;
}

std::vector<uint8_t> PsdBuilder::build() const {
  std::vector<uint8_t> o = {'8', 'B', 'P', 'S'};
  put16(o, version);
  o.insert(o.end(), 6, 0);
  put16(o, channels);
  put32(o, height);
  put32(o, width);
  put16(o, depth);
  put16(o, mode);
  put32(o, uint32_t(colorModeData.size()));
  append(o, colorModeData);

  std::vector<uint8_t> res;
  for (const auto& r : resources) {
    append(res, {'8', 'B', 'I', 'M'});
    put16(res, r.id);
    put16(res, 0);  // empty name, padded
    put32(res, uint32_t(r.data.size()));
    append(res, r.data);
    if (r.data.size() % 2) res.push_back(0);
  }
  put32(o, uint32_t(res.size()));
  append(o, res);

  std::vector<uint8_t> layers;
  if (layerSection) {
    std::vector<uint8_t> info;
    put16(info, uint16_t(layerCount));
    info.insert(info.end(), 2, 0);  // stands in for the layer records
    if (version == 2) put64(layers, info.size()); else put32(layers, uint32_t(info.size()));
    append(layers, info);
    put32(layers, 0);  // global layer mask info
  }
  if (version == 2) put64(o, layers.size()); else put32(o, uint32_t(layers.size()));
  append(o, layers);

  put16(o, compression);
  append(o, imageData());
  return o;
}

std::vector<uint8_t> versionInfoResource(bool hasRealMergedData) {
  std::vector<uint8_t> o;
  put32(o, 1);
  o.push_back(hasRealMergedData ? 1 : 0);
  put32(o, 0);  // writer name: empty Unicode string
  put32(o, 0);  // reader name
  put32(o, 1);
  return o;
}

std::vector<uint8_t> alphaNamesResource(const std::vector<std::string>& names) {
  std::vector<uint8_t> o;
  for (const auto& n : names) {
    o.push_back(uint8_t(n.size()));
    o.insert(o.end(), n.begin(), n.end());
  }
  return o;
}

std::vector<uint8_t> resolutionResource(double ppi) {
  std::vector<uint8_t> o;
  const uint32_t fixed = uint32_t(ppi * 65536.0);
  put32(o, fixed);
  put16(o, 1);
  put16(o, 1);
  put32(o, fixed);
  put16(o, 1);
  put16(o, 1);
  return o;
}

std::string writeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path);
  return path;
}

}  // namespace enginetest
