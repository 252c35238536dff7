#pragma once
// Loads a pointer image (.cur or .ico, or any picture Qt reads) as a cursor,
// with the hot spot that a .cur file names.
#include <QCursor>
#include <QString>
#include <optional>

namespace platform {

std::optional<QCursor> loadCursorFile(const QString& path);

}  // namespace platform
