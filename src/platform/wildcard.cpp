#include "platform/wildcard.h"

namespace platform {
namespace {

// Iterative matcher with single-star backtracking: linear in practice and
// never recursive, so hostile patterns cannot exhaust the stack.
bool matchCaseless(QStringView pattern, QStringView name) {
  qsizetype p = 0, n = 0, starP = -1, starN = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == QLatin1Char('*')) {
      starP = p++;
      starN = n;
    } else if (p < pattern.size() &&
               (pattern[p] == QLatin1Char('?') || pattern[p].toCaseFolded() == name[n].toCaseFolded())) {
      ++p;
      ++n;
    } else if (starP >= 0) {
      p = starP + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == QLatin1Char('*')) ++p;
  return p == pattern.size();
}

}  // namespace

bool wildcardMatch(const QString& pattern, const QString& name) {
  if (matchCaseless(pattern, name)) return true;
  if (pattern.endsWith(QLatin1String(".*")) && !name.contains(QLatin1Char('.'))) {
    return matchCaseless(QStringView(pattern).chopped(2), name);
  }
  return false;
}

}  // namespace platform
