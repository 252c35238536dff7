// The splash window's rules against fake settings, files, clock and window.
#include "splash/splash.h"
#include "fake_splash_view.h"
#include "fakes/fake_world.h"
#include "splash/splash_layout.h"

#include <gtest/gtest.h>

namespace splash_test {
namespace {

const QString kSplashFolder = QStringLiteral("C:\\Program Files\\Tessavane\\Splash");
const QString kPicture = kSplashFolder + QStringLiteral("\\logo.png");

class SplashTest : public ::testing::Test {
 protected:
  SplashTest() {
    world.fileSystem.addFile(kPicture);
    view.pictureSizes.insert(kPicture, QSize(300, 200));
    world.clock.step = 0.25;
    // The window must be up while the wait lets events through.
    world.pump.onPump = [this] { shownDuringWait = shownDuringWait || view.visible; };
  }

  fakes::FakeWorld world;
  FakeSplashView view;
  bool shownDuringWait = false;
};

TEST_F(SplashTest, ShowAgainZeroOrMissingShowsTheWindowForFourSeconds) {
  for (const std::optional<QString>& stored :
       {std::optional<QString>(), std::optional<QString>(QStringLiteral("0")),
        std::optional<QString>(QStringLiteral(" 0 ")), std::optional<QString>(QStringLiteral("0.0"))}) {
    world.settings.values.clear();
    if (stored) world.settings.put(QStringLiteral("ShowAgain"), *stored);
    view.shows = 0;
    shownDuringWait = false;
    world.clock.time = 1000.0;

    splash::Splash(view, world.services).splashShow();
    EXPECT_EQ(view.shows, 1) << stored.value_or(QStringLiteral("(missing)")).toStdString();
    EXPECT_TRUE(shownDuringWait);
    EXPECT_FALSE(view.visible) << "hidden again at the end";
    EXPECT_DOUBLE_EQ(world.clock.time, 1004.25) << "four seconds and the read that saw them";
    EXPECT_TRUE(world.settings.writes.isEmpty());
  }
}

TEST_F(SplashTest, AnyOtherNumberHidesItAndTextThatIsNoNumberFails) {
  for (const QString& stored : {QStringLiteral("1"), QStringLiteral("-1"), QStringLiteral("2.5")}) {
    world.settings.put(QStringLiteral("ShowAgain"), stored);
    splash::Splash(view, world.services).splashShow();
    EXPECT_EQ(view.shows, 0) << stored.toStdString();
    EXPECT_TRUE(view.loadedPictures.isEmpty());
  }
  for (const QString& stored : {QStringLiteral("yes"), QString()}) {
    world.settings.put(QStringLiteral("ShowAgain"), stored);
    splash::Splash splash(view, world.services);
    try {
      splash.splashShow();
      ADD_FAILURE() << "no failure for " << stored.toStdString();
    } catch (const platform::Failure& failure) {
      EXPECT_EQ(failure.code(), platform::error_code::kTypeMismatch);
    }
  }
}

TEST_F(SplashTest, CheckBoxSavesOneThenZero) {
  splash::Splash splash(view, world.services);
  view.click();
  EXPECT_EQ(world.settings.get(QStringLiteral("ShowAgain")), QStringLiteral("1"));
  view.click();
  EXPECT_EQ(world.settings.get(QStringLiteral("ShowAgain")), QStringLiteral("0"));
  EXPECT_EQ(world.settings.writes, (QStringList{QStringLiteral("ShowAgain=1"), QStringLiteral("ShowAgain=0")}));
  EXPECT_EQ(world.settings.values.keys(),
            QStringList{fakes::FakeSettings::fullKey(QStringLiteral("Varnholt"), QStringLiteral("Tessavane"),
                                                     QStringLiteral("ShowAgain"))});
}

TEST_F(SplashTest, CheckingTheBoxWhileShownHidesItNextTime) {
  world.pump.onPump = [this] {
    if (world.pump.count == 3) view.click();
  };
  splash::Splash splash(view, world.services);
  splash.splashShow();
  EXPECT_EQ(world.settings.get(QStringLiteral("ShowAgain")), QStringLiteral("1"));
  splash.splashShow();
  EXPECT_EQ(view.shows, 1);
}

TEST_F(SplashTest, FirstPictureInTheFileSystemsOrderSkippingHiddenAndSystemFiles) {
  world.fileSystem.remove(kPicture);
  const QString hidden = kSplashFolder + QStringLiteral("\\.thumb.png");
  const QString system = kSplashFolder + QStringLiteral("\\desktop.ini");
  const QString b = kSplashFolder + QStringLiteral("\\b.jpg");
  const QString a = kSplashFolder + QStringLiteral("\\a.bmp");
  world.fileSystem.addFile(hidden, platform::attribute::kArchive | platform::attribute::kHidden);
  world.fileSystem.addFile(system, platform::attribute::kSystem);
  world.fileSystem.addFolder(kSplashFolder + QStringLiteral("\\old"));
  world.fileSystem.addFile(b);
  world.fileSystem.addFile(a);
  view.pictureSizes.insert(b, QSize(10, 10));
  view.pictureSizes.insert(a, QSize(10, 10));

  splash::Splash splash(view, world.services);
  splash.splashShow();
  splash.splashShow();
  EXPECT_EQ(view.loadedPictures, (QStringList{b, b}));
}

TEST_F(SplashTest, NoFolderOrNoPictureMeansNoWindowAndNoMessage) {
  world.fileSystem.remove(kPicture);
  splash::Splash(view, world.services).splashShow();
  world.fileSystem.remove(kSplashFolder);
  splash::Splash(view, world.services).splashShow();
  EXPECT_EQ(view.shows, 0);
  EXPECT_TRUE(view.loadedPictures.isEmpty());
}

// An installed program has its Splash folder in the shared data folder; a
// Splash folder beside the program still comes first.
TEST_F(SplashTest, AnInstalledTreesPictureComesFromTheSharedDataFolder) {
  const QString installed = QStringLiteral("C:\\Shared\\Tessavane\\Splash\\logo.png");
  world.fileSystem.addFile(installed);
  view.pictureSizes.insert(installed, QSize(10, 10));
  world.desktop.sharedData = QStringLiteral("C:\\Shared\\Tessavane");
  splash::Splash(view, world.services).splashShow();
  world.fileSystem.remove(kPicture);
  world.fileSystem.remove(kSplashFolder);
  splash::Splash(view, world.services).splashShow();
  EXPECT_EQ(view.loadedPictures, (QStringList{kPicture, installed}));
}

TEST_F(SplashTest, PictureTheLoaderCannotReadFails) {
  view.pictureSizes.clear();
  splash::Splash splash(view, world.services);
  try {
    splash.splashShow();
    ADD_FAILURE() << "no failure";
  } catch (const platform::Failure& failure) {
    EXPECT_EQ(failure.code(), platform::error_code::kInvalidPicture);
  }
  EXPECT_EQ(view.shows, 0);
}

TEST_F(SplashTest, WindowIsFittedToA300By200Picture) {
  splash::Splash(view, world.services).splashShow();
  ASSERT_TRUE(view.layout.has_value());
  const platform::SplashLayout& layout = *view.layout;
  EXPECT_EQ(layout.caption, QStringLiteral("Tessavane"));
  EXPECT_EQ(layout.clientSize, QSize(4500, 3300));
  EXPECT_EQ(layout.picture, QRect(0, 0, 4500, 3300));
  EXPECT_EQ(layout.checkBox, QRect(120, 2905, 4215, 375));
  const std::pair<QPoint, QPoint> expected[] = {
      {{0, 0}, {0, 10000}}, {{0, 0}, {10000, 0}}, {{4490, 0}, {4490, 10000}}, {{0, 3290}, {10000, 3290}}};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(layout.lines[i].from, expected[i].first) << "Line" << i + 1;
    EXPECT_EQ(layout.lines[i].to, expected[i].second) << "Line" << i + 1;
  }
}

TEST_F(SplashTest, WaitAcrossMidnightLastsAsLongAsAnyOther) {
  struct Case {
    double start;
    double seconds;
    double end;  // the clock's reading that ends the wait
  };
  const Case cases[] = {
      {86398.0, 4.0, 2.0},  // two seconds before midnight
      {86399.75, 4.0, 3.75},
      {1000.0, 4.0, 1004.0},
      {1000.0, 0.0, 1000.25},  // events are let through at least once
  };
  for (const Case& c : cases) {
    world.clock.time = c.start;
    world.clock.step = 0.25;
    world.clock.reads = 0;
    world.pump.count = 0;
    splash::Splash(view, world.services).waitSeconds(c.seconds);
    const double last = world.clock.time - 0.25 < 0 ? world.clock.time - 0.25 + 86400 : world.clock.time - 0.25;
    EXPECT_NEAR(last, c.end, 1e-6) << c.start;
    EXPECT_EQ(world.pump.count, world.clock.reads - 1) << "one pass of events per clock read";
  }
}

}  // namespace
}  // namespace splash_test
