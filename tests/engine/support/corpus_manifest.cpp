#include "engine/support/corpus_manifest.h"

#include "support/corpus.h"

#include <cctype>
#include <fstream>
#include <sstream>

namespace enginetest {

std::string corpusDir() { return testsupport::corpusDir(); }

std::vector<ManifestRow> readManifest() {
  std::vector<ManifestRow> rows;
  if (!testsupport::corpusPresent()) return rows;
  std::ifstream in(corpusDir() + "/manifest.tsv");
  std::string line;
  std::getline(in, line);  // column names
  while (std::getline(in, line)) {
    std::vector<std::string> f;
    std::stringstream ss(line);
    std::string cell;
    while (std::getline(ss, cell, '\t')) f.push_back(cell);
    if (f.empty() || f[0].empty()) continue;
    ManifestRow r;
    r.file = f[0];
    r.known = f.size() >= 13 && f[1] != "?";
    if (r.known) {
      r.version = std::stoi(f[1]);
      r.mode = std::stoi(f[2]);
      r.depth = std::stoi(f[3]);
      r.channels = std::stoi(f[4]);
      r.width = std::stoi(f[5]);
      r.height = std::stoi(f[6]);
      r.compression = std::stoi(f[7]);
      r.realMerged = f[8];
      r.transparency = f[9] == "yes";
      r.iccProfile = f[10] == "yes";
      r.layers = std::stoi(f[11]);
      r.mergedSha256 = f[12];
    }
    rows.push_back(r);
  }
  return rows;
}

std::string testName(const ManifestRow& row) {
  std::string name;
  for (char ch : row.file) name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
  return name;
}

}  // namespace enginetest
