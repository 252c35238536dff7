#pragma once
// Settings are stored as texts: reading them as Booleans and numbers, and
// writing Booleans.
#include <QString>

namespace shell {

// Takes a stored text as a Boolean: "True"/"False" in any letter case, or a
// number (0 is false, any other number true). Raises a type mismatch
// otherwise.
bool toBoolean(const QString& text);

// Takes a stored text as a number; raises a type mismatch when it is none.
double toNumber(const QString& text);

inline QString booleanText(bool value) { return value ? QStringLiteral("True") : QStringLiteral("False"); }

}  // namespace shell
