// Wildcard patterns matched the way the desktop's file search matches them.
#include "platform/wildcard.h"

#include <gtest/gtest.h>

namespace {

using platform::wildcardMatch;

// The cases show that letter case is ignored, also for non-ASCII letters. "?" takes exactly one
// character and "*" takes any run, including none. "*.*" matches a name with no dot, while "*."
// does not.
TEST(Wildcard, MatchesCaselessWithStarAndQuestionMark) {
  struct Case {
    const char* pattern;
    const char* name;
    bool match;
  };
  const Case cases[] = {
      {"*.psd", "a.psd", true},       {"*.psd", "A.PSD", true}, {"*.psd", "a.psb", false}, {"*.psd", "a.psd.x", false},
      {"*.*", "noext", true},         {"*.*", "x.y", true},     {"*.", "noext", false},    {"?.psd", "ab.psd", false},
      {"a*b*c", "aXbYc", true},       {"a*b*c", "aXbY", false}, {"*", "", true},           {"*.ps?", "x.psb", true},
      {"*.\u00c4", "x.\u00e4", true},
  };
  for (const Case& c : cases) {
    // The pattern and name streamed here show which case failed.
    EXPECT_EQ(wildcardMatch(QString::fromUtf8(c.pattern), QString::fromUtf8(c.name)), c.match)
        << c.pattern << " vs " << c.name;
  }
}

}  // namespace
