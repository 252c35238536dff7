#pragma once
// A failure raised by a platform operation or by the logic itself. It carries
// the description that the error report shows and a number that identifies
// the kind of failure (the numbers follow the classic runtime error numbers,
// so handlers can test for "permission denied" or "path not found").
#include <QString>
#include <exception>
#include <string>

namespace platform {

namespace error_code {
inline constexpr int kSubscriptOutOfRange = 9;
inline constexpr int kTypeMismatch = 13;
inline constexpr int kFileNotFound = 53;
inline constexpr int kPermissionDenied = 70;
inline constexpr int kPathNotFound = 76;
inline constexpr int kObjectNotSet = 91;
inline constexpr int kCannotCreateObject = 429;
inline constexpr int kAutomationError = 440;
inline constexpr int kDeviceIoError = 57;
inline constexpr int kBufferTooSmall = 20476;
}  // namespace error_code

class Failure : public std::exception {
 public:
  Failure(int code, QString description)
      : code_(code), description_(std::move(description)), utf8_(description_.toStdString()) {}

  int code() const noexcept { return code_; }
  const QString& description() const noexcept { return description_; }
  const char* what() const noexcept override { return utf8_.c_str(); }

 private:
  int code_;
  QString description_;
  std::string utf8_;
};

// The common failures, worded for a user.
Failure fileNotFound(const QString& path);
Failure pathNotFound(const QString& path);
Failure permissionDenied(const QString& path);
Failure typeMismatch();
Failure objectNotSet();

}  // namespace platform
