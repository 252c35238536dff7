// Feeds arbitrary bytes through the whole conversion: the document reader,
// the merged-image row sources, the colour conversion and the PNG writer
// (into a sink that only counts). Any failure must be an engine::Error.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/error.h"
#include "engine/io/mapped_file.h"
#include "engine/png/byte_sink.h"
#include "engine/png_conversion.h"
#include "engine/psd/psd_sections.h"

namespace {

class CountingSink final : public engine::ByteSink {
 public:
  void write(const uint8_t*, size_t size) override { bytes += size; }
  size_t bytes = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  try {
    engine::MappedFile file(std::vector<uint8_t>(data, data + size));
    const engine::PsdSections sections = engine::readPsdSections(file);
    CountingSink sink;
    engine::PngConversionOptions options;
    options.threads = 1;
    engine::convertToPng(file, sections, sink, options);
  } catch (const engine::Error&) {
    // Refusing a damaged document is the expected outcome.
  }
  return 0;
}
