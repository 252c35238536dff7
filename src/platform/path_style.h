#pragma once
// Paths are texts whose separator depends on the platform. The helpers take
// the style as a parameter so that Windows-style examples ("C:\a\b.psd") stay
// testable on Linux beside native ones.
#include <QChar>
#include <QString>

namespace platform {

enum class PathStyle { Windows, Posix };

constexpr PathStyle nativePathStyle() {
#ifdef _WIN32
  return PathStyle::Windows;
#else
  return PathStyle::Posix;
#endif
}

inline QChar separator(PathStyle style) { return style == PathStyle::Windows ? QLatin1Char('\\') : QLatin1Char('/'); }

inline QString separatorText(PathStyle style) { return QString(separator(style)); }

}  // namespace platform
