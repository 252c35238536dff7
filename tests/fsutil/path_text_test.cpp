/*
 * Tests fileNameOf, folderPathOf and collapseSeparators in both path styles, each driven by a
 * table of PathCase input and expected text. The Windows cases cover drive letters, server
 * prefixes and empty input. The POSIX cases show that only '/' counts as a separator there and
 * that no leading pair is kept.
 */
#include "fsutil/path_text.h"
#include "platform/failure.h"

#include <gtest/gtest.h>

namespace {

using fsutil::collapseSeparators;
using fsutil::fileNameOf;
using fsutil::folderPathOf;
using platform::PathStyle;

// Both strings are UTF-8 literals, converted with QString::fromUtf8 before each call.
struct PathCase {
  const char* input;
  const char* expected;
};

// Windows style: drive letters and backslashes, as the Windows program saw them.
TEST(PathText, FileNameOfWindowsPaths) {
  // The text after the last backslash is the name. A trailing separator or empty input gives an
  // empty name, and a bare name comes back whole.
  const PathCase cases[] = {
      {R"(C:\a\b.psd)", "b.psd"}, {"b.psd", "b.psd"}, {R"(C:\a\)", ""}, {"", ""}, {R"(\\server\share\x.psd)", "x.psd"}};
  for (const auto& c : cases) {
    EXPECT_EQ(fileNameOf(QString::fromUtf8(c.input), PathStyle::Windows), QString::fromUtf8(c.expected)) << c.input;
  }
}

TEST(PathText, FolderPathOfWindowsPaths) {
  // Keeps everything up to and including the last separator, so "\\server\share" gives
  // "\\server\", with share taken as a name.
  const PathCase cases[] = {{R"(C:\a\b.psd)", R"(C:\a\)"},
                            {"b.psd", ""},
                            {R"(C:\a\)", R"(C:\a\)"},
                            {R"(\\server\share)", R"(\\server\)"},
                            {"", ""}};
  for (const auto& c : cases) {
    EXPECT_EQ(folderPathOf(QString::fromUtf8(c.input), PathStyle::Windows), QString::fromUtf8(c.expected)) << c.input;
  }
}

TEST(PathText, FolderPathRaisesBeyondTheLargestPosition) {
  // 32767 'a's put the backslash at position 32768, one past the largest. With 32766 'a's, the
  // folder part is 32766 'a's plus the backslash: 32767 characters, so no throw.
  const QString deep = QString(32767, QLatin1Char('a')) + QStringLiteral("\\x");
  EXPECT_THROW(folderPathOf(deep, PathStyle::Windows), platform::Failure);
  const QString justFits = QString(32766, QLatin1Char('a')) + QStringLiteral("\\x");
  EXPECT_EQ(folderPathOf(justFits, PathStyle::Windows).size(), 32767);
}

TEST(PathText, CollapseSeparatorsOfWindowsPaths) {
  // Inner runs are shortened in a single pass, and a leading run is made exactly two long in
  // Windows style.
  const PathCase cases[] = {
      {R"(C:\out\\a.png)", R"(C:\out\a.png)"},  // folder + "\" + name
      {R"(C:\a\\\b)", R"(C:\a\\b)"},            // three become two: one pass only
      {R"(C:\a\\\\b)", R"(C:\a\\b)"},           // four become two
      {R"(\\server\share\\x.png)", R"(\\server\share\x.png)"},
      {R"(\\\server\x)", R"(\\server\x)"},  // a longer leading run becomes two
      {R"(\a\b)", R"(\\a\b)"},              // a single leading one gets a second
      {R"(\)", R"(\\)"},
      {"", ""},
      {R"(C:\plain\path.psd)", R"(C:\plain\path.psd)"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(collapseSeparators(QString::fromUtf8(c.input), PathStyle::Windows), QString::fromUtf8(c.expected))
        << c.input;
  }
}

TEST(PathText, PosixStyleHasNoNetworkPrefix) {
  // Here "//" shrinks to "/", while "///x" keeps "//x", the same single-pass result as an inner
  // run.
  const PathCase collapse[] = {{"/out//a.png", "/out/a.png"},
                               {"//server/x", "/server/x"},
                               {"///x", "//x"},
                               {"/a/b", "/a/b"},
                               {"/", "/"},
                               {"//", "/"},
                               {"a///b", "a//b"}};
  for (const auto& c : collapse) {
    EXPECT_EQ(collapseSeparators(QString::fromUtf8(c.input), PathStyle::Posix), QString::fromUtf8(c.expected))
        << c.input;
  }
  EXPECT_EQ(fileNameOf(QStringLiteral("/home/ann/a.b.psd"), PathStyle::Posix), QStringLiteral("a.b.psd"));
  EXPECT_EQ(folderPathOf(QStringLiteral("/home/ann/a.psd"), PathStyle::Posix), QStringLiteral("/home/ann/"));
  // A backslash is an ordinary character of a Linux name.
  EXPECT_EQ(fileNameOf(QStringLiteral("/x/a\\b.psd"), PathStyle::Posix), QStringLiteral("a\\b.psd"));
  // Backslashes are left as they are in POSIX style.
  EXPECT_EQ(collapseSeparators(QStringLiteral("/x/a\\\\b"), PathStyle::Posix), QStringLiteral("/x/a\\\\b"));
}

}  // namespace
