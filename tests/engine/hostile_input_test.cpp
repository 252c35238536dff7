// Damaged and truncated documents: each must fail with an engine::Error at
// open or save - no crash, no hang, no output file.
#include <gtest/gtest.h>
#include "support/corpus.h"

#include <zlib.h>
#include <iostream>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "engine/document.h"
#include "engine/io/mapped_file.h"
#include "engine/png/byte_sink.h"
#include "engine/png_conversion.h"
#include "engine/psd/psd_sections.h"
#include "engine/support/corpus_manifest.h"
#include "engine/support/temp_folder.h"
#include "psd_writer/psd_builder.h"

namespace enginetest {

using psdwriter::PsdBuilder;
using psdwriter::resolutionResource;
using psdwriter::writeFile;

namespace {

namespace fs = std::filesystem;

void put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (24 - 8 * i));
}
void put16(std::vector<uint8_t>& b, size_t at, uint16_t v) {
  b[at] = uint8_t(v >> 8);
  b[at + 1] = uint8_t(v);
}

// Opens and converts `path`; returns the Error's message or "" on success.
// Any other exception fails the test.
std::string convert(const std::string& path, const std::string& out) {
  try {
    auto doc = engine::Document::open(path);
    doc->saveAsPng(out);
  } catch (const engine::Error& e) {
    return e.what();
  }
  return "";
}

PsdBuilder rgb(uint16_t compression) {
  PsdBuilder b;
  b.width = 16;
  b.height = 8;
  b.compression = compression;
  b.fillPattern();
  return b;
}

// Offset of the merged image data (after the compression field) in a
// builder's document without resources, colour data or layers.
constexpr size_t kImageDataAt = 26 + 4 + 4 + 4 + 2;

struct DamagedCase {
  const char* name;
  std::function<std::vector<uint8_t>()> make;
  const char* expected;  // part of the message
};

std::vector<uint8_t> zipBomb() {
  // 16 MiB of zeros (16 KiB packed) claim to be a 4096 x 4096 RGB image
  // (48 MiB): the data runs out long before the image does.
  PsdBuilder b;
  b.width = 4096;
  b.height = 4096;
  b.compression = 2;
  std::vector<uint8_t> zeros(size_t{16} << 20, 0);
  uLongf size = compressBound(zeros.size());
  std::vector<uint8_t> packed(size);
  compress2(packed.data(), &size, zeros.data(), zeros.size(), 1);
  packed.resize(size);
  b.planes = {};
  b.compression = 0;
  auto bytes = b.build();  // header and empty raw data
  put16(bytes, kImageDataAt - 2, 2);
  bytes.insert(bytes.end(), packed.begin(), packed.end());
  return bytes;
}

// clang-format off
const DamagedCase kDamaged[] = {
    {"bad signature", [] { auto b = rgb(0).build(); b[0] = 'X'; return b; }, "not a Photoshop document"},
    {"version 3", [] { auto b = rgb(0).build(); put16(b, 4, 3); return b; }, "version 3"},
    {"no channels", [] { auto b = rgb(0).build(); put16(b, 12, 0); return b; }, "channels"},
    {"57 channels, data for 3", [] { auto b = rgb(0).build(); put16(b, 12, 57); return b; }, "truncated"},
    {"60000 channels, data for 3", [] { auto b = rgb(1).build(); put16(b, 12, 60000); return b; }, "truncated"},
    {"zero width", [] { auto b = rgb(0).build(); put32(b, 18, 0); return b; }, "pixels"},
    {"PSD wider than 30000", [] { auto b = rgb(0).build(); put32(b, 18, 30001); return b; }, "30000"},
    {"PSB taller than 300000", [] { auto p = rgb(0); p.version = 2; auto b = p.build(); put32(b, 14, 300001); return b; }, "300000"},
    {"huge raw image", [] { auto b = rgb(0).build(); put32(b, 18, 30000); put32(b, 14, 30000); return b; }, "truncated"},
    {"depth 7", [] { auto b = rgb(0).build(); put16(b, 22, 7); return b; }, "bits per channel"},
    {"mode 5", [] { auto b = rgb(0).build(); put16(b, 24, 5); return b; }, "colour mode 5"},
    {"1-bit RGB", [] { auto b = rgb(0).build(); put16(b, 22, 1); return b; }, "not a combination"},
    {"RGB with two channels", [] { auto p = rgb(0); p.channels = 2; p.fillPattern(); return p.build(); }, "needs 3 channels"},
    {"indexed without palette", [] { auto p = rgb(0); p.mode = 2; p.channels = 1; p.fillPattern(); return p.build(); }, "palette"},
    {"colour data past the end", [] { auto b = rgb(0).build(); put32(b, 26, 0x7fffffff); return b; }, "colour mode data"},
    {"resources past the end", [] { auto b = rgb(0).build(); put32(b, 30, 1000000); return b; }, "image resources"},
    {"resource block past its section", [] {
       auto p = rgb(0);
       p.resources.push_back({1005, resolutionResource(72)});
       auto b = p.build();
       put32(b, 30 + 4 + 8, 5000);  // the block's data length
       return b;
     }, "damaged"},
    {"layer section past the end", [] { auto b = rgb(0).build(); put32(b, 34, 0x40000000); return b; }, "layer and mask"},
    {"compression 9", [] { auto b = rgb(0).build(); put16(b, kImageDataAt - 2, 9); return b; }, "compression 9"},
    {"raw data short", [] { auto b = rgb(0).build(); b.resize(b.size() - 1); return b; }, "truncated"},
    {"RLE table short", [] { auto b = rgb(1).build(); b.resize(kImageDataAt + 10); return b; }, "RLE row table"},
    {"RLE counts past the end", [] { auto b = rgb(1).build(); put16(b, kImageDataAt, 60000); return b; }, "RLE rows"},
    {"RLE row too short", [] {
       auto p = rgb(1);
       auto b = p.build();
       // First row: one literal byte instead of a full row; the lost bytes go to the next row's count.
       const uint16_t first = uint16_t(b[kImageDataAt] << 8 | b[kImageDataAt + 1]);
       put16(b, kImageDataAt, 2);
       put16(b, kImageDataAt + 2, uint16_t((b[kImageDataAt + 2] << 8 | b[kImageDataAt + 3]) + first - 2));
       b[kImageDataAt + 2 * 24] = 0;  // a literal of one byte
       return b;
     }, "RLE row 0"},
    {"ZIP data corrupt", [] { auto b = rgb(2).build(); for (size_t i = kImageDataAt + 2; i < b.size(); ++i) b[i] ^= 0x5a; return b; }, "ZIP"},
    {"ZIP data short", [] { auto b = rgb(3).build(); b.resize(b.size() - 20); return b; }, "ZIP"},
    {"ZIP bomb", zipBomb, "ZIP"},
};
// clang-format on

TEST(HostileInput, DamagedDocumentsFailWithAMessage) {
  TempFolder dir;
  for (const auto& c : kDamaged) {
    SCOPED_TRACE(c.name);
    const std::string path = writeFile(dir.file("damaged.psd"), c.make());
    const std::string message = convert(path, dir.file("out.png"));
    EXPECT_NE(message.find(c.expected), std::string::npos) << "message: " << message;
    EXPECT_FALSE(fs::exists(dir.file("out.png")));
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"damaged.psd"});
  }
}

// The whole conversion on bytes in memory (the file handling around it is
// covered by the damaged-file cases): the PNG, or the Error's message.
std::pair<std::vector<uint8_t>, std::string> convertBytes(const std::vector<uint8_t>& bytes) {
  try {
    engine::MappedFile file(bytes);
    const auto sections = engine::readPsdSections(file);
    engine::VectorSink sink;
    engine::PngConversionOptions options;
    options.threads = 1;
    engine::convertToPng(file, sections, sink, options);
    return {sink.bytes, ""};
  } catch (const engine::Error& e) {
    return {{}, e.what()};
  }
}

std::vector<uint8_t> readAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Every prefix of a few small real documents, and of synthetic ones in each
// compression, fails cleanly - or, where only trailing bytes are cut, gives
// exactly the PNG of the whole file.
TEST(HostileInput, EveryPrefixOfADocumentFailsCleanly) {
  TempFolder dir;
  std::vector<std::pair<std::string, std::vector<uint8_t>>> documents;
  if (testsupport::corpusPresent()) {
    for (const char* name : {"colormodes/4x4_8bit_index_color.psd", "colormodes/4x4_16bit_lab.psd",
                             "colormodes/4x4_1bit_bitmap.psd", "16bit5x5.psb", "transparentbg.psd", "gray0.psb"})
      documents.emplace_back(name, readAll(corpusDir() + "/files/" + name));
  } else {
    // The synthetic documents below still run; only the real ones are left out.
    if (testsupport::corpusRequired()) FAIL() << testsupport::corpusMissingMessage();
    std::cerr << "real documents left out: " << testsupport::corpusMissingMessage() << "\n";
  }
  for (uint16_t compression : {0, 1, 2, 3}) documents.emplace_back("synthetic", rgb(compression).build());

  for (const auto& [name, bytes] : documents) {
    SCOPED_TRACE(name);
    const auto [whole, failure] = convertBytes(bytes);
    ASSERT_EQ(failure, "");
    const size_t stride = bytes.size() / 2000 + 1;
    for (size_t n = 0; n < bytes.size(); n += (n < 64 ? 1 : stride)) {
      const auto [png, message] = convertBytes(std::vector<uint8_t>(bytes.begin(), bytes.begin() + long(n)));
      if (message.empty()) {
        EXPECT_EQ(png, whole) << "prefix of " << n << " bytes";
      }
    }
  }
  // And through the file-based front door, with nothing left behind.
  const auto& bytes = documents.front().second;
  for (size_t n : {size_t{0}, size_t{4}, size_t{30}, bytes.size() / 2, bytes.size() - 1}) {
    const std::string path =
        writeFile(dir.file("prefix.psd"), std::vector<uint8_t>(bytes.begin(), bytes.begin() + long(n)));
    EXPECT_NE(convert(path, dir.file("prefix.png")), "") << n;
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"prefix.psd"});
  }
}

}  // namespace
}  // namespace enginetest
