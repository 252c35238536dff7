#include "tools/convert/source_collector.h"

#include <fnmatch.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <fstream>
#include <set>
#include <system_error>

namespace convert_cli {

namespace fs = std::filesystem;

namespace {

std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// The first bytes of every AppleDouble file.
constexpr std::array<char, 4> kAppleDoubleSignature = {0x00, 0x05, 0x16, 0x07};

// The same file reached twice (named twice, or inside two given folders) is
// converted once.
class Deduplicator {
 public:
  bool firstTime(const fs::path& p) {
    std::error_code ec;
    fs::path key = fs::weakly_canonical(p, ec);
    if (ec) key = fs::absolute(p, ec).lexically_normal();
    return seen_.insert(key.string()).second;
  }

 private:
  std::set<std::string> seen_;
};

// What a folder search keeps from what it meets.
class FolderSearch {
 public:
  FolderSearch(const std::vector<std::string>& excludes, CollectedSources& out) : excludes_(excludes), out_(out) {}

  // Collects documents below `folder`. Links to folders are not followed, so
  // a link cycle cannot make the walk endless; a folder that cannot be read is
  // reported and the walk goes on with the rest.
  void findDocuments(const fs::path& folder, std::vector<fs::path>& found) {
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    if (ec) {
      out_.problems.push_back({folder.string(), "cannot read the folder: " + ec.message()});
      return;
    }
    std::vector<fs::path> subfolders;
    for (const fs::directory_iterator end; it != end; it.increment(ec)) {
      if (ec) {
        out_.problems.push_back({folder.string(), "cannot read the folder: " + ec.message()});
        return;
      }
      std::error_code typeError;
      const bool isLink = it->is_symlink(typeError);
      if (it->is_directory(typeError)) {
        if (isLink || isExcluded(it->path(), excludes_)) continue;
        if (it->path().filename() == kMacMetadataFolder) {
          countMetadataIn(it->path());
        } else {
          subfolders.push_back(it->path());
        }
      } else if (it->is_regular_file(typeError) && hasPhotoshopExtension(it->path())) {
        if (isExcluded(it->path(), excludes_)) continue;
        if (isAppleDouble(it->path())) {
          ++out_.macMetadataSkipped;
        } else {
          found.push_back(it->path());
        }
      }
    }
    for (const auto& sub : subfolders) findDocuments(sub, found);
  }

 private:
  // Everything in a metadata folder is metadata; the files that would have
  // been taken for documents are counted so the summary can say why they
  // were not converted. Nothing there is worth a problem report.
  void countMetadataIn(const fs::path& folder) {
    std::error_code ec;
    fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec);
    for (const fs::recursive_directory_iterator end; !ec && it != end; it.increment(ec)) {
      std::error_code typeError;
      if (it->is_regular_file(typeError) && hasPhotoshopExtension(it->path()) && !isExcluded(it->path(), excludes_))
        ++out_.macMetadataSkipped;
    }
  }

  const std::vector<std::string>& excludes_;
  CollectedSources& out_;
};

void walkFolder(const fs::path& folder, CollectedSources& out, Deduplicator& seen,
                const std::vector<std::string>& excludes) {
  std::vector<fs::path> found;
  FolderSearch(excludes, out).findDocuments(folder, found);
  std::sort(found.begin(), found.end());
  for (const auto& p : found)
    if (seen.firstTime(p)) out.documents.push_back({p, folder});
}

bool matches(const std::string& pattern, const std::string& text) {
  return ::fnmatch(pattern.c_str(), text.c_str(), 0) == 0;
}

}  // namespace

bool hasPhotoshopExtension(const fs::path& path) {
  const std::string ext = lower(path.extension().string());
  return ext == ".psd" || ext == ".psb";
}

bool isAppleDouble(const fs::path& file) {
  if (file.filename().string().rfind("._", 0) != 0) return false;
  std::ifstream in(file, std::ios::binary);
  std::array<char, kAppleDoubleSignature.size()> start{};
  return in.read(start.data(), start.size()) && start == kAppleDoubleSignature;
}

bool isExcluded(const fs::path& path, const std::vector<std::string>& excludes) {
  if (excludes.empty()) return false;
  // "art/" names the same folder as "art".
  std::string whole = path.string();
  while (whole.size() > 1 && whole.back() == '/') whole.pop_back();
  const std::string name = fs::path(whole).filename().string();
  for (const std::string& pattern : excludes) {
    const bool againstWhole = pattern.find('/') != std::string::npos;
    if (matches(pattern, againstWhole ? whole : name)) return true;
  }
  return false;
}

CollectedSources collectSources(const std::vector<std::string>& paths, const std::vector<std::string>& excludes) {
  CollectedSources out;
  Deduplicator seen;
  for (const std::string& text : paths) {
    const fs::path p(text);
    if (isExcluded(p, excludes)) continue;
    std::error_code ec;
    const fs::file_status status = fs::status(p, ec);
    if (ec || !fs::exists(status)) {
      out.problems.push_back({text, "no such file or folder"});
    } else if (fs::is_directory(status)) {
      walkFolder(p, out, seen, excludes);
    } else if (seen.firstTime(p)) {
      out.documents.push_back({p, {}});
    }
  }
  return out;
}

}  // namespace convert_cli
