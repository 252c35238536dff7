#pragma once
// The results this server wrote in its run, each with the document it is
// for. A server lives for one run of the window, which saves every result
// under its document's base name: two documents of one name saved into one
// folder would otherwise leave only the later one's PNG, and nobody told.
#include "engine/io/file_identity.h"

#include <QString>
#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace engine_server {

class RunResults {
 public:
  // Throws engine::Error when `destination` leads to a result this run wrote
  // for a document other than `source` (the same document saved again
  // loses nothing). Both are named as the caller spelled them.
  void refuseReplacingAnother(const QString& destination, const QString& source,
                              const std::optional<engine::FileIdentity>& sourceIdentity) const;

  // Records the file now at `destination` as the result of `source`.
  void add(const QString& destination, const QString& source,
           const std::optional<engine::FileIdentity>& sourceIdentity);

 private:
  // A file is still the result written when its identity, size and
  // modification time are all as they were right after writing: otherwise
  // it was rewritten since (or its identity went to another file), and it
  // is no longer this run's.
  struct Written {
    QString source;
    std::optional<engine::FileIdentity> sourceIdentity;
    int64_t size = 0;
    int64_t modifiedNs = 0;
  };
  struct Found {
    engine::FileIdentity identity;
    int64_t size = 0;
    int64_t modifiedNs = 0;
  };
  static std::optional<Found> lookAt(const QString& destination);
  const Written* writtenAt(const std::optional<Found>& found) const;

  std::map<engine::FileIdentity, Written> written_;
};

}  // namespace engine_server
