// The folder walk over the in-memory file system: the cases a real disk (and
// a test run as root) cannot produce — protected folders, refused listings,
// folders vanishing in the middle of the walk, names too long or not text.
#include "fsutil/folder_walk.h"
#include "fakes/fake_world.h"
#include "platform/failure.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using fsutil::collectSubfolders;
using fsutil::hasUnusableCharacters;
namespace attribute = platform::attribute;

struct Reported {
  QString description;
  QString location;
  int step;
};

class FolderWalkTest : public ::testing::Test {
 protected:
  QStringList walk(QStringList folders, bool recurse = true) {
    const fsutil::FolderWalkContext context{world.services,
                                            [this](const QString& description, const QString& location, int step) {
                                              reports.push_back({description, location, step});
                                            }};
    collectSubfolders(context, folders, recurse);
    return folders;
  }
  fakes::FakeFileSystem& fs() { return world.fileSystem; }

  fakes::FakeWorld world;  // Windows-style paths
  std::vector<Reported> reports;
};

QStringList paths(std::initializer_list<const char*> list) {
  QStringList out;
  for (const char* p : list) out.append(QString::fromUtf8(p));
  return out;
}

// R holds A and B, A holds A1 and A2, B holds B1, A1 holds X.
void addExampleTree(fakes::FakeFileSystem& fs) {
  fs.addFolder(QStringLiteral("C:\\R\\A\\A1\\X"));
  fs.addFolder(QStringLiteral("C:\\R\\A\\A2"));
  fs.addFolder(QStringLiteral("C:\\R\\B\\B1"));
}

TEST_F(FolderWalkTest, ListsTheTreeLevelByLevel) {
  addExampleTree(fs());
  EXPECT_EQ(walk({QStringLiteral("C:\\R\\")}), paths({"C:\\R\\", "C:\\R\\A\\", "C:\\R\\B\\", "C:\\R\\A\\A1\\",
                                                      "C:\\R\\A\\A2\\", "C:\\R\\B\\B1\\", "C:\\R\\A\\A1\\X\\"}));
  EXPECT_TRUE(reports.empty());
  // Events are let through once per folder examined (7), once per sub-folder
  // met (6) and once per folder merged at each level above it (1 + 4 + 6).
  EXPECT_EQ(world.pump.count, 7 + 6 + 11);
}

TEST_F(FolderWalkTest, WithoutRecursionAddsOneLevel) {
  addExampleTree(fs());
  EXPECT_EQ(walk({QStringLiteral("C:\\R\\")}, false), paths({"C:\\R\\", "C:\\R\\A\\", "C:\\R\\B\\"}));
}

TEST_F(FolderWalkTest, SeveralStartingEntriesKeepTheirOrderAndDuplicates) {
  addExampleTree(fs());
  EXPECT_EQ(
      walk({QStringLiteral("C:\\R\\B\\"), QStringLiteral("C:\\R\\A\\A1\\"), QStringLiteral("C:\\R\\B\\")}),
      paths({"C:\\R\\B\\", "C:\\R\\A\\A1\\", "C:\\R\\B\\", "C:\\R\\B\\B1\\", "C:\\R\\A\\A1\\X\\", "C:\\R\\B\\B1\\"}));
}

TEST_F(FolderWalkTest, EntriesThatAreNoFoldersStayUntouched) {
  fs().addFile(QStringLiteral("C:\\R\\f.psd"));
  EXPECT_EQ(walk({QStringLiteral("C:\\gone\\"), QStringLiteral("C:\\R\\f.psd\\")}),
            paths({"C:\\gone\\", "C:\\R\\f.psd\\"}));
  EXPECT_TRUE(reports.empty());
}

TEST_F(FolderWalkTest, ProtectedFoldersAreDecidedOnTheWholeAttributeValue) {
  struct Case {
    const char* name;
    std::uint32_t attributes;
    bool walked;
  };
  const Case cases[] = {
      {"hidden", attribute::kDirectory | attribute::kHidden, true},  // 18
      {"hiddenSystemArchive", attribute::kDirectory | attribute::kHidden | attribute::kSystem | attribute::kArchive,
       true},                                                                                 // 54
      {"systemOnly", attribute::kDirectory | attribute::kSystem, true},                       // 20
      {"linked", attribute::kDirectory | attribute::kReparsePoint, true},                     // 1040
      {"protected", attribute::kDirectory | attribute::kHidden | attribute::kSystem, false},  // 22
      {"protectedLink", attribute::kDirectory | attribute::kHidden | attribute::kSystem | attribute::kReparsePoint,
       false},  // 1046
  };
  for (const Case& c : cases) {
    world.fileSystem = fakes::FakeFileSystem();
    const QString folder = QStringLiteral("C:\\R\\") + QString::fromUtf8(c.name);
    fs().addFolder(QStringLiteral("C:\\R"));
    fs().addFolder(folder, c.attributes);
    fs().addFolder(folder + QStringLiteral("\\inner"));
    QStringList expected{QStringLiteral("C:\\R\\")};
    if (c.walked) expected << folder + QStringLiteral("\\") << folder + QStringLiteral("\\inner\\");
    EXPECT_EQ(walk({QStringLiteral("C:\\R\\")}), expected) << c.name << " " << c.attributes;
  }
}

TEST_F(FolderWalkTest, AProtectedStartStaysButIsNotListedUnlessItIsARoot) {
  fs().addFolder(QStringLiteral("C:\\R"), 22);
  fs().addFolder(QStringLiteral("C:\\R\\A"));
  EXPECT_EQ(walk({QStringLiteral("C:\\R\\")}), paths({"C:\\R\\"}));

  fs().addFolder(QStringLiteral("D:\\"), 22);
  fs().addFolder(QStringLiteral("D:\\A"));
  fs().setRoot(QStringLiteral("D:\\"));
  EXPECT_EQ(walk({QStringLiteral("D:\\")}), paths({"D:\\", "D:\\A\\"}));
  EXPECT_TRUE(reports.empty());
}

TEST_F(FolderWalkTest, RefusedListingsCostOnlyTheirOwnSubTree) {
  // One refused sub-folder, then two refused siblings under one parent.
  struct Case {
    std::vector<const char*> refused;
    QStringList expected;
  };
  const Case cases[] = {
      {{"C:\\R\\A"}, paths({"C:\\R\\", "C:\\R\\B\\", "C:\\R\\C\\", "C:\\R\\B\\B1\\", "C:\\R\\C\\C1\\"})},
      {{"C:\\R\\A", "C:\\R\\B"}, paths({"C:\\R\\", "C:\\R\\C\\", "C:\\R\\C\\C1\\"})},
      {{"C:\\R\\A\\A1", "C:\\R\\B"}, paths({"C:\\R\\", "C:\\R\\A\\", "C:\\R\\C\\", "C:\\R\\C\\C1\\"})},
  };
  for (const Case& c : cases) {
    world.fileSystem = fakes::FakeFileSystem();
    fs().addFolder(QStringLiteral("C:\\R\\A\\A1\\deep"));
    fs().addFolder(QStringLiteral("C:\\R\\B\\B1"));
    fs().addFolder(QStringLiteral("C:\\R\\C\\C1"));
    for (const char* folder : c.refused) {
      fs().failListing(QString::fromUtf8(folder), platform::error_code::kPermissionDenied);
    }
    EXPECT_EQ(walk({QStringLiteral("C:\\R\\")}), c.expected) << c.refused.size();
  }
  EXPECT_TRUE(reports.empty());
}

TEST_F(FolderWalkTest, ARefusedStartIsTakenOutOfTheCallersList) {
  fs().addFolder(QStringLiteral("C:\\R\\A"));
  fs().addFolder(QStringLiteral("C:\\S\\B"));
  fs().failListing(QStringLiteral("C:\\R"), platform::error_code::kPermissionDenied);
  EXPECT_EQ(walk({QStringLiteral("C:\\R\\")}), QStringList());
  // The first entry equal to the failing folder is the one taken out.
  EXPECT_EQ(walk({QStringLiteral("C:\\S\\"), QStringLiteral("C:\\R\\"), QStringLiteral("C:\\S\\")}),
            paths({"C:\\S\\", "C:\\S\\", "C:\\S\\B\\", "C:\\S\\B\\"}));
  EXPECT_TRUE(reports.empty());
}

TEST_F(FolderWalkTest, OtherListingFailuresLeaveTheFolderWithoutAMessage) {
  fs().addFolder(QStringLiteral("C:\\R\\A\\A1"));
  fs().addFolder(QStringLiteral("C:\\R\\B"));
  fs().failListing(QStringLiteral("C:\\R\\A"), platform::error_code::kDeviceIoError);
  EXPECT_EQ(walk({QStringLiteral("C:\\R\\")}), paths({"C:\\R\\", "C:\\R\\A\\", "C:\\R\\B\\"}));
  EXPECT_TRUE(reports.empty());
}

TEST_F(FolderWalkTest, AFolderVanishingWhileTheWindowRunsIsDropped) {
  fs().addFolder(QStringLiteral("C:\\R\\A\\A1"));
  fs().addFolder(QStringLiteral("C:\\R\\B\\B1"));
  // A is removed by something the user does while the walk lets events
  // through just before A's sub-folders are listed: path not found.
  int pumpsSeen = 0;
  world.pump.onPump = [&] {
    // Pumps of call 1: examine R (1), meet A (2), meet B (3); call 2: examine A (4).
    if (++pumpsSeen == 4) fs().remove(QStringLiteral("C:\\R\\A"));
  };
  EXPECT_EQ(walk({QStringLiteral("C:\\R\\")}), paths({"C:\\R\\", "C:\\R\\B\\", "C:\\R\\B\\B1\\"}));
  EXPECT_TRUE(reports.empty());
}

TEST_F(FolderWalkTest, FailuresWhileMergingAreReportedWithTheWalksLocation) {
  fs().addFolder(QStringLiteral("C:\\R\\A"));
  fs().addFolder(QStringLiteral("C:\\R\\B"));
  // The merge lets events through before it reads a folder's attributes;
  // when A disappears right then, the failing test is reported and, like any
  // failing condition, goes on into its then-branch: A is still added.
  int pumpsSeen = 0;
  world.pump.onPump = [&] {
    // examine R, meet A, meet B, examine A, examine B, merge A (6).
    if (++pumpsSeen == 6) fs().remove(QStringLiteral("C:\\R\\A"));
  };
  EXPECT_EQ(walk({QStringLiteral("C:\\R\\")}), paths({"C:\\R\\", "C:\\R\\A\\", "C:\\R\\B\\"}));
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].location, fsutil::kFolderWalkLocation);
  EXPECT_EQ(reports[0].step, 158);
  EXPECT_TRUE(reports[0].description.contains(QStringLiteral("C:\\R\\A\\")));
}

TEST_F(FolderWalkTest, OverLongNamesAndPathsAreNotFollowed) {
  fs().maxPath = 12;
  fs().maxName = 3;
  fs().addFolder(QStringLiteral("C:\\R\\abc\\x"));   // a name of exactly the limit
  fs().addFolder(QStringLiteral("C:\\R\\abcd\\x"));  // one over: skipped with its sub-tree
  fs().addFolder(QStringLiteral("C:\\R\\a\\b\\c\\d\\e"));
  // "C:\R\a\b\c\d\" has 13 characters: it is added (as a name of its
  // parent), but its own sub-folders are not listed.
  EXPECT_EQ(walk({QStringLiteral("C:\\R\\")}), paths({"C:\\R\\", "C:\\R\\abc\\", "C:\\R\\a\\", "C:\\R\\abc\\x\\",
                                                      "C:\\R\\a\\b\\", "C:\\R\\a\\b\\c\\", "C:\\R\\a\\b\\c\\d\\"}));
  EXPECT_TRUE(reports.empty());
}

TEST_F(FolderWalkTest, NamesThatCannotBeCarriedAsTextAreSkippedWithTheirSubTree) {
  const QString bad[] = {QStringLiteral("bad?bytes"), QStringLiteral("tab\there"), QStringLiteral("del\u007F"),
                         QStringLiteral("c1\u0085"), QString(QChar(0xD800)) + QStringLiteral("half")};
  for (const QString& name : bad) fs().addFolder(QStringLiteral("C:\\R\\") + name + QStringLiteral("\\x"));
  fs().addFolder(QStringLiteral("C:\\R\\caf\u00E9\\x"));
  EXPECT_EQ(walk({QStringLiteral("C:\\R\\")}), paths({"C:\\R\\", "C:\\R\\caf\u00E9\\", "C:\\R\\caf\u00E9\\x\\"}));
}

TEST(UnusableCharacters, FlagsControlCodesQuestionMarksAndUnencodableCharacters) {
  struct Case {
    QString name;
    bool flagged;
  };
  const Case cases[] = {
      {QString(), false},
      {QStringLiteral("plain name.psd"), false},
      {QStringLiteral("caf\u00E9 \u65E5\u672C \u00FF \u00A0 \u00A1"), false},
      {QStringLiteral("emoji \U0001F600"), false},
      {QStringLiteral("~$lock"), false},
      {QString(QChar(0x1F)), true},
      {QStringLiteral("a\nb"), true},
      {QStringLiteral("x\u007F"), true},
      {QStringLiteral("x\u0080"), true},
      {QStringLiteral("x\u009F"), true},
      {QStringLiteral("x\u00A0"), false},
      {QStringLiteral("what?"), true},
      {QStringLiteral("lone ") + QChar(0xDC00), true},
      {QStringLiteral("lone ") + QChar(0xD83D), true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(hasUnusableCharacters(c.name), c.flagged) << c.name.toStdString();
  }
}

}  // namespace
