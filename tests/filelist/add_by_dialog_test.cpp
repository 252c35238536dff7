// "Add PSD File(s)": the dialog's properties, the forms of its result, the
// selection that is too large, and the error report of a failing dialog.
#include "filelist/add_by_dialog.h"
#include "fakes/fake_world.h"
#include "shell/locations.h"

#include <gtest/gtest.h>

namespace {

struct AddByDialog : ::testing::Test {
  AddByDialog() { context.applicationTitle = QStringLiteral("Tessavane"); }

  // Queues one dialog result, runs the click and returns the list's texts. With nothing queued, as
  // in the first test, the dialog counts as cancelled.
  QStringList addFrom(const QString& result) {
    world.dialogs.openResults.push_back(result);
    filelist::addFilesByDialogClick(context);
    return world.view.texts();
  }

  fakes::FakeWorld world;
  shell::AppContext context{world.services};
};

// Builds a multi-selection result: the folder first, then each file name, separated by NUL
// characters. For example {"C:\\", "a.psd"} gives "C:\\", a NUL, then "a.psd".
QString joined(std::initializer_list<const char*> parts) {
  QStringList list;
  for (const char* part : parts) list.append(QString::fromUtf8(part));
  return list.join(QChar(0));
}

TEST_F(AddByDialog, AsksForPhotoshopFilesWithTheDialogsSettings) {
  filelist::addFilesByDialogClick(context);
  ASSERT_EQ(world.dialogs.openRequests.size(), 1u);
  const platform::OpenFileRequest& request = world.dialogs.openRequests[0];
  EXPECT_EQ(request.title, QStringLiteral("Add File(s) - Hold Ctrl to select multiple files"));
  EXPECT_EQ(request.filter, QStringLiteral("Photoshop Files (*.psd)|*.psd|"));
  // The flags are compared as one raw number, so any change to the dialog's options fails this
  // check.
  EXPECT_EQ(request.flags, 0x280201);
  EXPECT_EQ(request.maxFileSize, 30000);
  // Cancelled: nothing added, nothing shown.
  EXPECT_TRUE(world.view.texts().isEmpty());
  EXPECT_TRUE(world.dialogs.messages.empty());
}

TEST_F(AddByDialog, ResultsBecomeEntriesAtTheEnd) {
  struct Case {
    const char* what;
    QString result;
    QStringList added;
  } cases[] = {
      {"one file, unchanged", QStringLiteral("C:\\pics\\\\odd.psd"), {QStringLiteral("C:\\pics\\\\odd.psd")}},
      {"two in a drive root",
       joined({"C:\\", "a.psd", "b.psd"}),
       {QStringLiteral("C:\\a.psd"), QStringLiteral("C:\\b.psd")}},
      {"in dialog order",
       joined({"D:\\work", "z.psd", "a.psd"}),
       {QStringLiteral("D:\\work\\z.psd"), QStringLiteral("D:\\work\\a.psd")}},
      {"network share",
       joined({"\\\\srv\\share\\art", "x.psd", "y.psd"}),
       {QStringLiteral("\\\\srv\\share\\art\\x.psd"), QStringLiteral("\\\\srv\\share\\art\\y.psd")}},
  };
  // Each case starts from a one-entry list, so the new paths must follow the existing entry. A
  // single path without NULs is added exactly as given, doubled backslash included. A folder that
  // already ends in a separator, like "C:\\", gets no second one.
  for (const Case& c : cases) {
    world.view.listClear();
    world.view.listAdd(QStringLiteral("C:\\already.psd"));
    EXPECT_EQ(addFrom(c.result), QStringList{QStringLiteral("C:\\already.psd")} + c.added) << c.what;
  }
  EXPECT_TRUE(world.dialogs.messages.empty());
}

// No check for duplicates: the same path picked twice gives two entries.
TEST_F(AddByDialog, AFileAlreadyListedIsAddedAgain) {
  addFrom(QStringLiteral("C:\\pics\\a.psd"));
  EXPECT_EQ(addFrom(QStringLiteral("C:\\pics\\a.psd")),
            (QStringList{QStringLiteral("C:\\pics\\a.psd"), QStringLiteral("C:\\pics\\a.psd")}));
}

// A separate POSIX world, so the folder "/" joined with "a.psd" must give "/a.psd" and not
// "//a.psd".
TEST_F(AddByDialog, PosixFoldersAreJoinedWithTheirOwnSeparator) {
  fakes::FakeWorld posix(platform::PathStyle::Posix);
  shell::AppContext posixContext(posix.services);
  posix.dialogs.openResults.push_back(joined({"/", "a.psd", "b.psd"}));
  filelist::addFilesByDialogClick(posixContext);
  EXPECT_EQ(posix.view.texts(), (QStringList{QStringLiteral("/a.psd"), QStringLiteral("/b.psd")}));
}

TEST_F(AddByDialog, TooManyFilesSendsTheUserToTheFolderAdd) {
  // Each round adds a NUL and a 31-character name. The loop stops once the text is longer than the
  // 30000 the request carried as maxFileSize.
  QString huge = QStringLiteral("C:\\pics");
  while (huge.size() <= 30000) huge += QChar(0) + QStringLiteral("a-rather-long-document-name.psd");
  addFrom(huge);
  EXPECT_TRUE(world.view.texts().isEmpty());
  ASSERT_EQ(world.dialogs.messages.size(), 1u);
  EXPECT_EQ(world.dialogs.messages[0].text,
            QStringLiteral("You've selected too many files to add.\r\rPlease try adding via the \"Add All\" button."));
  EXPECT_EQ(world.dialogs.messages[0].caption, QStringLiteral("Tessavane"));
  EXPECT_EQ(world.dialogs.messages[0].buttons, platform::MessageButtons::Ok);
}

// The expected text comes from shell::errorReportText for this location and step 112, so the test
// follows that function's format instead of spelling it out.
TEST_F(AddByDialog, ADialogThatFailsOtherwiseIsReportedAtItsStep) {
  world.dialogs.openFailure = platform::Failure(32755, QStringLiteral("The dialog could not be shown"));
  filelist::addFilesByDialogClick(context);
  EXPECT_EQ(world.dialogs.messageTexts(),
            QStringList{shell::errorReportText(QStringLiteral("The dialog could not be shown"),
                                               shell::location::kAddByDialog, 112)});
  EXPECT_TRUE(world.view.texts().isEmpty());
}

}  // namespace
