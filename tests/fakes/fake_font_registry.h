#pragma once
// A font registry in memory: the families that are available, and for each
// font file the families that adding it makes available. Counts what the
// logic asks of it.
#include "platform/font_registry.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

namespace fakes {

class FakeFontRegistry final : public platform::FontRegistry {
 public:
  // Families offered without anything added.
  QSet<QString> installedFamilies;
  // Families that a successful add of the path offers until it is removed.
  QHash<QString, QStringList> familiesOfFile;
  // When false, every add fails.
  bool acceptAdds = true;

  QStringList addedPaths;    // every successful add, in order
  QStringList removedPaths;  // every remove, in order
  QStringList askedFamilies;

  bool isFamilyAvailable(const QString& family) override;
  bool addTemporaryFont(const QString& path) override;
  void removeTemporaryFont(const QString& path) override;

  // Paths added and not yet removed.
  QStringList registered() const { return registered_; }

 private:
  QStringList registered_;
};

}  // namespace fakes
