#include "engine/composite/composite_fixture.h"

#include "engine/composite/layer_composite.h"
#include "engine/io/mapped_file.h"
#include "engine/psd/psd_sections.h"
#include "engine/support/temp_folder.h"

namespace compositetest {

using namespace psdwriter;  // the documents are built with the project's writer

namespace {

Pixels compositeOf(const std::vector<uint8_t>& bytes, engine::MemoryBudget* budget, unsigned threads) {
  enginetest::TempFolder dir;
  return compositeFile(writeFile(dir.file("doc.psd"), bytes), budget, threads);
}

}  // namespace

Pixels compositeFile(const std::string& path, engine::MemoryBudget* budget, unsigned threads) {
  engine::MappedFile file(path);
  engine::PsdSections sections = engine::readPsdSections(file);
  engine::prepareLayerComposite(file, sections);
  std::vector<uint16_t> channels;
  for (uint16_t c = 0; c < sections.info.colorChannels; ++c) channels.push_back(c);
  if (sections.info.hasMergedTransparency) channels.push_back(sections.info.colorChannels);
  auto rows = engine::openLayerComposite(file, sections, channels, budget, threads);
  Pixels out;
  out.width = sections.info.width;
  out.height = sections.info.height;
  out.channels = static_cast<unsigned>(channels.size());
  const auto& f = rows->format();
  std::vector<uint8_t> row(f.rowBytes());
  const size_t plane = f.channelRowBytes();
  for (uint32_t y = 0; y < f.height; ++y) {
    rows->readRow(row.data());
    for (uint32_t x = 0; x < f.width; ++x) {
      for (size_t c = 0; c < channels.size(); ++c) {
        const uint8_t* p = row.data() + c * plane;
        out.samples.push_back(f.depth == 16 ? static_cast<uint16_t>(p[2 * x] << 8 | p[2 * x + 1]) : p[x]);
      }
    }
  }
  out.warnings = engine::compositeWarnings(*rows);
  return out;
}

Pixels composite(const LayeredPsd& doc, engine::MemoryBudget* budget, unsigned threads) {
  return compositeOf(doc.build(), budget, threads);
}

Pixels compositeBytes(const std::vector<uint8_t>& bytes, unsigned threads) {
  return compositeOf(bytes, nullptr, threads);
}

}  // namespace compositetest
