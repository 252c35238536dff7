#pragma once
// The three merged-image row sources behind openMergedImage(), one per
// compression family. Internal to the reader.
#include <memory>
#include <vector>

#include "engine/base/row_source.h"
#include "engine/psd/psd_sections.h"

namespace engine {

class MappedFile;

std::unique_ptr<RowSource> openRawRows(const MappedFile& file, const PsdSections& sections,
                                       const std::vector<uint16_t>& channels);
std::unique_ptr<RowSource> openRleRows(const MappedFile& file, const PsdSections& sections,
                                       const std::vector<uint16_t>& channels);
std::unique_ptr<RowSource> openZipRows(const MappedFile& file, const PsdSections& sections,
                                       const std::vector<uint16_t>& channels, bool prediction);

// Rows between two hand-backs of consumed file pages to the system.
constexpr uint32_t kReleaseEveryRows = 64;

}  // namespace engine
