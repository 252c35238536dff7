// Feeds arbitrary bytes through the whole conversion: the document reader,
// the merged-image row sources, the colour conversion and the PNG writer
// (into a sink that only counts). A document with layers is converted a
// second time from its layers, so the compositor sees every input too. Any
// failure must be an engine::Error.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/base/error.h"
#include "engine/composite/layer_composite.h"
#include "engine/document_rows.h"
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

// Converts as a document opened for saving would be.
void convert(const engine::MappedFile& file, engine::PsdSections sections, bool forceComposite) {
  if (engine::needsComposite(sections, forceComposite)) engine::prepareLayerComposite(file, sections);
  CountingSink sink;
  engine::PngConversionOptions options;
  options.threads = 1;
  options.forceComposite = forceComposite;
  engine::convertToPng(file, sections, sink, options);
}

}  // namespace

// Compositing renders every pixel of the canvas: a tiny input that claims a
// huge canvas would stall the fuzzer, not find anything new.
constexpr uint64_t kMaxCompositedPixels = uint64_t{1} << 22;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  try {
    engine::MappedFile file(std::vector<uint8_t>(data, data + size));
    const engine::PsdSections sections = engine::readPsdSections(file);
    const bool small = uint64_t{sections.info.width} * sections.info.height <= kMaxCompositedPixels;
    for (bool forceComposite : {false, true}) {
      if (forceComposite && (sections.info.layerCount == 0 || !small)) break;
      try {
        convert(file, sections, forceComposite);
      } catch (const engine::Error&) {
        // Refusing a damaged document is the expected outcome.
      }
    }
  } catch (const engine::Error&) {
    // Not a document: refused before anything was converted.
  }
  return 0;
}
