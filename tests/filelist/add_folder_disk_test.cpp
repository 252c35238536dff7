// "Add All PSD File(s) In Folder" and dropping a folder, on real trees in a
// temporary folder through the POSIX file system.
#include "fakes/fake_world.h"
#include "filelist/add_folder.h"
#include "filelist/drop.h"
#include "platform/posix/posix_file_system.h"
#include "shell/app_context.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class AddFolderDiskTest : public ::testing::Test {
 protected:
  // SetUp later points world.services at the POSIX file system, after the context has been built
  // from those services.
  AddFolderDiskTest() : context(world.services) {}

  void SetUp() override {
    ASSERT_TRUE(temp.isValid());
    // From here on, walks touch the real disk under the temporary folder instead of the fake file
    // system.
    world.services.fileSystem = &fileSystem;
    root = temp.path() + QStringLiteral("/tree");
    ASSERT_TRUE(QDir().mkpath(root));
  }

  void makeFiles(std::initializer_list<const char*> relative) {
    for (const char* r : relative) {
      const QString path = under(r);
      // Makes the parent folders first. under() always inserts a "/", so the slash search finds
      // the file's own folder.
      ASSERT_TRUE(QDir().mkpath(path.left(path.lastIndexOf(QLatin1Char('/')))));
      QFile file(path);
      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
  }
  QString under(const char* relative) const { return root + QLatin1Char('/') + QString::fromUtf8(relative); }

  QStringList addFolder(const QString& extension, const QString& folder) {
    world.dialogs.inputAnswers.push_back(extension);
    world.dialogs.folderResults.push_back(folder);
    filelist::addFolderClick(context);
    return world.view.texts();
  }

  static QSet<QString> asSet(const QStringList& list) { return {list.begin(), list.end()}; }

  fakes::FakeWorld world{platform::PathStyle::Posix};
  platform::PosixFileSystem fileSystem;
  shell::AppContext context;
  QTemporaryDir temp;
  QString root;
};

TEST_F(AddFolderDiskTest, TakesTheMatchingFilesOfEveryFolderBelowWithTheNameRules) {
  makeFiles({"a.psd", "b.PSD", "c.Psd", "~$a.psd", ".dotfile.psd", "notes.txt", "x.psd.bak", "A/inner.psd",
             ".hidden/h.psd", "A/A1/deep.psd"});
  // A folder whose name matches the extension must not be listed as a file.
  ASSERT_TRUE(QDir().mkpath(under("folder.psd")));

  // Expected results: b.PSD and c.Psd match regardless of letter case. "~$a.psd", ".dotfile.psd",
  // notes.txt and x.psd.bak are left out. The ".hidden" folder is still walked even though its
  // name starts with a dot.
  const QStringList listed = addFolder(QStringLiteral("psd"), root);
  // The files of the chosen folder come first, then those one level down,
  // then two levels down; within a folder the disk's own order.
  ASSERT_EQ(listed.size(), 6) << listed.join(QLatin1Char(' ')).toStdString();
  EXPECT_EQ(asSet(listed.mid(0, 3)), (QSet<QString>{under("a.psd"), under("b.PSD"), under("c.Psd")}));
  EXPECT_EQ(asSet(listed.mid(3, 2)), (QSet<QString>{under("A/inner.psd"), under(".hidden/h.psd")}));
  EXPECT_EQ(listed.at(5), under("A/A1/deep.psd"));
  // The pointer is set twice around the walk, to 11 and then back to 0.
  EXPECT_EQ(world.view.pointerHistory_, (std::vector<int>{11, 0}));
  EXPECT_TRUE(world.dialogs.messages.empty());
}

TEST_F(AddFolderDiskTest, AnAsteriskTakesEveryFileExceptTildeAndDotFiles) {
  makeFiles({"a.psd", "b.txt", "noextension", "~tmp", ".profile", "sub/c.png"});
  EXPECT_EQ(asSet(addFolder(QStringLiteral("*"), root)),
            (QSet<QString>{under("a.psd"), under("b.txt"), under("noextension"), under("sub/c.png")}));
}

// Passing root plus "/" must not double the separator in the joined paths.
TEST_F(AddFolderDiskTest, AStartEndingInASeparatorGivesSingleSeparators) {
  // The picker gives a root with its separator ("/"), like "C:\" on Windows.
  makeFiles({"a.psd", "sub/b.psd"});
  EXPECT_EQ(addFolder(QStringLiteral("psd"), root + QStringLiteral("/")),
            (QStringList{under("a.psd"), under("sub/b.psd")}));
}

// Folders with no files: nothing is added, the pointer ends at 0 and no message is shown.
TEST_F(AddFolderDiskTest, AnEmptyTreeAddsNothing) {
  ASSERT_TRUE(QDir().mkpath(under("empty/emptier")));
  EXPECT_TRUE(addFolder(QStringLiteral("psd"), root).isEmpty());
  EXPECT_EQ(world.view.mousePointer(), 0);
  EXPECT_TRUE(world.dialogs.messages.empty());
}

TEST_F(AddFolderDiskTest, ADroppedFolderGivesEveryTypeAndEndsOnLinkLoops) {
  makeFiles({"a.psd", "b.txt", "~lock", ".dot", "sub/c.png"});
  // sub/loop links back to the root, which makes a cycle. The drop must still finish, and the loop
  // must not add the root's files again.
  ASSERT_TRUE(QFile::link(root, under("sub/loop")));
  filelist::dropPaths(context, {under("b.txt"), root});
  const QStringList listed = world.view.texts();
  ASSERT_EQ(listed.size(), 4) << listed.join(QLatin1Char(' ')).toStdString();
  EXPECT_EQ(listed.at(0), under("b.txt"));
  // The loose b.txt comes first. Then the dropped root's own files follow in disk order, so b.txt
  // appears twice. Then sub's file. The "~lock" and ".dot" files are left out. Dropping sets no
  // pointer.
  EXPECT_EQ(asSet(listed.mid(1, 2)), (QSet<QString>{under("a.psd"), under("b.txt")}));
  EXPECT_EQ(listed.at(3), under("sub/c.png"));
  EXPECT_TRUE(world.view.pointerHistory_.empty());
  EXPECT_TRUE(world.dialogs.messages.empty());
}

}  // namespace
