// Recording the sample documents at the first start and adding them to the
// list with "Load Sample/Example Files".
#include "samples/sample_files.h"
#include "fakes/fake_world.h"
#include "samples/scramble.h"
#include "shell/error_report.h"
#include "shell/locations.h"
#include "shell/startup.h"

#include <gtest/gtest.h>

namespace {

using platform::PathStyle;

// Each test gets a fresh fake world with Windows-style paths by default, plus a context over its
// services. The title set in SetUp is the caption expected on every message box.
struct SamplesFixture : ::testing::Test {
  explicit SamplesFixture(PathStyle style = PathStyle::Windows) : world(style) {}

  fakes::FakeWorld world;
  shell::AppContext context{world.services};

  void SetUp() override { context.applicationTitle = QStringLiteral("Tessavane"); }

  // This is the folder that recording searches in the default fake world. sample() joins a file
  // name to it with a backslash.
  QString samplesFolder() const { return QStringLiteral("C:\\Program Files\\Tessavane\\Samples"); }
  QString sample(const QString& name) const { return samplesFolder() + QLatin1Char('\\') + name; }
  void addSamples(const QStringList& names) {
    world.fileSystem.addFolder(samplesFolder());
    for (const QString& n : names) world.fileSystem.addFile(sample(n));
  }
  // The stored record is unscrambled with the same key constant the code uses, so tests compare
  // plain paths. "<missing>" marks a record that was never written.
  QString snapshotPlain() const {
    const auto stored = world.settings.get(QStringLiteral("Snapshot"));
    return stored ? samples::unscrambleText(*stored, samples::kScrambleKey) : QStringLiteral("<missing>");
  }
  void press() { samples::loadSampleFilesClick(context); }
  // Only the open-folder question is kept from all shown messages, which leaves out error reports
  // and the note saying where the samples are.
  QStringList questions() const {
    QStringList out;
    for (const auto& m : world.dialogs.messages) {
      if (m.text == samples::kOpenSamplesQuestion) out.append(m.text);
    }
    return out;
  }
};

// Two documents and a text file: the test at 234 shows that recording keeps every file, not only
// documents.
const QStringList kThree = {QStringLiteral("Layers - RGB 8-bit.psd"), QStringLiteral("Grayscale.psd"),
                            QStringLiteral("notes.txt")};

TEST_F(SamplesFixture, FirstStartRecordsThePathsOfEveryFileScrambled) {
  addSamples(kThree);
  world.fileSystem.addFolder(sample(QStringLiteral("sub folder")));  // folders are not samples
  samples::recordSampleFiles(context);
  const QString stored = *world.settings.get(QStringLiteral("Snapshot"));
  // The record holds the full paths in the order they were added, joined by '|' with no trailing
  // separator.
  const QString plain = sample(kThree[0]) + QLatin1Char('|') + sample(kThree[1]) + QLatin1Char('|') + sample(kThree[2]);
  EXPECT_NE(stored, plain);
  // The direct call with the key spelled out confirms that the stored text is the scrambled
  // record, not the plain paths.
  EXPECT_EQ(stored, samples::scrambleText(plain, QStringLiteral("marigold")));
  EXPECT_EQ(snapshotPlain(), plain);
}

TEST_F(SamplesFixture, WithoutASamplesFolderTheEmptyTextIsRecordedAndRecordingRepeats) {
  // The hook is how start-up reaches recording here. Each runStartup call below stands for one
  // program start.
  shell::StartupHooks hooks{[this] { samples::recordSampleFiles(context); }};
  shell::runStartup(context, hooks);
  // With no samples folder, an empty text is stored rather than no value, and no message is shown.
  EXPECT_EQ(world.settings.get(QStringLiteral("Snapshot")), QString());
  EXPECT_TRUE(world.dialogs.messages.empty());

  // An empty folder records nothing either.
  world.fileSystem.addFolder(samplesFolder());
  shell::runStartup(context, hooks);
  EXPECT_EQ(world.settings.get(QStringLiteral("Snapshot")), QString());

  // The next start that finds samples records them, and later starts keep
  // that record even when the folder changes.
  world.fileSystem.addFile(sample(QStringLiteral("a.psd")));
  shell::runStartup(context, hooks);
  EXPECT_EQ(snapshotPlain(), sample(QStringLiteral("a.psd")));
  world.fileSystem.addFile(sample(QStringLiteral("b.psd")));
  shell::runStartup(context, hooks);
  EXPECT_EQ(snapshotPlain(), sample(QStringLiteral("a.psd")));
}

TEST_F(SamplesFixture, ASamplesFolderThatCannotBeListedIsReportedByTheStartUp) {
  addSamples(kThree);
  // The listing fails with permission denied. The start-up shows its own error report at step 106,
  // and nothing is stored, not even the empty text.
  world.fileSystem.failListing(samplesFolder(), platform::error_code::kPermissionDenied);
  shell::StartupHooks hooks{[this] { samples::recordSampleFiles(context); }};
  shell::runStartup(context, hooks);
  ASSERT_EQ(world.dialogs.messages.size(), 1u);
  EXPECT_TRUE(world.dialogs.messages[0].text.contains(shell::location::kStartup + QStringLiteral("at line 106")));
  EXPECT_FALSE(world.settings.get(QStringLiteral("Snapshot")).has_value());
}

// Recorded paths are added in recorded order. Then one yes/no question without an icon is asked,
// which the fake answers with no unless answerYes is set.
TEST_F(SamplesFixture, LoadingAddsTheRecordedSamplesAndAsksAboutTheFolder) {
  addSamples(kThree);
  samples::recordSampleFiles(context);
  press();
  EXPECT_EQ(world.view.texts(), (QStringList{sample(kThree[0]), sample(kThree[1]), sample(kThree[2])}));
  ASSERT_EQ(world.dialogs.messages.size(), 1u);
  const fakes::ShownMessage& asked = world.dialogs.messages[0];
  EXPECT_EQ(asked.text, QStringLiteral("Would you like this software to open the folder where these sample "
                                       "files are stored (so that you can view them before working with "
                                       "them)?"));
  EXPECT_EQ(asked.buttons, platform::MessageButtons::YesNo);
  EXPECT_EQ(asked.icon, platform::MessageIcon::None);
  EXPECT_EQ(asked.caption, QStringLiteral("Tessavane"));
  // No: nothing is opened.
  EXPECT_TRUE(world.desktop.openedFolders.isEmpty());
}

TEST_F(SamplesFixture, YesOpensTheSamplesFolder) {
  addSamples(kThree);
  samples::recordSampleFiles(context);
  world.dialogs.answerYes = true;
  press();
  // Yes opens exactly one folder: the one holding the recorded files. All three files are still
  // added.
  EXPECT_EQ(world.desktop.openedFolders, QStringList{samplesFolder()});
  EXPECT_EQ(world.view.listCount(), 3);
}

TEST_F(SamplesFixture, YesOnADesktopThatCannotOpenFoldersSaysWhereTheSamplesAre) {
  addSamples(kThree);
  samples::recordSampleFiles(context);
  world.dialogs.answerYes = true;
  // The desktop refuses to open folders, so a second box with only OK follows the question. Its
  // last line is the samples folder.
  world.desktop.opensFolders = false;
  press();
  EXPECT_EQ(world.view.listCount(), 3);
  ASSERT_EQ(world.dialogs.messages.size(), 2u);
  const fakes::ShownMessage& told = world.dialogs.messages[1];
  EXPECT_TRUE(told.text.endsWith(QLatin1Char('\n') + samplesFolder())) << told.text.toStdString();
  EXPECT_EQ(told.buttons, platform::MessageButtons::Ok);
  EXPECT_EQ(told.icon, platform::MessageIcon::None);
  EXPECT_EQ(told.caption, QStringLiteral("Tessavane"));
}

// An installed program keeps its samples in the shared data folder, not
// beside itself; a build keeps them beside the program, which wins.
TEST_F(SamplesFixture, SamplesOfAnInstalledTreeComeFromTheSharedDataFolder) {
  const QString shared = QStringLiteral("C:\\Shared\\Tessavane");
  const QString installed = shared + QStringLiteral("\\Samples");
  // With a shared data folder set and nothing beside the program, recording finds the Samples
  // folder inside it, and yes opens that folder.
  world.desktop.sharedData = shared;
  world.fileSystem.addFolder(installed);
  world.fileSystem.addFile(installed + QStringLiteral("\\a.psd"));
  samples::recordSampleFiles(context);
  EXPECT_EQ(snapshotPlain(), installed + QStringLiteral("\\a.psd"));
  world.dialogs.answerYes = true;
  press();
  EXPECT_EQ(world.view.texts(), QStringList{installed + QStringLiteral("\\a.psd")});
  EXPECT_EQ(world.desktop.openedFolders, QStringList{installed});

  addSamples({QStringLiteral("b.psd")});
  samples::recordSampleFiles(context);
  // The second direct recording replaces the first record with the file beside the program.
  EXPECT_EQ(snapshotPlain(), sample(QStringLiteral("b.psd")));
}

TEST_F(SamplesFixture, PressingTwiceAddsEachSampleOnceAndAsksTwice) {
  addSamples(kThree);
  samples::recordSampleFiles(context);
  press();
  press();
  // Both presses run, but paths already in the list are skipped, so the list stays at three while
  // the question is counted twice.
  EXPECT_EQ(world.view.listCount(), 3);
  EXPECT_EQ(questions().size(), 2);
}

TEST_F(SamplesFixture, APathAlreadyListedIsSkippedButTheSameInOtherLetterCaseIsAdded) {
  addSamples(kThree);
  samples::recordSampleFiles(context);
  // Added before by another way (a drop, the dialog): the exact text and the
  // text in capitals, which the file system here also finds.
  world.view.listAdd(sample(kThree[1]));
  world.fileSystem.addFile(sample(kThree[0]).toUpper());
  world.view.listAdd(sample(kThree[0]).toUpper());
  press();
  // The two entries added beforehand stay first. Only the first sample's exact spelling is
  // missing, so it is added beside its upper-case twin and the third sample follows. The skip
  // therefore compares text with letter case.
  EXPECT_EQ(world.view.texts(),
            (QStringList{sample(kThree[1]), sample(kThree[0]).toUpper(), sample(kThree[0]), sample(kThree[2])}));
}

// A recorded file that no longer exists is left out, with no report of its own.
TEST_F(SamplesFixture, ADeletedSampleIsSkippedSilently) {
  addSamples(kThree);
  samples::recordSampleFiles(context);
  world.fileSystem.remove(sample(kThree[1]));
  press();
  EXPECT_EQ(world.view.texts(), (QStringList{sample(kThree[0]), sample(kThree[2])}));
  // The question is the only box shown.
  EXPECT_EQ(world.dialogs.messages.size(), 1u);
  EXPECT_EQ(questions().size(), 1);
}

TEST_F(SamplesFixture, AMissingOrEmptyRecordAddsNothingButStillAsks) {
  press();  // never recorded: the stored default names no file
  // An explicitly empty record behaves like a missing one: nothing is added and the question is
  // still asked.
  world.settings.put(QStringLiteral("Snapshot"), QString());
  press();
  EXPECT_EQ(world.view.listCount(), 0);
  EXPECT_EQ(questions().size(), 2);
  EXPECT_EQ(world.dialogs.messages.size(), 2u);
}

TEST_F(SamplesFixture, AFailureIsReportedAtStep100AndEndsTheHandler) {
  addSamples(kThree);
  samples::recordSampleFiles(context);
  // Reading settings fails, so the handler shows the common report captioned "Application Error"
  // at step 100. It ends before adding any path or asking.
  world.settings.failReads = true;
  press();
  ASSERT_EQ(world.dialogs.messages.size(), 1u);
  EXPECT_EQ(world.dialogs.messages[0].caption, QStringLiteral("Application Error"));
  EXPECT_TRUE(world.dialogs.messages[0].text.contains(shell::location::kLoadSamples + QStringLiteral("at line 100")));
  EXPECT_EQ(world.view.listCount(), 0);
  EXPECT_TRUE(questions().isEmpty());
}

// The fake pump counts one call per byte handled. Recording a path of N UTF-8 bytes lets events
// through N times, and loading it back adds N more.
TEST_F(SamplesFixture, ScramblingLetsEventsThroughWhileRecordingAndLoading) {
  addSamples({QStringLiteral("a.psd")});
  samples::recordSampleFiles(context);
  const int bytes = static_cast<int>(sample(QStringLiteral("a.psd")).toUtf8().size());
  EXPECT_EQ(world.pump.count, bytes);
  press();
  EXPECT_EQ(world.pump.count, 2 * bytes);
}

// This is the same fixture with POSIX paths. Each test sets its own program folder.
struct PosixSamplesFixture : SamplesFixture {
  PosixSamplesFixture() : SamplesFixture(PathStyle::Posix) {}
};

TEST_F(PosixSamplesFixture, PathsWithNonLatinCharactersRoundTrip) {
  world.desktop.program = QStringLiteral("/home/\u0410\u043D\u043D\u0430/\u7A0B\u5E8F");
  const QString folder = world.desktop.program + QStringLiteral("/Samples");
  const QStringList names = {QStringLiteral("\u65E5\u672C\u8A9E \U0001F3A8.psd"),
                             QStringLiteral("\u00C9t\u00E9 \u2014 caf\u00E9.psd")};
  world.fileSystem.addFolder(folder);
  for (const QString& n : names) world.fileSystem.addFile(folder + QLatin1Char('/') + n);
  samples::recordSampleFiles(context);
  const QString stored = *world.settings.get(QStringLiteral("Snapshot"));
  // The paths hold characters well above U+00FF, yet every stored character has a code of at most
  // 255.
  for (QChar c : stored) ASSERT_LE(c.unicode(), 255);
  world.dialogs.answerYes = true;
  press();
  EXPECT_EQ(world.view.texts(),
            (QStringList{folder + QLatin1Char('/') + names[0], folder + QLatin1Char('/') + names[1]}));
  // Both paths come back exactly, and yes opens the folder that holds them.
  EXPECT_EQ(world.desktop.openedFolders, QStringList{folder});
}

}  // namespace
