#pragma once
// The corpus manifest (manifest.tsv beside the real documents): one row per
// document with what an independent decoder read from it.
#include <ostream>
#include <string>
#include <vector>

namespace enginetest {

struct ManifestRow {
  std::string file;    // below files/
  bool known = false;  // false when the independent decoder failed on it
  int version = 0, mode = 0, depth = 0, channels = 0, width = 0, height = 0, compression = 0;
  std::string realMerged;  // "yes", "no", "unknown"
  bool transparency = false, iccProfile = false;
  int layers = 0;
  std::string mergedSha256;
};

std::string corpusDir();
std::vector<ManifestRow> readManifest();
// A gtest-safe name for a row ("colormodes/4x4_8bit_lab.psd" -> "colormodes_4x4_8bit_lab_psd").
std::string testName(const ManifestRow& row);
// Lets gtest print a row as its file name.
inline void PrintTo(const ManifestRow& row, std::ostream* os) { *os << row.file; }

}  // namespace enginetest
