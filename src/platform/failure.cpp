/*
 * Builds the common Failure values, each pairing an error_code number with a user-facing
 * description; the ones that take a path append it after a colon, so the error report shows which
 * path failed.
 */
#include "platform/failure.h"

namespace platform {

Failure fileNotFound(const QString& path) {
  return {error_code::kFileNotFound, QStringLiteral("File not found: %1").arg(path)};
}

Failure pathNotFound(const QString& path) {
  return {error_code::kPathNotFound, QStringLiteral("Path not found: %1").arg(path)};
}

Failure permissionDenied(const QString& path) {
  return {error_code::kPermissionDenied, QStringLiteral("Permission denied: %1").arg(path)};
}

Failure typeMismatch() { return {error_code::kTypeMismatch, QStringLiteral("Type mismatch")}; }

Failure objectNotSet() {
  return {error_code::kObjectNotSet, QStringLiteral("Object variable or With block variable not set")};
}

}  // namespace platform
