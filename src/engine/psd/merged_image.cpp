#include "engine/psd/merged_image.h"

#include <string>

#include "engine/base/error.h"
#include "engine/psd/merged_row_sources.h"

namespace engine {

std::unique_ptr<RowSource> openMergedImage(const MappedFile& file, const PsdSections& sections,
                                           const std::vector<uint16_t>& channels) {
  for (uint16_t c : channels) {
    if (c >= sections.info.channels)
      throw Error("Internal error: channel " + std::to_string(c) + " requested from a document with " +
                  std::to_string(sections.info.channels) + " channels.");
  }
  switch (sections.info.compression) {
    case Compression::Raw:
      return openRawRows(file, sections, channels);
    case Compression::Rle:
      return openRleRows(file, sections, channels);
    case Compression::Zip:
      return openZipRows(file, sections, channels, false);
    case Compression::ZipPrediction:
      return openZipRows(file, sections, channels, true);
  }
  throw Error("The merged image uses an unknown compression.");
}

}  // namespace engine
