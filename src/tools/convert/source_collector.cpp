#include "tools/convert/source_collector.h"

#include <algorithm>
#include <cctype>
#include <set>
#include <system_error>

namespace convert_cli {

namespace fs = std::filesystem;

namespace {

std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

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

// Collects documents below `folder`. Links to folders are not followed, so a
// link cycle cannot make the walk endless; a folder that cannot be read is
// reported and the walk goes on with the rest.
void findDocuments(const fs::path& folder, std::vector<fs::path>& found, std::vector<SourceProblem>& problems) {
  std::error_code ec;
  fs::directory_iterator it(folder, ec);
  if (ec) {
    problems.push_back({folder.string(), "cannot read the folder: " + ec.message()});
    return;
  }
  std::vector<fs::path> subfolders;
  for (const fs::directory_iterator end; it != end; it.increment(ec)) {
    if (ec) {
      problems.push_back({folder.string(), "cannot read the folder: " + ec.message()});
      return;
    }
    std::error_code typeError;
    const bool isLink = it->is_symlink(typeError);
    if (it->is_directory(typeError)) {
      if (!isLink) subfolders.push_back(it->path());
    } else if (it->is_regular_file(typeError) && hasPhotoshopExtension(it->path())) {
      found.push_back(it->path());
    }
  }
  for (const auto& sub : subfolders) findDocuments(sub, found, problems);
}

void walkFolder(const fs::path& folder, CollectedSources& out, Deduplicator& seen) {
  std::vector<fs::path> found;
  findDocuments(folder, found, out.problems);
  std::sort(found.begin(), found.end());
  for (const auto& p : found)
    if (seen.firstTime(p)) out.documents.push_back({p, folder});
}

}  // namespace

bool hasPhotoshopExtension(const fs::path& path) {
  const std::string ext = lower(path.extension().string());
  return ext == ".psd" || ext == ".psb";
}

CollectedSources collectSources(const std::vector<std::string>& paths) {
  CollectedSources out;
  Deduplicator seen;
  for (const std::string& text : paths) {
    const fs::path p(text);
    std::error_code ec;
    const fs::file_status status = fs::status(p, ec);
    if (ec || !fs::exists(status)) {
      out.problems.push_back({text, "no such file or folder"});
    } else if (fs::is_directory(status)) {
      walkFolder(p, out, seen);
    } else if (seen.firstTime(p)) {
      out.documents.push_back({p, {}});
    }
  }
  return out;
}

}  // namespace convert_cli
