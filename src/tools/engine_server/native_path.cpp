#include "tools/engine_server/native_path.h"

#include <QFile>

namespace engine_server {

std::string nativePath(const QString& path) { return QFile::encodeName(path).toStdString(); }

}  // namespace engine_server
