#include "engine/png_conversion.h"

#include <algorithm>
#include <thread>

#include "engine/base/memory_budget.h"
#include "engine/color/row_converter.h"
#include "engine/composite/layer_composite.h"
#include "engine/document_rows.h"
#include "engine/png/png_writer.h"

namespace engine {
namespace {

// Rows handed to the PNG writer per call: enough to keep calls few, small
// enough that the batch stays far below the writer's own strips.
constexpr size_t kBatchBytes = size_t{256} << 10;

}  // namespace

std::vector<std::string> convertToPng(const MappedFile& file, const PsdSections& sections, ByteSink& sink,
                                      const PngConversionOptions& options) {
  MemoryBudget budget(options.memoryBudget);
  RowConverter converter(sections, file);
  const unsigned threads =
      options.threads > 0 ? static_cast<unsigned>(options.threads) : std::max(1u, std::thread::hardware_concurrency());
  auto rows = openDocumentRows(file, sections, converter.sourceChannels(), options.forceComposite, &budget, threads);
  PngImageSpec spec = converter.spec();
  spec.interlaced = options.interlaced;
  PngWriter writer(sink, spec, options.threads);

  const uint32_t height = spec.height;
  const size_t pngRow = writer.rowBytes();
  const uint32_t batch = static_cast<uint32_t>(std::max<size_t>(1, std::min<size_t>(height, kBatchBytes / pngRow)));
  std::vector<uint8_t> sourceRow(rows->format().rowBytes());
  std::vector<uint8_t> pngRows(pngRow * batch);
  for (uint32_t y = 0; y < height;) {
    const uint32_t n = std::min(batch, height - y);
    for (uint32_t i = 0; i < n; ++i) {
      rows->readRow(sourceRow.data());
      converter.convert(sourceRow.data(), pngRows.data() + i * pngRow);
    }
    writer.writeRows(pngRows.data(), n);
    y += n;
  }
  writer.finish();
  std::vector<std::string> warnings = converter.warnings();
  for (auto& w : compositeWarnings(*rows)) warnings.push_back(std::move(w));
  return warnings;
}

}  // namespace engine
