#pragma once
// Paths travel as text between the window and the server; the engine opens
// files by the bytes the operating system knows them by.
#include <QString>
#include <string>

namespace engine_server {

// The path as the operating system spells it.
std::string nativePath(const QString& path);

}  // namespace engine_server
