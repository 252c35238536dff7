// "Add All PSD File(s) In Folder" with the fakes: the prompt, the remembered
// answers, the hourglass, the order of the files and the failure reports.
#include "filelist/add_folder.h"
#include "fakes/fake_world.h"
#include "shell/app_context.h"
#include "shell/locations.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using filelist::addFolderClick;

const QString kPrompt = QStringLiteral(
    "Enter file extension to load:\r\r(* for all files, txt for all txt files, doc for all doc "
    "files, etc.)");

class AddFolderTest : public ::testing::Test {
 protected:
  AddFolderTest() : context(world.services) { context.applicationTitle = QStringLiteral("Tessavane"); }

  // Both answers are queued before the click. The prompt takes one input answer and the picker one
  // folder result. If the prompt is cancelled, the folder result stays queued for the next click.
  void click(const QString& extension, const QString& folder) {
    world.dialogs.inputAnswers.push_back(extension);
    world.dialogs.folderResults.push_back(folder);
    addFolderClick(context);
  }
  fakes::FakeFileSystem& fs() { return world.fileSystem; }
  QStringList listed() const { return world.view.texts(); }

  fakes::FakeWorld world;  // Windows-style paths
  shell::AppContext context;
};

// With nothing saved yet, the prompt offers "psd" and the picker starts with an empty folder.
TEST_F(AddFolderTest, AsksForTheExtensionAndTheFolderAndRemembersBoth) {
  fs().addFile(QStringLiteral("C:\\work\\a.psd"));
  click(QStringLiteral("psd"), QStringLiteral("C:\\work"));

  ASSERT_EQ(world.dialogs.inputs.size(), 1u);
  EXPECT_EQ(world.dialogs.inputs[0].first, kPrompt);
  EXPECT_EQ(world.dialogs.inputs[0].second, QStringLiteral("Tessavane"));
  EXPECT_EQ(world.dialogs.inputs[0].third, QStringLiteral("psd"));  // the default at first
  ASSERT_EQ(world.dialogs.folderRequests.size(), 1u);
  EXPECT_EQ(world.dialogs.folderRequests[0].first, QStringLiteral("Please select folder:"));
  EXPECT_EQ(world.dialogs.folderRequests[0].second, QString());
  EXPECT_EQ(listed(), QStringList{QStringLiteral("C:\\work\\a.psd")});
  EXPECT_EQ(world.view.pointerHistory_, (std::vector<int>{11, 0}));

  // The typed text is kept exactly as typed, and offered next time with the
  // folder chosen last.
  click(QStringLiteral(" .PSD"), QStringLiteral(""));
  // The picker was cancelled here, yet the new extension is saved, while LastFolder keeps
  // "C:\\work" from the first click.
  EXPECT_EQ(world.settings.get(QStringLiteral("Extension")), QStringLiteral(" .PSD"));
  EXPECT_EQ(world.settings.get(QStringLiteral("LastFolder")), QStringLiteral("C:\\work"));
  // The second prompt's default is "psd", the answer saved by the first click.
  EXPECT_EQ(world.dialogs.inputs[1].third, QStringLiteral("psd"));
  EXPECT_EQ(world.dialogs.folderRequests[1].second, QStringLiteral("C:\\work"));
  // An empty answer cancels the prompt. Its queued empty folder result stays unused.
  click(QString(), QString());
  EXPECT_EQ(world.dialogs.inputs[2].third, QStringLiteral(" .PSD"));
}

// Starts from saved settings, so defaults and the remembered folder come from the store.
TEST_F(AddFolderTest, CancellingChangesNothingButANewExtension) {
  world.settings.put(QStringLiteral("Extension"), QStringLiteral("psd"));
  world.settings.put(QStringLiteral("LastFolder"), QStringLiteral("C:\\old"));
  fs().addFile(QStringLiteral("C:\\old\\a.psd"));

  click(QString(), QStringLiteral("C:\\old"));  // cancelled prompt: no picker
  EXPECT_TRUE(world.dialogs.folderRequests.empty());

  // The cancelled prompt left "C:\\old" in the folder queue. Without clearing it, the next picker
  // would receive that folder instead of the cancel.
  world.dialogs.folderResults.clear();
  click(QStringLiteral("tif"), QString());  // cancelled picker
  EXPECT_EQ(world.settings.get(QStringLiteral("Extension")), QStringLiteral("tif"));
  EXPECT_EQ(world.settings.get(QStringLiteral("LastFolder")), QStringLiteral("C:\\old"));
  EXPECT_TRUE(listed().isEmpty());
  EXPECT_TRUE(world.view.pointerHistory_.empty());
  EXPECT_TRUE(world.dialogs.messages.empty());
}

// The walk goes level by level: the chosen folder's files, then those of A and B, then those of
// A1. The extension "PsD" matches regardless of letter case.
TEST_F(AddFolderTest, AddsFolderByFolderInTheWalksOrderWithTheNameAndAttributeRules) {
  namespace attribute = platform::attribute;
  fs().addFile(QStringLiteral("C:\\R\\A\\A1\\x.psd"));
  fs().addFile(QStringLiteral("C:\\R\\B\\b.PSD"));
  fs().addFile(QStringLiteral("C:\\R\\A\\a.psd"));
  fs().addFile(QStringLiteral("C:\\R\\z.psd"));
  fs().addFile(QStringLiteral("C:\\R\\~$z.psd"));                                                      // "~"
  fs().addFile(QStringLiteral("C:\\R\\hiddenArchive.psd"), attribute::kHidden | attribute::kArchive);  // 34
  fs().addFile(QStringLiteral("C:\\R\\hidden.psd"), attribute::kHidden);                               // 2
  fs().addFile(QStringLiteral("C:\\R\\hiddenReadOnly.psd"),
               attribute::kHidden | attribute::kArchive | attribute::kReadOnly);  // 35
  fs().addFile(QStringLiteral("C:\\R\\system.psd"), attribute::kSystem | attribute::kHidden | attribute::kArchive);
  fs().addFile(QStringLiteral("C:\\R\\locked.psd"));
  fs().refuseOpen(QStringLiteral("C:\\R\\locked.psd"));
  fs().addFile(QStringLiteral("C:\\R\\c.psb"));
  fs().addFolder(QStringLiteral("C:\\R\\folder.psd"));

  click(QStringLiteral("PsD"), QStringLiteral("C:\\R"));
  // Expected results: among the hidden files, only the one with exactly hidden and archive set is
  // left out. Also absent are the "~" file, the file that refuses to open, c.psb, and the folder
  // named folder.psd.
  EXPECT_EQ(listed(), (QStringList{QStringLiteral("C:\\R\\z.psd"), QStringLiteral("C:\\R\\hidden.psd"),
                                   QStringLiteral("C:\\R\\hiddenReadOnly.psd"), QStringLiteral("C:\\R\\system.psd"),
                                   QStringLiteral("C:\\R\\A\\a.psd"), QStringLiteral("C:\\R\\B\\b.PSD"),
                                   QStringLiteral("C:\\R\\A\\A1\\x.psd")}));
  EXPECT_TRUE(world.dialogs.messages.empty());
}

// "*" matches a file without an extension too. In the second click, "?" matches one character, so
// "p?d" takes a.psd but not b.txt.
TEST_F(AddFolderTest, AnAsteriskTakesEveryFileAndOtherWildcardsActAsWildcards) {
  fs().addFile(QStringLiteral("C:\\R\\a.psd"));
  fs().addFile(QStringLiteral("C:\\R\\b.txt"));
  fs().addFile(QStringLiteral("C:\\R\\noextension"));
  click(QStringLiteral("*"), QStringLiteral("C:\\R"));
  EXPECT_EQ(listed(), (QStringList{QStringLiteral("C:\\R\\a.psd"), QStringLiteral("C:\\R\\b.txt"),
                                   QStringLiteral("C:\\R\\noextension")}));
  world.view.listClear();
  click(QStringLiteral("p?d"), QStringLiteral("C:\\R"));
  EXPECT_EQ(listed(), QStringList{QStringLiteral("C:\\R\\a.psd")});
}

TEST_F(AddFolderTest, ADriveRootGivesASingleSeparatorAfterTheDrive) {
  fs().addFolder(QStringLiteral("D:\\"), 22);
  fs().setRoot(QStringLiteral("D:\\"));
  fs().addFile(QStringLiteral("D:\\top.psd"));
  fs().addFile(QStringLiteral("D:\\sub\\deep.psd"));
  click(QStringLiteral("psd"), QStringLiteral("D:\\"));
  EXPECT_EQ(listed(), (QStringList{QStringLiteral("D:\\top.psd"), QStringLiteral("D:\\sub\\deep.psd")}));
  // The folder is remembered exactly as the picker gave it, trailing separator included.
  EXPECT_EQ(world.settings.get(QStringLiteral("LastFolder")), QStringLiteral("D:\\"));
}

// The pointer is changed and restored even when the walk finds no match.
TEST_F(AddFolderTest, AFolderWithoutMatchesAddsNothingAndRestoresThePointer) {
  fs().addFile(QStringLiteral("C:\\R\\sub\\a.txt"));
  click(QStringLiteral("psd"), QStringLiteral("C:\\R"));
  EXPECT_TRUE(listed().isEmpty());
  EXPECT_EQ(world.view.mousePointer(), 0);
  EXPECT_EQ(world.view.pointerHistory_, (std::vector<int>{11, 0}));
}

TEST_F(AddFolderTest, TheWindowRunsNowAndThenWhileALargeFolderIsAdded) {
  for (int i = 0; i < 300; ++i) fs().addFile(QStringLiteral("C:\\big\\%1.psd").arg(i));
  // Each clock read advances 20 ms: events are let through about every 50 ms
  // of listing, and every pump sees the entries found so far.
  world.clock.step = 0.02;
  QList<int> seen;
  // Records the list's size at every pump. More than 50 partial sizes show that the window ran
  // during the walk. A sorted record shows that entries were only ever appended while the click
  // ran.
  world.pump.onPump = [&] { seen.append(world.view.listCount()); };
  click(QStringLiteral("psd"), QStringLiteral("C:\\big"));
  EXPECT_EQ(listed().size(), 300);
  const auto during = std::count_if(seen.begin(), seen.end(), [](int n) { return n > 0 && n < 300; });
  EXPECT_GT(during, 50);
  EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
}

// The click reports each failure and carries on. Both settings saves fail first, then listing B's
// files fails. The files of R and C are still added, and the pointer is still restored.
TEST_F(AddFolderTest, FailuresAreReportedWithTheirStepAndTheClickGoesOn) {
  fs().addFile(QStringLiteral("C:\\R\\a.psd"));
  fs().addFile(QStringLiteral("C:\\R\\B\\b.psd"));
  fs().addFile(QStringLiteral("C:\\R\\C\\c.psd"));
  // B cannot be listed for a reason other than permission: the walk keeps
  // it silently, and listing its files is reported at 124.
  fs().failListing(QStringLiteral("C:\\R\\B"), platform::error_code::kDeviceIoError);
  world.settings.failWrites = true;  // both settings fail to save: 100 and 334
  click(QStringLiteral("psd"), QStringLiteral("C:\\R"));

  QList<int> steps;
  for (const auto& message : world.dialogs.messages) {
    EXPECT_EQ(message.caption, QStringLiteral("Application Error"));
    EXPECT_TRUE(message.text.contains(shell::location::kAddFolder + QStringLiteral("at line ")));
    steps.append(message.text.section(QStringLiteral("at line "), 1).section(QLatin1Char('\r'), 0, 0).toInt());
  }
  EXPECT_EQ(steps, (QList<int>{100, 334, 124}));
  // B's file is missing because its listing failed.
  EXPECT_EQ(listed(), (QStringList{QStringLiteral("C:\\R\\a.psd"), QStringLiteral("C:\\R\\C\\c.psd")}));
  EXPECT_EQ(world.view.pointerHistory_, (std::vector<int>{11, 0}));
}

// A permission failure on the chosen folder itself adds nothing and shows no message, but the
// pointer is still set and restored.
TEST_F(AddFolderTest, AStartFolderThatRefusesListingAddsNothing) {
  fs().addFile(QStringLiteral("C:\\R\\a.psd"));
  fs().failListing(QStringLiteral("C:\\R"), platform::error_code::kPermissionDenied);
  click(QStringLiteral("psd"), QStringLiteral("C:\\R"));
  EXPECT_TRUE(listed().isEmpty());
  EXPECT_TRUE(world.dialogs.messages.empty());
  EXPECT_EQ(world.view.pointerHistory_, (std::vector<int>{11, 0}));
}

}  // namespace
