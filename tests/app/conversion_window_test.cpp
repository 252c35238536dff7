// "Start Converting" on the real window, offscreen, with the real
// tessavane-engine server converting documents of the corpus: into one
// folder, beside the sources, and with a server that dies halfway.
#include "app/main_window_controller.h"
#include "fakes/fake_world.h"
#include "platform/posix/posix_file_system.h"
#include "platform/qt/core/engine_server_host.h"
#include "platform/qt/core/qt_event_pump.h"
#include "platform/qt/widgets/qt_main_window.h"
#include "shell/error_report.h"
#include "shell/locations.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>
#include "support/corpus.h"

#include <sys/stat.h>
#include <csignal>

namespace {

using platform::Control;

// Root of the corpus: documents are read from its files folder, and their expected fingerprints
// from manifest.tsv inside it.
const QString kCorpus = QString::fromStdString(testsupport::corpusDir());

// 8-bit RGB documents without transparency or colour profile: their PNG
// pixels, taken apart into the R, G and B planes one after the other, are
// exactly the merged image data the corpus manifest fingerprints.
const QStringList kDocuments{QStringLiteral("1layer.psd"), QStringLiteral("0layers_tblocks.psd"),
                             QStringLiteral("adjustments/invert_rgb.psd"), QStringLiteral("2layers.psb")};

// Reads manifest.tsv line by line and returns the thirteenth tab-separated field of the first line
// whose first field equals the document's path under files, such as adjustments/invert_rgb.psd. An
// unreadable manifest or an absent line gives an empty string, which never equals a hex hash, so
// the comparing check fails instead of passing.
QString manifestFingerprint(const QString& document) {
  QFile manifest(kCorpus + QStringLiteral("/manifest.tsv"));
  if (!manifest.open(QIODevice::ReadOnly)) return {};
  while (!manifest.atEnd()) {
    const QStringList fields = QString::fromUtf8(manifest.readLine()).trimmed().split(QLatin1Char('\t'));
    // Lines with fewer than 13 fields are passed over rather than indexed out of range.
    if (fields.size() >= 13 && fields[0] == document) return fields[12];
  }
  return {};
}

// Hashes the PNG's pixels the way the manifest does. The picture is converted to three bytes per
// pixel, then every red byte is taken row by row, then every green, then every blue, all into one
// SHA-256 whose hex is returned. A 2x1 picture hashes R0 R1 G0 G1 B0 B1.
QString planeFingerprint(const QString& png) {
  const QImage image = QImage(png, "PNG").convertToFormat(QImage::Format_RGB888);
  // A file that cannot be read as PNG yields a text that no hex hash equals, so the failure shows
  // a readable value.
  if (image.isNull()) return QStringLiteral("(no picture)");
  QCryptographicHash hash(QCryptographicHash::Sha256);
  for (int channel = 0; channel < 3; ++channel) {
    QByteArray plane;
    plane.reserve(qsizetype{image.width()} * image.height());
    for (int y = 0; y < image.height(); ++y) {
      const uchar* line = image.constScanLine(y);
      // Format_RGB888 keeps each pixel as R, G, B bytes, so channel c of pixel x sits at x*3+c.
      // Only width*3 bytes of each row are read, so row padding never enters the hash.
      for (int x = 0; x < image.width(); ++x) plane.append(static_cast<char>(line[x * 3 + channel]));
    }
    hash.addData(plane);
  }
  return QString::fromLatin1(hash.result().toHex());
}

// Drops the folders and the last extension: adjustments/invert_rgb.psd gives invert_rgb, and
// 2layers.psb gives 2layers. The PNG that the run writes is looked for under this name.
QString baseName(const QString& document) {
  return document.section(QLatin1Char('/'), -1).section(QLatin1Char('.'), 0, -2);
}

// The real event pump, with a look for the test before each pass.
struct ScriptedPump final : platform::EventPump {
  // The test's hook runs first, so it sees the window exactly as the run left it just before
  // events are let through.
  void processEvents() override {
    if (beforePass) beforePass();
    real.processEvents();
  }
  platform::QtEventPump real;
  std::function<void()> beforePass;
};

// Puts the real window, the real POSIX file system, the scripted pump and the real engine server
// host into the fake world's services. Message boxes still land in world.dialogs, where the tests
// read them.
struct ConversionWindow : ::testing::Test {
  ConversionWindow() {
    world.services.view = &window;
    world.services.fileSystem = &fileSystem;
    world.services.pump = &pump;
    world.services.automation = &host;
  }

  // The controller is built only here, after the constructor has set every service it receives.
  // Messages from load are then cleared, so each test sees only those of its own clicks.
  void SetUp() override {
    TESSAVANE_NEEDS_CORPUS();
    controller = std::make_unique<app::MainWindowController>(world.services);
    controller->load();
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    world.dialogs.messages.clear();
  }

  // Adds files through "Add PSD File(s)", as the dialog returns several
  // files of one folder.
  void addThroughDialog(const QString& folder, const QStringList& names) {
    // The queued dialog result is the folder followed by the chosen names, all joined by NUL
    // characters; the button's click takes it.
    world.dialogs.openResults.push_back((QStringList{folder} + names).join(QChar(0)));
    QTest::mouseClick(window.widgetOf(Control::AddFilesButton), Qt::LeftButton);
  }

  void clickStart() { QTest::mouseClick(window.widgetOf(Control::StartButton), Qt::LeftButton); }

  // Runs while a call waits for the server: what the real program does, plus
  // the test's own look at the window.
  void waiting(const QString& file) {
    // Counts the wait, lets the test act, then processes every event except user input, so the
    // window keeps painting during a server call while user input is held back.
    ++waits;
    if (whileWaiting) whileWaiting(file);
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  }

  // The controller is declared last, so it is destroyed first, before the host, pump, file system
  // and window it was handed.
  QTemporaryDir temp;
  fakes::FakeWorld world{platform::PathStyle::Posix};
  platform::QtMainWindow window;
  platform::PosixFileSystem fileSystem;
  ScriptedPump pump;
  int waits = 0;
  std::function<void(const QString&)> whileWaiting;
  // Every call that waits for the server goes through waiting(), which lets each test act while
  // the engine works.
  platform::EngineServerHost host{
      {QStringLiteral(TESSAVANE_BIN_DIR "/tessavane-engine"), 120000, [this](const QString& file) { waiting(file); }}};
  std::unique_ptr<app::MainWindowController> controller;
};

TEST_F(ConversionWindow, ConvertsIntoOneFolderWithTheDocumentsPixels) {
  const QString out = temp.filePath(QStringLiteral("out"));
  ASSERT_TRUE(QDir().mkpath(out));
  window.setOptionSelected(Control::SaveToFolderOption, true);
  window.setFolderText(out + QLatin1Char('/'));
  // The four documents come in one dialog pick from the corpus files folder; names with a
  // subfolder are joined onto it.
  addThroughDialog(kCorpus + QStringLiteral("/files"), kDocuments);
  ASSERT_EQ(window.listCount(), kDocuments.size());

  clickStart();

  // Done. is the only message, so no document produced an error report.
  EXPECT_EQ(world.dialogs.messageTexts(), QStringList{QStringLiteral("Done.")});
  for (const QString& document : kDocuments) {
    const QString png = out + QLatin1Char('/') + baseName(document) + QStringLiteral(".png");
    ASSERT_TRUE(QFile::exists(png)) << png.toStdString();
    EXPECT_EQ(planeFingerprint(png), manifestFingerprint(document)) << document.toStdString();
  }
  // Nothing else was written into the folder: exactly one PNG per document.
  EXPECT_EQ(QDir(out).entryList(QDir::Files).size(), kDocuments.size());
  // After the run the window is at rest again: an empty bar with its idle text, the default
  // pointer and no override cursor.
  EXPECT_EQ(window.progressValue(), 0);
  EXPECT_EQ(window.progressText(), QStringLiteral("Progress Bar"));
  EXPECT_EQ(window.mousePointer(), platform::pointer::kDefault);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  EXPECT_FALSE(controller->conversionRun().converting());
  EXPECT_EQ(host.serverProcessId(), 0) << "quit ends the server";
}

TEST_F(ConversionWindow, ConvertsBesideTheSourcesAndNeverOverwritesOne) {
  // The corpus is read-only: work on copies.
  QStringList names;
  // Only the first two documents are copied; both are PSD files.
  for (const QString& document : kDocuments.mid(0, 2)) {
    const QString name = document.section(QLatin1Char('/'), -1);
    ASSERT_TRUE(QFile::copy(kCorpus + QStringLiteral("/files/") + document, temp.filePath(name)));
    names.append(name);
  }
  // A PNG picture would be saved onto itself: that save is refused.
  const QString picture = temp.filePath(QStringLiteral("linked-layer.png"));
  ASSERT_TRUE(QFile::copy(kCorpus + QStringLiteral("/files/linked-layer.png"), picture));
  // Keeps the picture's pixels so that the check after the run proves the file was left as it was.
  const QImage before(picture);
  names.append(QStringLiteral("linked-layer.png"));
  // A JPEG picture becomes a PNG beside it.
  QImage photo(40, 30, QImage::Format_RGB32);
  photo.fill(qRgb(200, 40, 10));
  // Even at quality 100 the JPEG coding is lossy, hence the tolerance of 3 on each channel of the
  // centre pixel below.
  ASSERT_TRUE(photo.save(temp.filePath(QStringLiteral("photo.jpg")), "JPEG", 100));
  names.append(QStringLiteral("photo.jpg"));

  window.setOptionSelected(Control::SaveBesideSourceOption, true);
  // A folder that does not exist: saving beside the source must not look at it.
  window.setFolderText(QStringLiteral("/no/such/folder"));
  addThroughDialog(temp.path(), names);
  clickStart();

  // Two messages: the refusal for the PNG source, then the final Done.
  ASSERT_EQ(world.dialogs.messages.size(), 2u);
  EXPECT_TRUE(world.dialogs.messages[0].text.contains(QStringLiteral("it is the source document itself")))
      << world.dialogs.messages[0].text.toStdString();
  // The report also carries the convert location and the step it came from.
  EXPECT_TRUE(world.dialogs.messages[0].text.contains(shell::location::kConvert + QStringLiteral("at line 154")));
  EXPECT_EQ(world.dialogs.messages[1].text, QStringLiteral("Done."));
  for (const QString& document : kDocuments.mid(0, 2)) {
    const QString png = temp.filePath(baseName(document) + QStringLiteral(".png"));
    EXPECT_EQ(planeFingerprint(png), manifestFingerprint(document)) << document.toStdString();
  }
  // The refused PNG source still has its original pixels.
  EXPECT_EQ(QImage(picture), before);
  const QImage converted(temp.filePath(QStringLiteral("photo.png")), "PNG");
  ASSERT_EQ(converted.size(), QSize(40, 30));
  const QRgb centre = converted.pixel(20, 15);
  EXPECT_NEAR(qRed(centre), 200, 3);
  EXPECT_NEAR(qGreen(centre), 40, 3);
  EXPECT_NEAR(qBlue(centre), 10, 3);
}

TEST_F(ConversionWindow, AServerKilledInTheMiddleCostsOnlyItsDocument) {
  // A server that hangs on the second document: stopped just before it is
  // asked to open it (the window lets events through right before).
  const QString hang = temp.filePath(QStringLiteral("hang.psd"));
  QFile::copy(kCorpus + QStringLiteral("/files/1layer.psd"), hang);
  // Before each pass the server is frozen with SIGSTOP once the bar shows hang.psd. The open
  // request for that document then cannot be answered, and the host has to wait.
  pump.beforePass = [&] {
    const qint64 pid = host.serverProcessId();
    // A process id of zero or less means no server is running, so nothing is signalled.
    if (window.progressText() == QStringLiteral("Processing: hang.psd") && pid > 0)
      ::kill(static_cast<pid_t>(pid), SIGSTOP);
  };
  const QString first = kCorpus + QStringLiteral("/files/1layer.psd");
  const QString last = kCorpus + QStringLiteral("/files/0layers_tblocks.psd");
  // Entries go straight into the list with the hang copy in the middle, so the kill falls on the
  // second of three items.
  window.listAdd(first);
  window.listAdd(hang);
  window.listAdd(last);
  window.setOptionSelected(Control::SaveToFolderOption, true);
  window.setFolderText(temp.path());

  bool killed = false;
  // On the first wait for hang.psd the hook checks the busy window, then kills the frozen server.
  // The killed flag keeps later waits from killing the replacement server.
  whileWaiting = [&](const QString& file) {
    if (file != hang || killed) return;
    // The window shows the run while the server works.
    EXPECT_EQ(window.progressText(), QStringLiteral("Processing: hang.psd"));
    // Second of three items: 2 of 3 is 66.67, shown as 67.
    EXPECT_EQ(window.progressValue(), 67);
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    const qint64 pid = host.serverProcessId();
    ASSERT_GT(pid, 0);
    ::kill(static_cast<pid_t>(pid), SIGKILL);
    killed = true;
  };
  clickStart();

  // Proves the hook was reached at all; otherwise none of the checks inside it would have run.
  ASSERT_TRUE(killed);
  const QString notSet = QStringLiteral("Object variable or With block variable not set");
  // One report for the dead server's open, two for the later steps of that item, then Done.
  EXPECT_EQ(world.dialogs.messageTexts(),
            (QStringList{
                shell::errorReportText(QStringLiteral("The conversion engine stopped while working on %1.").arg(hang),
                                       shell::location::kConvert, 142),
                shell::errorReportText(notSet, shell::location::kConvert, 150),
                shell::errorReportText(notSet, shell::location::kConvert, 156), QStringLiteral("Done.")}));
  // The first document was finished by the first server before it was frozen.
  EXPECT_TRUE(QFile::exists(temp.filePath(QStringLiteral("1layer.png"))));
  EXPECT_EQ(planeFingerprint(temp.filePath(QStringLiteral("0layers_tblocks.png"))),
            manifestFingerprint(QStringLiteral("0layers_tblocks.psd")));
  // A second server was started for the last document after the first one died.
  EXPECT_EQ(host.serversStarted(), 2);
  EXPECT_TRUE(window.isVisible());
  // The window survived and still holds all three entries.
  EXPECT_EQ(window.listCount(), 3);
}

}  // namespace
