// The folder walk on real folder trees in a temporary folder, through the
// POSIX file system: level order, hidden folders, symbolic-link loops, names
// whose bytes are not text.
#include "fakes/fake_world.h"
#include "fsutil/folder_walk.h"
#include "platform/posix/posix_file_system.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using fsutil::collectSubfolders;

class FolderWalkDiskTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(temp.isValid());
    world.services.fileSystem = &fileSystem;
    root = temp.path() + QStringLiteral("/R");
    ASSERT_TRUE(QDir().mkpath(root));
  }

  QStringList walk(QStringList folders) {
    const fsutil::FolderWalkContext context{world.services,
                                            [this](const QString& description, const QString&, int step) {
                                              reports.append(QStringLiteral("%1 at %2").arg(description).arg(step));
                                            }};
    collectSubfolders(context, folders, true);
    return folders;
  }

  void makeFolders(std::initializer_list<const char*> relative) {
    for (const char* r : relative) ASSERT_TRUE(QDir().mkpath(root + QLatin1Char('/') + QString::fromUtf8(r)));
  }

  void link(const char* target, const char* at) {
    ASSERT_EQ(symlink(target, QFile::encodeName(root + QLatin1Char('/') + QString::fromUtf8(at)).constData()), 0);
  }

  QString under(const char* relative) const { return root + QLatin1Char('/') + QString::fromUtf8(relative); }

  // The sub-folders of a folder in the order the disk yields them (readdir
  // order, not alphabetical), read independently of the code under test.
  static QStringList diskOrder(const QString& folder) {
    QStringList names;
    QDirIterator it(folder, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    while (it.hasNext()) names.append(it.nextFileInfo().fileName());
    return names;
  }

  fakes::FakeWorld world{platform::PathStyle::Posix};
  platform::PosixFileSystem fileSystem;
  QTemporaryDir temp;
  QString root;
  QStringList reports;
};

TEST_F(FolderWalkDiskTest, ListsTheExampleTreeInLevelOrder) {
  makeFolders({"A/A1/X", "A/A2", "B/B1"});
  // Breadth first; within a level the parents' order, and the children of
  // one parent in the disk's own order.
  QStringList expected{root + QStringLiteral("/")};
  QStringList level = expected;
  while (!level.isEmpty()) {
    QStringList next;
    for (const QString& parent : level) {
      for (const QString& name : diskOrder(parent)) next.append(parent + name + QStringLiteral("/"));
    }
    expected += next;
    level = next;
  }
  ASSERT_EQ(expected.size(), 7);  // R, A, B, A1, A2, B1, X

  const QStringList walked = walk({root + QStringLiteral("/")});
  EXPECT_EQ(walked, expected);
  // The level structure, whatever the disk's order within a parent.
  EXPECT_EQ(QSet<QString>(walked.begin() + 1, walked.begin() + 3), (QSet<QString>{under("A/"), under("B/")}));
  EXPECT_EQ(walked.at(6), under("A/A1/X/"));
  EXPECT_TRUE(reports.isEmpty()) << reports.join(QLatin1Char('\n')).toStdString();
}

TEST_F(FolderWalkDiskTest, AnEmptyTreeLeavesTheListAsItWas) {
  EXPECT_EQ(walk({root + QStringLiteral("/")}), QStringList{root + QStringLiteral("/")});
  EXPECT_TRUE(reports.isEmpty());
}

TEST_F(FolderWalkDiskTest, HiddenFoldersAreWalked) {
  makeFolders({".hidden/deeper"});
  EXPECT_EQ(walk({root + QStringLiteral("/")}),
            (QStringList{root + QStringLiteral("/"), under(".hidden/"), under(".hidden/deeper/")}));
}

TEST_F(FolderWalkDiskTest, LinksBackOntoTheirOwnPathAreNotFollowed) {
  makeFolders({"A/A1", "B"});
  link("..", "A/up");                   // to R, the parent of A
  link(".", "A/A1/self");               // to itself
  link("../../..", "A/A1/aboveStart");  // to the temporary folder, above the start
  link("/", "B/toRoot");                // to the root of the whole file system
  link("../B", "A/toB");                // to a sibling: no loop, followed
  const QStringList walked = walk({root + QStringLiteral("/")});
  EXPECT_EQ(QSet<QString>(walked.begin(), walked.end()),
            (QSet<QString>{root + QStringLiteral("/"), under("A/"), under("B/"), under("A/A1/"), under("A/toB/")}));
  EXPECT_EQ(walked.size(), 5);
  EXPECT_TRUE(reports.isEmpty()) << reports.join(QLatin1Char('\n')).toStdString();
}

TEST_F(FolderWalkDiskTest, TwoLinksPointingAtEachOtherEnd) {
  makeFolders({"A", "B"});
  link("../B", "A/toB");
  link("../A", "B/toA");
  const QStringList walked = walk({root + QStringLiteral("/")});
  // R, A, B, then A's link to B and B's link to A; below those the links lead
  // back to a folder already on the path and are not followed.
  EXPECT_EQ(walked.size(), 5) << walked.join(QLatin1Char(' ')).toStdString();
  EXPECT_TRUE(walked.contains(under("A/toB/")));
  EXPECT_TRUE(walked.contains(under("B/toA/")));
}

TEST_F(FolderWalkDiskTest, NamesWhoseBytesAreNotTextAreSkipped) {
  makeFolders({"good"});
  const QByteArray base = QFile::encodeName(root);
  ASSERT_EQ(mkdir((base + "/bad\xff\xfename").constData(), 0755), 0);
  ASSERT_EQ(mkdir((base + "/bad\xff\xfename/inner").constData(), 0755), 0);
  ASSERT_EQ(mkdir((base + "/ctl\x01name").constData(), 0755), 0);
  EXPECT_EQ(walk({root + QStringLiteral("/")}), (QStringList{root + QStringLiteral("/"), under("good/")}));
  EXPECT_TRUE(reports.isEmpty());
  // The temporary folder's clean-up goes through text names and cannot reach
  // these.
  rmdir((base + "/bad\xff\xfename/inner").constData());
  rmdir((base + "/bad\xff\xfename").constData());
  rmdir((base + "/ctl\x01name").constData());
}

TEST_F(FolderWalkDiskTest, AStartWithADoubledSeparatorIsWalkedLikeARoot) {
  // A chosen root comes back as "/" and becomes "//" in the list.
  makeFolders({"A"});
  const QString start = root + QStringLiteral("//");
  EXPECT_EQ(walk({start}), (QStringList{start, start + QStringLiteral("A/")}));
}

}  // namespace
