#include "tools/engine_server/run_results.h"

#include "engine/base/error.h"
#include "tools/engine_server/native_path.h"

#include <sys/stat.h>

namespace engine_server {
namespace {

bool sameDocument(const QString& a, const std::optional<engine::FileIdentity>& aIdentity, const QString& b,
                  const std::optional<engine::FileIdentity>& bIdentity) {
  if (aIdentity && bIdentity) return *aIdentity == *bIdentity;
  return a == b;
}

}  // namespace

std::optional<RunResults::Found> RunResults::lookAt(const QString& destination) {
  struct stat st {};
  if (::stat(nativePath(destination).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  return Found{{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)},
               static_cast<int64_t>(st.st_size),
               static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

const RunResults::Written* RunResults::writtenAt(const std::optional<Found>& found) const {
  if (!found) return nullptr;
  const auto entry = written_.find(found->identity);
  if (entry == written_.end()) return nullptr;
  const Written& written = entry->second;
  if (written.size != found->size || written.modifiedNs != found->modifiedNs) return nullptr;
  return &written;
}

void RunResults::refuseReplacingAnother(const QString& destination, const QString& source,
                                        const std::optional<engine::FileIdentity>& sourceIdentity) const {
  const Written* written = writtenAt(lookAt(destination));
  if (!written || sameDocument(written->source, written->sourceIdentity, source, sourceIdentity)) return;
  throw engine::Error(QStringLiteral("Cannot save \"%1\": this run already wrote it as the result of \"%2\", and the "
                                     "result of \"%3\" would replace it. Rename one of the two documents, or convert "
                                     "them into different folders.")
                          .arg(destination, written->source, source)
                          .toStdString());
}

void RunResults::add(const QString& destination, const QString& source,
                     const std::optional<engine::FileIdentity>& sourceIdentity) {
  const std::optional<Found> found = lookAt(destination);
  if (!found) return;
  written_[found->identity] = Written{source, sourceIdentity, found->size, found->modifiedNs};
}

}  // namespace engine_server
