// The conversion run driven through fakes: refusals, the order of progress
// updates, automation calls and error reports, the output names, and what
// happens between two items.
#include "convert/conversion_run.h"
#include "fakes/fake_automation.h"
#include "fakes/fake_world.h"
#include "shell/locations.h"

#include <gtest/gtest.h>

namespace {

using platform::Control;
using platform::Failure;

// A fake world with a recording automation host and a ConversionRun over a context titled
// Tessavane. D:\out exists and is in the folder box, so a plain run saves into it.
struct RunFixture : ::testing::Test {
  RunFixture() {
    world.services.automation = &host;
    context.applicationTitle = QStringLiteral("Tessavane");
    world.fileSystem.addFolder(QStringLiteral("D:\\out"));
    world.view.setFolderText(QStringLiteral("D:\\out\\"));
  }

  // Adds entries through the fake view, in order.
  void add(std::initializer_list<const char*> paths) {
    for (const char* path : paths) world.view.listAdd(QString::fromUtf8(path));
  }

  // The exact text of an error report for a description and a step in the convert location.
  QString report(const QString& description, int step) const {
    return shell::errorReportText(description, shell::location::kConvert, step);
  }

  // The output paths handed to SaveAs, in order.
  QStringList savedPaths() const {
    // Each SaveAs call starts with its 16-character prefix, and the path is the text up to the
    // first comma and space.
    QStringList out;
    for (const QString& call : host.calls) {
      if (call.startsWith(QLatin1String("Document.SaveAs("))) {
        out.append(call.mid(16).section(QStringLiteral(", "), 0, 0));
      }
    }
    return out;
  }

  fakes::FakeWorld world;
  fakes::FakeAutomationHost host;
  // Built in declaration order: the context takes the world's services, then the run takes the
  // context.
  shell::AppContext context{world.services};
  convert::ConversionRun run{context};
};

const QString kNotSet = QStringLiteral("Object variable or With block variable not set");

// The empty list is refused with the plain message even though the folder box names a missing
// folder, because the list is checked first. No call, pointer change or running state follows.
TEST_F(RunFixture, EmptyListIsRefusedBeforeTheFolderIsLookedAt) {
  world.view.setFolderText(QStringLiteral("Q:\\missing\\"));
  run.startClick();
  EXPECT_EQ(world.dialogs.messageTexts(), QStringList{QStringLiteral("No files added.")});
  EXPECT_EQ(world.dialogs.messages[0].caption, QStringLiteral("Tessavane"));
  EXPECT_EQ(world.dialogs.messages[0].icon, platform::MessageIcon::None);
  EXPECT_TRUE(host.calls.isEmpty());
  EXPECT_TRUE(world.view.pointerHistory_.empty());
  EXPECT_FALSE(run.converting());
}

TEST_F(RunFixture, MissingOrEmptyFolderIsRefusedWhenSavingToIt) {
  add({"C:\\pics\\a.psd"});
  // A missing folder and an empty box both get the same refusal.
  for (const char* folder : {"Q:\\missing\\", ""}) {
    world.dialogs.messages.clear();
    world.view.setFolderText(QString::fromUtf8(folder));
    run.startClick();
    EXPECT_EQ(world.dialogs.messageTexts(),
              QStringList{QStringLiteral("Folder does not exist. Please select another folder.")})
        << folder;
  }
  EXPECT_TRUE(host.calls.isEmpty());
  EXPECT_TRUE(world.view.pointerHistory_.empty());
  EXPECT_FALSE(run.converting());
}

// Progress is set before each item's pump, so the pump sees 25, 50, 75 and 100, and the bar goes
// back to 0 at the end.
TEST_F(RunFixture, FourItemsGoThroughEveryStepInOrder) {
  add({"C:\\pics\\a.psd", "C:\\pics\\b.psd", "C:\\pics\\c.psd", "C:\\pics\\d.psd"});
  std::vector<int> valuesSeenAtPump;
  world.pump.onPump = [&] {
    valuesSeenAtPump.push_back(world.view.progressValue());
    // Something between two items reset the pointer; the run puts the
    // hourglass back.
    world.view.setMousePointer(platform::pointer::kDefault);
  };
  run.startClick();

  EXPECT_EQ(world.view.progressValues_, (std::vector<int>{25, 50, 75, 100, 0}));
  EXPECT_EQ(valuesSeenAtPump, (std::vector<int>{25, 50, 75, 100}));
  EXPECT_EQ(world.view.progressTexts_,
            (QStringList{QStringLiteral("Processing: a.psd"), QStringLiteral("Processing: b.psd"),
                         QStringLiteral("Processing: c.psd"), QStringLiteral("Processing: d.psd"),
                         QStringLiteral("Progress Bar")}));
  EXPECT_EQ(world.pump.count, 4);
  // Five pairs: the run sets its pointer at the start and again after each of the four pumps, and
  // each time it is reset, by a pump or by the end of the run.
  EXPECT_EQ(world.view.pointerHistory_, (std::vector<int>{11, 0, 11, 0, 11, 0, 11, 0, 11, 0}));
  EXPECT_EQ(world.view.pointer_, platform::pointer::kDefault);

  // One application serves the whole run. Each item opens, makes fresh PNG options without
  // interlacing, saves with them and closes, and quit comes last.
  QStringList expected{QStringLiteral("create Photoshop.Application")};
  for (const char* name : {"a", "b", "c", "d"}) {
    const QString n = QString::fromUtf8(name);
    expected << QStringLiteral("Application.Open(C:\\pics\\%1.psd)").arg(n)
             << QStringLiteral("create Photoshop.PNGSaveOptions") << QStringLiteral("PNGSaveOptions.Interlaced = false")
             << QStringLiteral("Document.SaveAs(D:\\out\\%1.png, PNGSaveOptions, true)").arg(n)
             << QStringLiteral("Document.Close()");
  }
  expected << QStringLiteral("Application.quit()");
  EXPECT_EQ(host.calls, expected);
  EXPECT_EQ(world.dialogs.messageTexts(), QStringList{QStringLiteral("Done.")});
  EXPECT_FALSE(run.converting());
}

TEST_F(RunFixture, OneItemShowsAHundredWhileItIsProcessed) {
  add({"C:\\pics\\a.psd"});
  run.startClick();
  // With a single item the bar shows 100 while it is processed, then 0.
  EXPECT_EQ(world.view.progressValues_, (std::vector<int>{100, 0}));
}

// 1 of 8 is 12.5 and gives 12, 3 of 8 is 37.5 and gives 38, and 1 of 200 is 0.5 and gives 0:
// halves go to the even neighbour. A count of zero throws Failure instead of dividing.
TEST(ProgressPercent, RoundsHalvesToEvenLikeTheBarsWholeNumbers) {
  struct Case {
    int started, count, expected;
  } cases[] = {{1, 8, 12}, {3, 8, 38}, {5, 8, 62}, {7, 8, 88}, {1, 3, 33}, {2, 3, 67}, {3, 3, 100}, {1, 200, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(convert::progressPercent(c.started, c.count), c.expected) << c.started << "/" << c.count;
  }
  EXPECT_THROW(convert::progressPercent(1, 0), Failure);
}

// The output keeps what comes before the last dot of the file name and puts .png there. A name
// with no dot has an empty base, so README becomes .png, and a folder without a trailing separator
// gets one.
TEST_F(RunFixture, OutputNamesFollowTheSourceAndTheChosenDestination) {
  struct Case {
    const char* source;
    bool beside;         // beside the source instead of in the folder
    const char* folder;  // the folder box
    const char* expected;
  } cases[] = {
      {"C:\\pics\\a.b.psd", true, "", "C:\\pics\\a.b.png"},
      {"C:\\pics\\photo.psd", false, "D:\\out\\", "D:\\out\\photo.png"},
      {"C:\\pics\\photo.psd", false, "D:\\out", "D:\\out\\photo.png"},
      {"C:\\pics\\README", false, "D:\\out\\", "D:\\out\\.png"},
      {"C:\\pics\\name.", false, "D:\\out\\", "D:\\out\\name.png"},
      {"C:\\pics\\.psd", false, "D:\\out\\", "D:\\out\\.png"},
      {"C:\\pics\\Photo.PSD", true, "", "C:\\pics\\Photo.png"},
      {"C:\\pics\\a.psd", false, "\\\\server\\share\\out\\", "\\\\server\\share\\out\\a.png"},
      {"\\\\server\\share\\in\\x.psd", true, "", "\\\\server\\share\\in\\x.png"},
      {"x.psd", true, "", "\\\\x.png"},  // no folder part: a lone leading "\\" doubles
  };
  // The share folder must exist so that the UNC save-to-folder case passes the folder check.
  world.fileSystem.addFolder(QStringLiteral("\\\\server\\share\\out"));
  for (const Case& c : cases) {
    host.calls.clear();
    // Each case starts with an empty list and an empty call record; the source is always opened
    // under its own path.
    world.view.listClear();
    world.view.listAdd(QString::fromUtf8(c.source));
    world.view.setOptionSelected(c.beside ? Control::SaveBesideSourceOption : Control::SaveToFolderOption, true);
    world.view.setFolderText(QString::fromUtf8(c.folder));
    run.startClick();
    EXPECT_EQ(savedPaths(), QStringList{QString::fromUtf8(c.expected)}) << c.source << " / " << c.folder;
    EXPECT_TRUE(host.calls.contains(QStringLiteral("Application.Open(%1)").arg(QString::fromUtf8(c.source))));
  }
}

// Both sources save to D:\out\photo.png in list order, with no renaming.
TEST_F(RunFixture, TwoSourcesWithOneBaseNameAreSavedToOnePathInListOrder) {
  add({"C:\\one\\photo.psd", "C:\\two\\photo.psd"});
  run.startClick();
  EXPECT_EQ(savedPaths(), (QStringList{QStringLiteral("D:\\out\\photo.png"), QStringLiteral("D:\\out\\photo.png")}));
  EXPECT_EQ(host.calls.filter(QStringLiteral("Open(")),
            (QStringList{QStringLiteral("Application.Open(C:\\one\\photo.psd)"),
                         QStringLiteral("Application.Open(C:\\two\\photo.psd)")}));
}

// A separate POSIX world with the same host. The first click saves into the folder; the second,
// after the option switches, saves beside the source. Both runs record on host, so savedPaths
// holds both.
TEST_F(RunFixture, PosixPathsNameTheirOutputTheSameWay) {
  fakes::FakeWorld posix(platform::PathStyle::Posix);
  posix.services.automation = &host;
  posix.fileSystem.addFolder(QStringLiteral("/srv/out"));
  posix.view.setFolderText(QStringLiteral("/srv/out/"));
  posix.view.listAdd(QStringLiteral("/home/ann/a.b.psd"));
  shell::AppContext posixContext(posix.services);
  convert::ConversionRun posixRun(posixContext);
  posixRun.startClick();
  posix.view.setOptionSelected(Control::SaveBesideSourceOption, true);
  posixRun.startClick();
  EXPECT_EQ(savedPaths(), (QStringList{QStringLiteral("/srv/out/a.b.png"), QStringLiteral("/home/ann/a.b.png")}));
  EXPECT_EQ(posix.view.progressTexts_.first(), QStringLiteral("Processing: a.b.psd"));
}

// Beside the source, the folder box is never checked.
TEST_F(RunFixture, SavingBesideTheSourceGoesAheadWhateverTheFolderBoxHolds) {
  add({"C:\\pics\\a.psd"});
  world.view.setOptionSelected(Control::SaveBesideSourceOption, true);
  world.view.setFolderText(QStringLiteral("not a folder at all"));
  run.startClick();
  EXPECT_EQ(savedPaths(), QStringList{QStringLiteral("C:\\pics\\a.png")});
  EXPECT_EQ(world.dialogs.messageTexts(), QStringList{QStringLiteral("Done.")});
}

// A failing open costs three reports: its own description at its step, then kNotSet at that item's
// two later steps. The next item still converts.
TEST_F(RunFixture, ADocumentThatCannotBeOpenedCostsThreeReportsAndTheRestIsConverted) {
  add({"C:\\pics\\bad.psd", "C:\\pics\\good.psd"});
  const QString damaged = QStringLiteral("The file C:\\pics\\bad.psd is damaged: the header ends early.");
  host.failWhen(QStringLiteral("Application.Open(C:\\pics\\bad.psd)"), Failure(440, damaged));
  run.startClick();

  EXPECT_EQ(world.dialogs.messageTexts(),
            (QStringList{report(damaged, 142), report(kNotSet, 150), report(kNotSet, 156), QStringLiteral("Done.")}));
  // Each report has the Application Error caption and the exclamation icon, unlike the plain Done.
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(world.dialogs.messages[static_cast<std::size_t>(i)].caption, QStringLiteral("Application Error"));
    EXPECT_EQ(world.dialogs.messages[static_cast<std::size_t>(i)].icon, platform::MessageIcon::Exclamation);
  }
  EXPECT_EQ(savedPaths(), QStringList{QStringLiteral("D:\\out\\good.png")});
  EXPECT_EQ(host.calls.last(), QStringLiteral("Application.quit()"));
}

TEST_F(RunFixture, AFailedSaveIsReportedAndTheDocumentStillClosed) {
  add({"C:\\pics\\a.psd"});
  const QString refused = QStringLiteral("Cannot write \"D:\\out\\a.png\": Permission denied.");
  // Matched on the start of the call, so the SaveAs with its arguments fails.
  host.failWhen(QStringLiteral("Document.SaveAs("), Failure(440, refused));
  run.startClick();
  EXPECT_EQ(world.dialogs.messageTexts(), (QStringList{report(refused, 150), QStringLiteral("Done.")}));
  // The calls at 0-based positions 4 and 5 are the save and the close, which still follows the
  // failed save.
  EXPECT_EQ(host.calls.mid(4, 2), (QStringList{QStringLiteral("Document.SaveAs(D:\\out\\a.png, PNGSaveOptions, true)"),
                                               QStringLiteral("Document.Close()")}));
}

TEST_F(RunFixture, AnUnavailableServerReportsEveryStepAndStillEndsWithDone) {
  add({"C:\\pics\\a.psd", "C:\\pics\\b.psd"});
  // Every create call fails, so neither the application nor any PNG options are made.
  const Failure missing = platform::cannotCreateObject();
  host.failWhen(QStringLiteral("create "), missing);
  run.startClick();

  // One report for creating the application, then five per item: the open, the failed options
  // create and the three steps after it. Then one for the final quit, then Done.
  QStringList expected{report(missing.description(), 110)};
  for (int item = 0; item < 2; ++item) {
    expected << report(kNotSet, 142) << report(missing.description(), 144) << report(kNotSet, 146)
             << report(kNotSet, 150) << report(kNotSet, 156);
  }
  expected << report(kNotSet, 162) << QStringLiteral("Done.");
  EXPECT_EQ(world.dialogs.messageTexts(), expected);
  // Progress still goes 50, 100 and back to 0.
  EXPECT_EQ(world.view.progressValues_, (std::vector<int>{50, 100, 0}));
  EXPECT_EQ(world.view.pointer_, platform::pointer::kDefault);
  EXPECT_FALSE(run.converting());

  // No host at all behaves the same way.
  world.services.automation = nullptr;
  world.dialogs.messages.clear();
  run.startClick();
  EXPECT_EQ(world.dialogs.messageTexts(), expected);
}

TEST_F(RunFixture, AClickDuringARunDoesNothing) {
  add({"C:\\pics\\a.psd", "C:\\pics\\b.psd"});
  // A nested click during a pump finds the run converting and does nothing.
  world.pump.onPump = [&] {
    EXPECT_TRUE(run.converting());
    run.startClick();
  };
  run.startClick();
  EXPECT_EQ(host.calls.filter(QStringLiteral("create Photoshop.Application")).size(), 1);
  // One create, five calls for each of the two items, one quit.
  EXPECT_EQ(host.calls.size(), 1 + 2 * 5 + 1);
  EXPECT_EQ(world.dialogs.messageTexts(), QStringList{QStringLiteral("Done.")});
  EXPECT_FALSE(run.converting());
}

TEST_F(RunFixture, FilesAddedDuringARunWaitForTheNextRunButCountInTheProgress) {
  add({"C:\\pics\\a.psd", "C:\\pics\\b.psd"});
  world.pump.onPump = [&] {
    // After the first pump two more entries are added.
    if (world.pump.count == 1) add({"C:\\pics\\c.psd", "C:\\pics\\d.psd"});
  };
  run.startClick();
  // Progress uses the list's current count: b is item 2 of now 4, which gives 50, yet only a and b
  // are converted.
  EXPECT_EQ(world.view.progressValues_, (std::vector<int>{50, 50, 0}));
  EXPECT_EQ(savedPaths(), (QStringList{QStringLiteral("D:\\out\\a.png"), QStringLiteral("D:\\out\\b.png")}));
  EXPECT_EQ(world.view.listCount(), 4);
}

TEST_F(RunFixture, ADestinationChangedDuringARunAppliesFromTheNextItem) {
  add({"C:\\pics\\a.psd", "C:\\pics\\b.psd", "C:\\pics\\c.psd"});
  world.fileSystem.addFolder(QStringLiteral("E:\\later"));
  // The folder changes at the second pump and the option at the third, each just before the item
  // it then applies to.
  world.pump.onPump = [&] {
    if (world.pump.count == 2) world.view.setFolderText(QStringLiteral("E:\\later"));
    if (world.pump.count == 3) world.view.setOptionSelected(Control::SaveBesideSourceOption, true);
  };
  run.startClick();
  EXPECT_EQ(savedPaths(), (QStringList{QStringLiteral("D:\\out\\a.png"), QStringLiteral("E:\\later\\b.png"),
                                       QStringLiteral("C:\\pics\\c.png")}));
}

// abandon shuts the host down once, even when no run has happened.
TEST_F(RunFixture, ClosingTheWindowEndsTheServer) {
  run.abandon();
  EXPECT_EQ(host.shutdowns, 1);
}

}  // namespace
