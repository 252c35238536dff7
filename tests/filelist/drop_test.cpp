// Files and folders dropped onto the list, with the fakes: order, the rules
// for a folder's files, and what a path that cannot be read gets.
#include "filelist/drop.h"
#include "fakes/fake_world.h"
#include "shell/app_context.h"
#include "shell/locations.h"

#include <gtest/gtest.h>

namespace {

using filelist::dropPaths;
namespace attribute = platform::attribute;

class DropTest : public ::testing::Test {
 protected:
  DropTest() : context(world.services) {}

  void drop(const QStringList& paths) { dropPaths(context, paths); }
  fakes::FakeFileSystem& fs() { return world.fileSystem; }
  QStringList listed() const { return world.view.texts(); }

  fakes::FakeWorld world;  // Windows-style paths
  shell::AppContext context;
};

TEST_F(DropTest, OnlyDragsWithLocalFilesAreAccepted) {
  EXPECT_TRUE(filelist::acceptsDrag(true));
  EXPECT_FALSE(filelist::acceptsDrag(false));
}

// Dropped files are appended verbatim. There is no existence check (the missing two.psd), no
// duplicate check (one.txt is already listed), and doubled separators and extension case are kept.
TEST_F(DropTest, FilesAreAppendedExactlyAsDeliveredInTheirOrder) {
  fs().addFile(QStringLiteral("C:\\a\\one.txt"));
  world.view.listAdd(QStringLiteral("C:\\a\\one.txt"));
  const QStringList dropped{QStringLiteral("C:\\a\\one.txt"), QStringLiteral("C:\\missing\\two.psd"),
                            QStringLiteral("C:\\a\\\\odd path.PNG")};
  drop(dropped);
  EXPECT_EQ(listed(), QStringList{QStringLiteral("C:\\a\\one.txt")} + dropped);
  EXPECT_TRUE(world.dialogs.messages.empty());
}

// A dropped folder takes files of every type, not only psd. The "~" file and the file marked
// hidden and archive are left out, while the file marked only hidden is kept.
TEST_F(DropTest, AFolderGivesEveryFileOfEveryTypeBelowItWithTheSameRules) {
  fs().addFile(QStringLiteral("C:\\F\\a.psd"));
  fs().addFile(QStringLiteral("C:\\F\\~lock.psd"));
  fs().addFile(QStringLiteral("C:\\F\\dot"), attribute::kHidden | attribute::kArchive);
  fs().addFile(QStringLiteral("C:\\F\\hidden"), attribute::kHidden);
  fs().addFile(QStringLiteral("C:\\F\\sub\\b.txt"));
  fs().addFile(QStringLiteral("C:\\F\\sub\\noext"));
  fs().addFile(QStringLiteral("C:\\G\\g.bmp"));
  fs().addFile(QStringLiteral("C:\\loose.doc"));

  // Paths are handled in drop order: the loose file first, then F's tree, then G's.
  drop({QStringLiteral("C:\\loose.doc"), QStringLiteral("C:\\F"), QStringLiteral("C:\\G")});
  EXPECT_EQ(listed(), (QStringList{QStringLiteral("C:\\loose.doc"), QStringLiteral("C:\\F\\a.psd"),
                                   QStringLiteral("C:\\F\\hidden"), QStringLiteral("C:\\F\\sub\\b.txt"),
                                   QStringLiteral("C:\\F\\sub\\noext"), QStringLiteral("C:\\G\\g.bmp")}));
  // No hourglass, no setting, no message.
  EXPECT_TRUE(world.view.pointerHistory_.empty());
  // A drop saves no extension or folder, unlike the folder add.
  EXPECT_TRUE(world.settings.writes.isEmpty());
  EXPECT_TRUE(world.dialogs.messages.empty());
}

TEST_F(DropTest, ADriveRootGivesSingleSeparators) {
  fs().addFolder(QStringLiteral("D:\\"));
  fs().setRoot(QStringLiteral("D:\\"));
  fs().addFile(QStringLiteral("D:\\x.psd"));
  fs().addFile(QStringLiteral("D:\\s\\y.psd"));
  drop({QStringLiteral("D:\\")});
  EXPECT_EQ(listed(), (QStringList{QStringLiteral("D:\\x.psd"), QStringLiteral("D:\\s\\y.psd")}));
}

// Four cases. C:\\odd fails when its attributes are read (reported at 100). C:\\locked refuses
// listing (reported at 118, shown with a trailing separator). F\\refused is skipped without a
// report. after.psd is still added after the failures.
TEST_F(DropTest, UnreadablePathsAreReportedAndTheDropGoesOn) {
  fs().addFile(QStringLiteral("C:\\odd\\x.psd"));
  fs().failAttributes(QStringLiteral("C:\\odd"), platform::error_code::kDeviceIoError);
  fs().addFile(QStringLiteral("C:\\locked\\x.psd"));
  fs().failListing(QStringLiteral("C:\\locked"), platform::error_code::kPermissionDenied);
  fs().addFile(QStringLiteral("C:\\F\\a.psd"));
  fs().addFile(QStringLiteral("C:\\F\\refused\\r.psd"));
  fs().failListing(QStringLiteral("C:\\F\\refused"), platform::error_code::kPermissionDenied);
  fs().addFile(QStringLiteral("C:\\after.psd"));

  drop({QStringLiteral("C:\\odd"), QStringLiteral("C:\\locked"), QStringLiteral("C:\\F"),
        QStringLiteral("C:\\after.psd")});
  // A refused folder below a dropped one is left out silently, as the folder
  // add does; the dropped paths themselves are reported.
  EXPECT_EQ(listed(), (QStringList{QStringLiteral("C:\\F\\a.psd"), QStringLiteral("C:\\after.psd")}));
  ASSERT_EQ(world.dialogs.messages.size(), 2u);
  EXPECT_TRUE(world.dialogs.messages[0].text.startsWith(QStringLiteral("Cannot read the attributes of C:\\odd\r\n")));
  EXPECT_TRUE(world.dialogs.messages[0].text.contains(filelist::kDropLocation + QStringLiteral("at line 100\r\r")));
  EXPECT_TRUE(world.dialogs.messages[1].text.startsWith(QStringLiteral("Permission denied: C:\\locked\\\r\n")));
  EXPECT_TRUE(world.dialogs.messages[1].text.contains(filelist::kDropLocation + QStringLiteral("at line 118\r\r")));
  EXPECT_EQ(world.dialogs.messages[1].caption, QStringLiteral("Application Error"));
}

TEST_F(DropTest, AFolderWhoseFilesCannotBeListedIsReportedAndTheOthersAreAdded) {
  fs().addFile(QStringLiteral("C:\\F\\a.psd"));
  fs().addFile(QStringLiteral("C:\\F\\sub\\b.psd"));
  fs().addFile(QStringLiteral("C:\\F\\sub\\deeper\\c.psd"));
  // An I/O error, unlike a permission failure, keeps sub in the walk. Listing its files then fails
  // and is reported at 124, and nothing below sub, deeper included, is reached.
  fs().failListing(QStringLiteral("C:\\F\\sub"), platform::error_code::kDeviceIoError);
  drop({QStringLiteral("C:\\F")});
  // The walk keeps F\sub (not a permission failure) but cannot look below it.
  EXPECT_EQ(listed(), QStringList{QStringLiteral("C:\\F\\a.psd")});
  ASSERT_EQ(world.dialogs.messages.size(), 1u);
  EXPECT_TRUE(world.dialogs.messages[0].text.contains(filelist::kDropLocation + QStringLiteral("at line 124")));
}

// An empty drop adds nothing and shows nothing.
TEST_F(DropTest, AnEmptyDropAddsNothing) {
  drop({});
  EXPECT_TRUE(listed().isEmpty());
  EXPECT_TRUE(world.dialogs.messages.empty());
}

}  // namespace
