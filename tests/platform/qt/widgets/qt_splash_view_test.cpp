// The Qt splash window, offscreen: it applies the fitted layout in pixels and
// draws the picture, the white strip and the one-pixel border.
#include "platform/qt/widgets/qt_splash_view.h"
#include "platform/failure.h"
#include "splash/splash_layout.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QTemporaryDir>

namespace splash_test {
namespace {

class QtSplashViewTest : public ::testing::Test {
 protected:
  // Runs once before the suite; widgets need a QApplication, and one already made elsewhere is
  // reused.
  static void SetUpTestSuite() {
    if (QApplication::instance()) return;
    // argc and argv are static because QApplication keeps references to them for as long as it
    // lives.
    static int argc = 1;
    static char name[] = "splash_tests";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);  // lives until the process ends
  }

  // Writes a picture of one colour as PNG into the test's folder and returns its path; EXPECT
  // reports a failed save without stopping the test.
  QString writePicture(QSize size, QColor color) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    const QString path = dir.filePath(QStringLiteral("picture.png"));
    EXPECT_TRUE(image.save(path));
    return path;
  }

  QTemporaryDir dir;
};

// Counts the clicks the view passes on to its sink.
class ClickCounter final : public platform::SplashViewEvents {
 public:
  void checkBoxClicked() override { ++clicks; }
  int clicks = 0;
};

TEST_F(QtSplashViewTest, AppliesTheLayoutOfA300By200PictureAndDrawsTheBorder) {
  platform::QtSplashView view;
  // loadPicture returns the picture's natural pixel size, which the layout is fitted to.
  const QSize natural = view.loadPicture(writePicture(QSize(300, 200), Qt::red));
  ASSERT_EQ(natural, QSize(300, 200));
  view.applyLayout(splash::fitToPicture(natural));

  // The window is as wide as the picture and 20 pixels taller, leaving room for the white strip
  // below it.
  EXPECT_EQ(view.size(), QSize(300, 220));
  EXPECT_EQ(view.windowTitle(), QStringLiteral("Tessavane"));
  EXPECT_TRUE(view.windowFlags() & Qt::FramelessWindowHint);
  const auto* check = view.findChild<QCheckBox*>();
  ASSERT_NE(check, nullptr);
  EXPECT_EQ(check->geometry(), QRect(8, 194, 281, 25));  // 120, 2905, 4215, 375 twips
  EXPECT_EQ(check->text(), QStringLiteral("Hide this at next startup"));
  EXPECT_EQ(check->font().family(), QStringLiteral("Arial"));
  EXPECT_TRUE(check->font().bold());
  EXPECT_EQ(check->font().pointSize(), 9);

  const QImage shot = view.grab().toImage();
  ASSERT_EQ(shot.size(), QSize(300, 220));
  // The border is drawn in the palette's text colour, so the expected colour is read from the
  // palette instead of being fixed.
  const QColor border = view.palette().color(QPalette::WindowText);
  struct Pixel {
    int x, y;
    QColor color;
  };
  // Sample points on each edge of the window, inside the picture, in the strip, and on the check
  // box's background.
  const Pixel pixels[] = {
      {0, 100, border},
      {150, 0, border},
      {299, 100, border},
      {150, 219, border},
      {0, 210, border},
      {299, 210, border},
      {150, 100, Qt::red},
      {298, 198, Qt::red},
      {295, 205, Qt::white},
      {4, 210, Qt::white},
      // The check box's own white background, beside its caption, over the
      // bottom of the picture and in the strip.
      {286, 196, Qt::white},
      {286, 210, Qt::white},
  };
  for (const Pixel& p : pixels) {
    EXPECT_EQ(shot.pixelColor(p.x, p.y), p.color) << p.x << "," << p.y;
  }
}

TEST_F(QtSplashViewTest, CheckBoxClicksReachTheSinkWithTheNewState) {
  platform::QtSplashView view;
  ClickCounter counter;
  view.setEventSink(&counter);
  auto* check = view.findChild<QCheckBox*>();
  ASSERT_NE(check, nullptr);
  // The box starts unchecked.
  EXPECT_FALSE(view.isChecked());
  check->click();
  // A programmatic click reaches the sink once and also changes the state the view reports.
  EXPECT_EQ(counter.clicks, 1);
  EXPECT_TRUE(view.isChecked());
}

TEST_F(QtSplashViewTest, FileThatIsNoPictureFails) {
  platform::QtSplashView view;
  const QString path = dir.filePath(QStringLiteral("notes.png"));
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("not a picture");
  file.close();
  // Plain text under a PNG name must make loadPicture throw with the invalid picture code and the
  // path in its description.
  try {
    view.loadPicture(path);
    // FAIL ends the test when loadPicture returned without throwing.
    FAIL() << "no failure";
  } catch (const platform::Failure& failure) {
    EXPECT_EQ(failure.code(), platform::error_code::kInvalidPicture);
    EXPECT_TRUE(failure.description().contains(path));
  }
}

}  // namespace
}  // namespace splash_test
