#pragma once
// Wildcard matching as the file search of the desktop does it: "*" stands for
// any run of characters, "?" for exactly one, and letters match without regard
// to case. A pattern that ends in ".*" also matches names without any dot, so
// "*.*" matches every name.
#include <QString>

namespace platform {

bool wildcardMatch(const QString& pattern, const QString& name);

}  // namespace platform
