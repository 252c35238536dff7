#include "fsutil/path_text.h"

#include "platform/failure.h"

namespace fsutil {
namespace {

// Replaces each non-overlapping pair of separators by one, left to right.
QString collapsePairs(QStringView text, QChar sep) {
  QString out;
  out.reserve(text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    out.append(text[i]);
    if (text[i] == sep && i + 1 < text.size() && text[i + 1] == sep) ++i;
  }
  return out;
}

}  // namespace

QString fileNameOf(const QString& path, PathStyle style) {
  const qsizetype p = path.lastIndexOf(platform::separator(style));
  return p < 0 ? path : path.mid(p + 1);
}

QString folderPathOf(const QString& path, PathStyle style) {
  // The position is kept as a signed 16-bit number: a separator beyond
  // position 32767 overflows it.
  constexpr qsizetype kLargestPosition = 32767;
  const qsizetype p = path.lastIndexOf(platform::separator(style));
  if (p < 0) return {};
  if (p + 1 > kLargestPosition) {
    throw platform::Failure(6, QStringLiteral("Overflow"));
  }
  return path.left(p + 1);
}

QString collapseSeparators(const QString& path, PathStyle style) {
  const QChar sep = platform::separator(style);
  if (style == PathStyle::Windows && !path.isEmpty() && path[0] == sep) {
    qsizetype k = 1;
    while (k < path.size() && path[k] == sep) ++k;
    return QString(2, sep) + collapsePairs(QStringView(path).mid(k), sep);
  }
  return collapsePairs(path, sep);
}

QString joinPath(const QString& folder, const QString& name, PathStyle style) {
  return collapseSeparators(folder + platform::separator(style) + name, style);
}

}  // namespace fsutil
