// The sample documents as a reader sees them: the engine opens each one with
// the mode, depth, channels, transparency and profile it is meant to show,
// and converting them gives the pictures that were drawn.
#include "engine/document.h"
#include "tools/make_samples/psd_writer.h"
#include "tools/make_samples/sample_set.h"

#include <QColor>
#include <QImage>
#include <QString>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <random>

namespace {

namespace fs = std::filesystem;

struct Expected {
  engine::ColorMode mode;
  uint16_t depth;
  uint16_t channels;
  bool transparency;
  bool profile;
  int layers;
};

const std::map<std::string, Expected> kExpected = {
    {"Layers - RGB 8-bit.psd", {engine::ColorMode::Rgb, 8, 3, false, false, 3}},
    {"Transparency - RGB 8-bit.psd", {engine::ColorMode::Rgb, 8, 4, true, false, 1}},
    {"Smooth ramps - RGB 16-bit.psd", {engine::ColorMode::Rgb, 16, 3, false, false, 0}},
    {"Grayscale 8-bit.psd", {engine::ColorMode::Grayscale, 8, 1, false, false, 0}},
    {"Print colours - CMYK with profile.psd", {engine::ColorMode::Cmyk, 8, 4, false, true, 0}},
};

struct SampleDocumentsFixture : ::testing::Test {
  static void SetUpTestSuite() {
    folder = fs::temp_directory_path() / ("tessavane-samples-" + std::to_string(std::random_device{}()));
    fs::create_directories(folder);
    for (const auto& sample : make_samples::sampleDocuments()) {
      const std::vector<uint8_t> bytes = make_samples::writePsd(sample.document);
      std::ofstream(folder / sample.fileName, std::ios::binary)
          .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
      names.push_back(sample.fileName);
    }
  }
  static void TearDownTestSuite() { fs::remove_all(folder); }

  // Converts one sample and reads the PNG back.
  static QImage converted(const std::string& name) {
    const fs::path png = folder / (name + ".png");
    engine::Document::open((folder / name).string())->saveAsPng(png.string());
    return QImage(QString::fromStdString(png.string()));
  }

  static inline fs::path folder;
  static inline std::vector<std::string> names;
};

void expectColor(const QImage& image, int x, int y, QColor expected, int tolerance = 6) {
  const QColor got = image.pixelColor(x, y);
  EXPECT_NEAR(got.red(), expected.red(), tolerance) << "at " << x << "," << y;
  EXPECT_NEAR(got.green(), expected.green(), tolerance) << "at " << x << "," << y;
  EXPECT_NEAR(got.blue(), expected.blue(), tolerance) << "at " << x << "," << y;
  EXPECT_NEAR(got.alpha(), expected.alpha(), tolerance) << "at " << x << "," << y;
}

TEST_F(SampleDocumentsFixture, EachDocumentShowsWhatItIsMeantToAndStaysSmall) {
  ASSERT_EQ(names.size(), kExpected.size());
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(kExpected.count(name));
    const Expected& e = kExpected.at(name);
    EXPECT_LT(fs::file_size(folder / name), 200u * 1024u);
    const auto document = engine::Document::open((folder / name).string());
    const engine::DocumentInfo& info = document->info();
    EXPECT_EQ(info.version, 1);
    EXPECT_EQ(info.mode, e.mode);
    EXPECT_EQ(info.depth, e.depth);
    EXPECT_EQ(info.channels, e.channels);
    EXPECT_EQ(info.hasMergedTransparency, e.transparency);
    EXPECT_EQ(info.hasIccProfile, e.profile);
    EXPECT_EQ(info.layerCount, e.layers);
    EXPECT_EQ(info.hasRealMergedData, std::optional<bool>(true));
    EXPECT_DOUBLE_EQ(info.resolutionX, 72.0);
  }
}

TEST_F(SampleDocumentsFixture, TheLayeredPictureConvertsToItsMergedImage) {
  const QImage image = converted("Layers - RGB 8-bit.psd");
  ASSERT_EQ(image.size(), QSize(320, 200));
  expectColor(image, 0, 0, QColor(26, 46, 115));       // the sky at the top
  expectColor(image, 232, 118, QColor(255, 219, 64));  // the sun
  expectColor(image, 160, 196, QColor(51, 115, 56));   // the hill
  // A block of the title: white at 85 % over the sky.
  const QColor sky = image.pixelColor(5, 26);
  const QColor letter = image.pixelColor(55, 26);
  EXPECT_GT(letter.red(), sky.red() + 100);
}

TEST_F(SampleDocumentsFixture, TheTransparentBadgeKeepsItsHoleAndItsColours) {
  const QImage image = converted("Transparency - RGB 8-bit.psd");
  ASSERT_EQ(image.size(), QSize(200, 200));
  ASSERT_TRUE(image.hasAlphaChannel());
  EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0);
  EXPECT_EQ(image.pixelColor(100, 90).alpha(), 0);    // the hole
  expectColor(image, 100, 12, QColor(237, 107, 33));  // the outer ring, no white left in it
  // The inner band: blue at 60 % over the orange.
  expectColor(image, 100, 30, QColor(119, 101, 136));
}

TEST_F(SampleDocumentsFixture, TheDeepRampsKeepSixteenBits) {
  const QImage image = converted("Smooth ramps - RGB 16-bit.psd");
  ASSERT_EQ(image.size(), QSize(192, 128));
  EXPECT_EQ(image.depth(), 64);
  // Neighbours differ by less than one 8-bit step, yet differ.
  const QColor a = image.pixelColor(100, 60);
  const QColor b = image.pixelColor(101, 60);
  EXPECT_NE(a.rgba64().red(), b.rgba64().red());
  EXPECT_LT(std::abs(a.redF() - b.redF()), 1.0f / 255.0f);
  EXPECT_NEAR(a.redF(), 0.15f + 0.7f * 100 / 191.0f, 0.002f);
}

TEST_F(SampleDocumentsFixture, TheGrayscaleGlowIsBrightInTheMiddle) {
  const QImage image = converted("Grayscale 8-bit.psd");
  ASSERT_EQ(image.size(), QSize(240, 160));
  EXPECT_TRUE(image.isGrayscale());
  EXPECT_GT(qGray(image.pixel(120, 88)), 230);
  EXPECT_LT(qGray(image.pixel(0, 0)), 60);
}

TEST_F(SampleDocumentsFixture, TheCmykInksComeOutThroughTheEmbeddedProfile) {
  const QImage image = converted("Print colours - CMYK with profile.psd");
  ASSERT_EQ(image.size(), QSize(240, 160));
  expectColor(image, 230, 20, QColor(255, 255, 255), 8);  // paper
  expectColor(image, 66, 50, QColor(0, 255, 255), 12);    // cyan alone
  expectColor(image, 174, 50, QColor(255, 0, 255), 12);   // magenta alone
  expectColor(image, 120, 126, QColor(255, 255, 0), 12);  // yellow alone
  expectColor(image, 239, 150, QColor(0, 0, 0), 12);      // the end of the black ramp
}

}  // namespace
