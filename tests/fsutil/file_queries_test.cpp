// isFolder, isExistingFile and listFilesInFolder over the fake file system,
// in both path styles.
#include "fsutil/file_queries.h"
#include "fakes/fake_file_system.h"
#include "platform/failure.h"

#include <gtest/gtest.h>

namespace {

using platform::PathStyle;

// A folder flagged hidden and read-only is still a folder, and empty paths answer false instead of
// throwing.
TEST(FileQueries, FolderAndFileTestsNeverRaise) {
  fakes::FakeFileSystem fs(PathStyle::Windows);
  fs.addFolder(QStringLiteral("C:\\pics"),
               platform::attribute::kDirectory | platform::attribute::kHidden | platform::attribute::kReadOnly);
  fs.addFile(QStringLiteral("C:\\pics\\a.psd"));
  fs.addFile(QStringLiteral("C:\\pics\\locked.psd"));
  // locked.psd exists but cannot be opened, so isExistingFile reports false for it.
  fs.refuseOpen(QStringLiteral("C:\\pics\\locked.psd"));
  EXPECT_TRUE(fsutil::isFolder(fs, QStringLiteral("C:\\pics")));
  EXPECT_FALSE(fsutil::isFolder(fs, QStringLiteral("C:\\pics\\a.psd")));
  EXPECT_FALSE(fsutil::isFolder(fs, QStringLiteral("C:\\missing")));
  EXPECT_FALSE(fsutil::isFolder(fs, QString()));
  EXPECT_TRUE(fsutil::isExistingFile(fs, QStringLiteral("C:\\pics\\a.psd")));
  EXPECT_FALSE(fsutil::isExistingFile(fs, QStringLiteral("C:\\pics")));
  EXPECT_FALSE(fsutil::isExistingFile(fs, QStringLiteral("C:\\pics\\locked.psd")));
  EXPECT_FALSE(fsutil::isExistingFile(fs, QString()));
}

TEST(FileQueries, ListingFilesKeepsOrderAndSkipsWhatCannotBeOpened) {
  for (PathStyle style : {PathStyle::Windows, PathStyle::Posix}) {
    const QString root = style == PathStyle::Windows ? QStringLiteral("C:\\pics") : QStringLiteral("/pics");
    const QString sep = platform::separatorText(style);
    fakes::FakeFileSystem fs(style);
    fs.addFile(root + sep + QStringLiteral("z.psd"));
    // Extra attributes and an upper-case extension do not keep a.PSD out of "*.psd".
    fs.addFile(root + sep + QStringLiteral("a.PSD"),
               platform::attribute::kArchive | platform::attribute::kHidden | platform::attribute::kSystem);
    fs.addFile(root + sep + QStringLiteral("b.txt"));
    fs.addFile(root + sep + QStringLiteral("gone.psd"));
    fs.refuseOpen(root + sep + QStringLiteral("gone.psd"));
    // A folder whose name matches the pattern is not returned as a file.
    fs.addFolder(root + sep + QStringLiteral("sub.psd"));

    // The folder gives the same list with or without a trailing separator.
    for (const QString& folder : {root, root + sep}) {
      const fsutil::FileNameList names = fsutil::listFilesInFolder(fs, folder, QStringLiteral("*.psd"), style);
      // FileNameList is indexed from 1 to upperBound. The two names come in the order they were
      // added, not sorted, and b.txt, gone.psd and sub.psd are left out.
      ASSERT_EQ(names.upperBound(), 2);
      EXPECT_EQ(names.at(1), QStringLiteral("z.psd"));
      EXPECT_EQ(names.at(2), QStringLiteral("a.PSD"));
    }
    // No match gives an empty list (upperBound 0), but a missing folder throws platform::Failure.
    EXPECT_EQ(fsutil::listFilesInFolder(fs, root, QStringLiteral("*.gif"), style).upperBound(), 0);
    EXPECT_THROW(fsutil::listFilesInFolder(fs, root + sep + QStringLiteral("nope"), QStringLiteral("*.*"), style),
                 platform::Failure);
  }
}

TEST(FileQueries, ListingFilesHoldsManyNames) {
  fakes::FakeFileSystem fs(PathStyle::Posix);
  for (int i = 0; i < 250; ++i) fs.addFile(QStringLiteral("/many/f%1.psd").arg(i));
  const fsutil::FileNameList names =
      fsutil::listFilesInFolder(fs, QStringLiteral("/many"), QStringLiteral("*.*"), PathStyle::Posix);
  EXPECT_EQ(names.upperBound(), 250);
  // All 250 names are kept, and the last one added, f249.psd, sits at index 250.
  EXPECT_EQ(names.at(250), QStringLiteral("f249.psd"));
}

}  // namespace
