#pragma once
#include <QString>

namespace shell {

// The short title derived from the product name: cut at the last blank at
// least once, and again while longer than the limit. A name without any blank
// is kept whole.
QString deriveApplicationTitle(const QString& productName, int lengthLimit);

}  // namespace shell
