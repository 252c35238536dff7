#pragma once
// The system's set of fonts as the font file inspector sees it: whether a
// family is offered, and fonts registered from a file for this process only.
#include <QString>

namespace platform {

class FontRegistry {
 public:
  virtual ~FontRegistry() = default;

  // Is a font family of exactly this name (case-sensitive) available now?
  // Never raises: a registry that cannot answer says false.
  virtual bool isFamilyAvailable(const QString& family) = 0;

  // Registers the font file for this process until removeTemporaryFont is
  // called with the same path; true when the file was accepted.
  virtual bool addTemporaryFont(const QString& path) = 0;

  // Undoes the most recent successful addTemporaryFont of this path; does
  // nothing when the path was not added.
  virtual void removeTemporaryFont(const QString& path) = 0;
};

}  // namespace platform
