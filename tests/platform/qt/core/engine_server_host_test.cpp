// The real tessavane-engine behind its automation host: the objects a run
// uses, the formats served, the files it refuses to write, and a server that
// hangs or dies in the middle of a document.
#include "platform/qt/core/engine_server_host.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include "support/corpus.h"

#include <sys/stat.h>
#include <csignal>

namespace {

using platform::AutomationRef;
using platform::Failure;

// Path of the engine server binary in the build's output folder; SetUp skips every test of this
// fixture when no file is there.
const QString kServer = QStringLiteral(TESSAVANE_BIN_DIR "/tessavane-engine");
// Folder of sample documents, ending in a slash so that file names can be appended directly; the
// tests that use it call TESSAVANE_NEEDS_CORPUS first.
const QString kCorpus = QString::fromStdString(testsupport::corpusDir() + "/files/");

// Options with the real server, a timeout in milliseconds (two minutes by default, so only tests
// that pass a shorter one expect a timeout), and a callback that ignores each file the host
// reports waiting on.
platform::EngineServerOptions serverOptions(int timeoutMs = 120000) {
  return {kServer, timeoutMs, [](const QString&) {}};
}

// Calls the application's Open with one path; objectFromVariant turns the result into a document
// object, and a refused file raises a Failure instead.
QVariant open(const AutomationRef& application, const QString& path) {
  return application->invoke(QStringLiteral("Open"), {path});
}

// Open, save with fresh options, close: the calls of one item of a run.
void convert(platform::AutomationHost& host, const AutomationRef& application, const QString& source,
             const QString& destination) {
  // ASSERT_TRUE only returns from this void helper, so a failed open is recorded while the calling
  // test goes on.
  const AutomationRef document = platform::objectFromVariant(open(application, source));
  ASSERT_TRUE(document);
  // Each item gets its own save options object, made by the same create call that makes the
  // application.
  const AutomationRef options = host.create(QStringLiteral("Photoshop.PNGSaveOptions"));
  options->setProperty(QStringLiteral("Interlaced"), false);
  // A refused destination makes SaveAs raise a Failure, and the exception skips the Close below,
  // so that document stays open.
  document->invoke(QStringLiteral("SaveAs"), {destination, platform::objectVariant(options), true});
  document->invoke(QStringLiteral("Close"), {});
}

// The failure a call raises; fails the test when it raises none.
Failure failureOf(const std::function<void()>& call) {
  // Any exception other than Failure passes straight out to the test.
  try {
    call();
  } catch (const Failure& failure) {
    return failure;
  }
  // Reached only when the call returned normally; the empty Failure with code 0 lets the caller's
  // own checks run and fail as well, instead of stopping the test.
  ADD_FAILURE() << "the call did not fail";
  return Failure(0, QString());
}

// Fixture that gives each test its own temporary folder, removed when the test ends.
struct EngineServer : ::testing::Test {
  void SetUp() override {
    if (!QFile::exists(kServer)) GTEST_SKIP() << "tessavane-engine is built with the window only";
  }
  QTemporaryDir temp;
  // Absolute path of a name inside the temporary folder; the name may contain subfolders, as in
  // "out/a.png".
  QString at(const QString& name) const { return temp.filePath(name); }
};

TEST_F(EngineServer, ConvertsAPhotoshopDocumentAndEndsOnQuit) {
  TESSAVANE_NEEDS_CORPUS();
  platform::EngineServerHost host(serverOptions());
  const AutomationRef application = host.create(QStringLiteral("Photoshop.Application"));
  // Creating the application starts the server, so a process id is known from then on.
  EXPECT_NE(host.serverProcessId(), 0);
  convert(host, application, kCorpus + QStringLiteral("1layer.psd"), at(QStringLiteral("1layer.png")));
  const QImage result(at(QStringLiteral("1layer.png")));
  // 101 by 55 is the pixel size of the sample document, as also noted where
  // NoSaveReplacesAResultThatTheRunWroteForAnotherDocument copies it.
  EXPECT_EQ(result.size(), QSize(101, 55));

  // After quit the host reports no process id, while its count of servers started stays at one.
  application->invoke(QStringLiteral("quit"), {});
  EXPECT_EQ(host.serverProcessId(), 0);
  EXPECT_EQ(host.serversStarted(), 1);
}

TEST_F(EngineServer, UnknownProgIdsAndAMissingServerCannotCreateObjects) {
  platform::EngineServerHost host(serverOptions());
  // A ProgID the host does not serve raises kCannotCreateObject with the familiar automation
  // message.
  const Failure unknown = failureOf([&] { host.create(QStringLiteral("Photoshop.JPEGSaveOptions")); });
  EXPECT_EQ(unknown.code(), platform::error_code::kCannotCreateObject);
  EXPECT_EQ(unknown.description(), QStringLiteral("ActiveX component can't create object"));

  // A server path that does not exist, with a one-second timeout and no callback; create fails
  // with the same code as for an unknown ProgID.
  platform::EngineServerHost nowhere({at(QStringLiteral("no-such-server")), 1000, {}});
  const Failure missing = failureOf([&] { nowhere.create(QStringLiteral("Photoshop.Application")); });
  EXPECT_EQ(missing.code(), platform::error_code::kCannotCreateObject);
}

TEST_F(EngineServer, OtherRasterFormatsBecomePngWithTheirPixels) {
  // Three small images of different sizes and formats; the pixel values vary with x and y, so a
  // dropped or shuffled pixel changes the comparison.
  QImage rgb(7, 5, QImage::Format_RGB32);
  QImage rgba(6, 4, QImage::Format_ARGB32);
  QImage gray(5, 3, QImage::Format_Grayscale8);
  // The loops cover the largest image, 7 by 5, and the guards keep the 6 by 4 and 5 by 3 images
  // within their own bounds; for example, at x=6, y=4 only rgb gets a pixel.
  for (int y = 0; y < 5; ++y) {
    for (int x = 0; x < 7; ++x) {
      rgb.setPixel(x, y, qRgb(x * 30, y * 50, 200 - x * y));
      // Alpha x*50 runs from 0 to 250 over x 0..5, so the image has both fully transparent and
      // partly transparent pixels.
      if (x < 6 && y < 4) rgba.setPixel(x, y, qRgba(x * 40, 255 - y * 60, 7, x * 50));
      if (x < 5 && y < 3) gray.setPixel(x, y, qRgb(x * 60, x * 60, x * 60));
    }
  }
  // Holds references to the images above, so the cases must not outlive them; the last case is a
  // BMP with no extension, which leaves the server no name to go by.
  struct Case {
    const QImage& image;
    const char* name;
    const char* format;
  } cases[] = {{rgb, "picture.bmp", "BMP"},
               {rgba, "picture.png", "PNG"},
               {gray, "picture.tif", "TIFF"},
               {rgb, "no-extension", "BMP"}};
  platform::EngineServerHost host(serverOptions());
  const AutomationRef application = host.create(QStringLiteral("Photoshop.Application"));
  for (const Case& c : cases) {
    const QString source = at(QString::fromUtf8(c.name));
    ASSERT_TRUE(c.image.save(source, c.format));
    // The output keeps the source's name and adds ".out.png", so each case writes its own file.
    const QString output = source + QStringLiteral(".out.png");
    convert(host, application, source, output);
    QImage result(output, "PNG");
    ASSERT_FALSE(result.isNull()) << c.name;
    // The result has an alpha channel only when the source had one: the ARGB case must, and the
    // RGB and grayscale cases must not.
    EXPECT_EQ(result.hasAlphaChannel(), c.image.hasAlphaChannel()) << c.name;
    // Both sides are converted to ARGB32, so grayscale and RGB32 sources compare pixel by pixel
    // with the decoded PNG, whatever format the decoder picked.
    EXPECT_EQ(result.convertToFormat(QImage::Format_ARGB32), c.image.convertToFormat(QImage::Format_ARGB32)) << c.name;
  }
}

TEST_F(EngineServer, BadSourcesAndDestinationsFailWithTheirReason) {
  TESSAVANE_NEEDS_CORPUS();
  // A text file under a .psd name, which must be refused by its content.
  QFile text(at(QStringLiteral("notes.psd")));
  ASSERT_TRUE(text.open(QIODevice::WriteOnly));
  text.write("just some words\n");
  text.close();
  // The first 200 bytes of a real document: a header that starts right but ends early.
  QFile truncated(at(QStringLiteral("cut.psd")));
  ASSERT_TRUE(truncated.open(QIODevice::WriteOnly));
  QFile whole(kCorpus + QStringLiteral("1layer.psd"));
  ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
  truncated.write(whole.read(200));
  truncated.close();

  platform::EngineServerHost host(serverOptions());
  const AutomationRef application = host.create(QStringLiteral("Photoshop.Application"));
  // Each path is paired with text its failure must contain; the truncated file only has to be
  // named by its path, and the temporary folder itself must be called a folder.
  struct Case {
    QString path;
    QString mentions;
  } cases[] = {{at(QStringLiteral("notes.psd")), QStringLiteral("is not a supported document")},
               {at(QStringLiteral("missing.psd")), QStringLiteral("does not exist")},
               {at(QStringLiteral("cut.psd")), at(QStringLiteral("cut.psd"))},
               {temp.path(), QStringLiteral("folder")}};
  for (const Case& c : cases) {
    // Every case fails inside Open, so nothing is opened here that would need closing.
    const Failure failure = failureOf([&] { open(application, c.path); });
    EXPECT_TRUE(failure.description().contains(c.mentions)) << failure.description().toStdString();
  }

  // A copy of a document may not be saved over itself, and a missing folder
  // is named.
  const QString source = at(QStringLiteral("copy.psd"));
  // This copy is opened and then given as its own destination below.
  ASSERT_TRUE(QFile::copy(kCorpus + QStringLiteral("1layer.psd"), source));
  // The bytes from before any save, to show that the refused save over the source left it
  // untouched.
  const QByteArray before = [&] {
    QFile f(source);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
  }();
  const AutomationRef document = platform::objectFromVariant(open(application, source));
  const AutomationRef options = host.create(QStringLiteral("Photoshop.PNGSaveOptions"));
  for (const QString& destination : {source, at(QStringLiteral("no/such/folder/x.png"))}) {
    const Failure failure = failureOf([&] {
      document->invoke(QStringLiteral("SaveAs"), {destination, platform::objectVariant(options), true});
    });
    // Neither refusal may write anything; the checks below compare the source's bytes and look for
    // any PNG in the temporary folder.
    EXPECT_FALSE(failure.description().isEmpty());
  }
  QFile after(source);
  ASSERT_TRUE(after.open(QIODevice::ReadOnly));
  EXPECT_EQ(after.readAll(), before);
  // Lists only the files directly in the temporary folder whose names contain ".png".
  EXPECT_EQ(QDir(temp.path()).entryList(QDir::Files).filter(QStringLiteral(".png")), QStringList());
  // The document is still open after the refusals.
  document->invoke(QStringLiteral("SaveAs"), {at(QStringLiteral("copy.png")), platform::objectVariant(options), true});
  // The same document and options object that saw both refusals now save normally.
  EXPECT_TRUE(QFile::exists(at(QStringLiteral("copy.png"))));
}

// Reads a whole file; a file that cannot be opened gives a fixed marker instead of empty bytes, so
// an unreadable file never compares equal to an empty one.
QByteArray contentOf(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

// One server is one run of the window, which names every result after its
// document: two documents of one name saved into one folder must not leave
// only the later one's PNG. Results of earlier runs are replaced as ever.
TEST_F(EngineServer, NoSaveReplacesAResultThatTheRunWroteForAnotherDocument) {
  TESSAVANE_NEEDS_CORPUS();
  // Two source folders let both documents be named a.psd, and both results go into one output
  // folder.
  ASSERT_TRUE(QDir(temp.path()).mkpath(QStringLiteral("x")));
  ASSERT_TRUE(QDir(temp.path()).mkpath(QStringLiteral("y")));
  ASSERT_TRUE(QDir(temp.path()).mkpath(QStringLiteral("out")));
  const QString first = at(QStringLiteral("x/a.psd"));
  const QString second = at(QStringLiteral("y/a.psd"));
  ASSERT_TRUE(QFile::copy(kCorpus + QStringLiteral("1layer.psd"), first));            // 101 x 55
  ASSERT_TRUE(QFile::copy(kCorpus + QStringLiteral("0layers_tblocks.psd"), second));  // 150 x 150
  const QString result = at(QStringLiteral("out/a.png"));
  // A 3 by 3 PNG written before the server starts is a result this server did not write, so the
  // first save may replace it.
  QImage earlier(3, 3, QImage::Format_RGB32);
  earlier.fill(Qt::green);
  ASSERT_TRUE(earlier.save(result, "PNG"));

  platform::EngineServerHost host(serverOptions());
  const AutomationRef application = host.create(QStringLiteral("Photoshop.Application"));
  convert(host, application, first, result);
  // The first document's size shows that the earlier file was replaced.
  EXPECT_EQ(QImage(result).size(), QSize(101, 55)) << "an earlier run's result is replaced";
  // Kept to show that the refused saves below leave the first result unchanged, byte for byte.
  const QByteArray firstResult = contentOf(result);

  // Under its own name and another name of the same file alike.
  for (const QString& destination : {result, at(QStringLiteral("out/../out/a.png"))}) {
    // "out/../out/a.png" reaches the same file by another path, so results are matched by the file
    // they reach, not by the text of the path; the refused SaveAs also leaves the second document
    // open.
    const Failure failure = failureOf([&] { convert(host, application, second, destination); });
    // The message quotes the destination as given, then the first and second sources, filled into
    // %1, %2 and %3 in that order.
    EXPECT_EQ(failure.description(),
              QStringLiteral("Cannot save \"%1\": this run already wrote it as the result of \"%2\", and the result "
                             "of \"%3\" would replace it. Rename one of the two documents, or convert them into "
                             "different folders.")
                  .arg(destination, first, second));
  }
  EXPECT_EQ(contentOf(result), firstResult);

  // The run goes on: the second document saves under another name, and the
  // first one saved again replaces its own result.
  convert(host, application, second, at(QStringLiteral("out/a-2.png")));
  // 150 by 150 is the second sample's size, so this result came from y/a.psd.
  EXPECT_EQ(QImage(at(QStringLiteral("out/a-2.png"))).size(), QSize(150, 150));
  // Within one run, a document may replace its own earlier result.
  EXPECT_NO_THROW(convert(host, application, first, result));
  EXPECT_EQ(QImage(result).size(), QSize(101, 55));
  // Ends this run's server; the next create starts a second one, for which out/a.png is an earlier
  // run's result.
  application->invoke(QStringLiteral("quit"), {});

  // The next run's server may replace what this one wrote.
  const AutomationRef nextRun = host.create(QStringLiteral("Photoshop.Application"));
  // Replaced although this same host wrote it, because the rule covers one server's run, not the
  // host's whole life.
  convert(host, nextRun, second, result);
  EXPECT_EQ(QImage(result).size(), QSize(150, 150));
  EXPECT_EQ(host.serversStarted(), 2);
}

// Only an earlier PNG is ever replaced: any other file that bears the
// result's name is the owner's, kept as it is, and the save fails naming it.
TEST_F(EngineServer, ASaveReplacesOnlyAPng) {
  TESSAVANE_NEEDS_CORPUS();
  const QString source = kCorpus + QStringLiteral("1layer.psd");
  // ASSERT inside the lambda returns only from the lambda, so a failed write is reported and the
  // test goes on.
  const auto write = [&](const QString& name, const QByteArray& bytes) {
    QFile file(at(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
  };
  write(QStringLiteral("notes.png"), "my notes, not a picture\n");
  write(QStringLiteral("empty.png"), QByteArray());
  // A six-byte file, too short to be any PNG picture.
  write(QStringLiteral("short.png"), QByteArray("\x89PNG\r\n", 6));
  QImage picture(4, 4, QImage::Format_RGB32);
  picture.fill(Qt::red);
  // JPEG bytes under a .png name: a real picture, but in the wrong format.
  ASSERT_TRUE(picture.save(at(QStringLiteral("photo.png")), "JPEG"));
  // A symbolic link whose target does not exist.
  ASSERT_TRUE(QFile::link(at(QStringLiteral("nowhere")), at(QStringLiteral("dangling.png"))));
  // Opening a named pipe for writing blocks until a reader opens it, so this case shows the
  // refusal comes without that wait.
  ASSERT_EQ(::mkfifo(at(QStringLiteral("pipe.png")).toLocal8Bit().constData(), 0600), 0);

  platform::EngineServerHost host(serverOptions());
  const AutomationRef application = host.create(QStringLiteral("Photoshop.Application"));
  // Each file already standing at the result's name, with the reason its failure must contain.
  const struct {
    const char* name;
    const char* reason;
  } kCases[] = {
      {"notes.png", "a file that is not a PNG picture is there"},
      {"empty.png", "a file that is not a PNG picture is there"},
      {"short.png", "a file that is not a PNG picture is there"},
      {"photo.png", "a file that is not a PNG picture is there"},  // a JPEG under a PNG's name
      {"dangling.png", "a symbolic link that leads nowhere is there"},
      {"pipe.png", "it is a device, a named pipe or a socket"},  // at once, not waiting for a writer
  };
  for (const auto& c : kCases) {
    const QString destination = at(QString::fromUtf8(c.name));
    SCOPED_TRACE(c.name);
    // isFile follows links and is false for the dangling link and the pipe, so bytes are kept only
    // for regular files.
    const QByteArray before = QFileInfo(destination).isFile() ? contentOf(destination) : QByteArray();
    const Failure failure = failureOf([&] { convert(host, application, source, destination); });
    // Every refusal starts with the same prefix naming the destination, followed by its own
    // reason.
    EXPECT_TRUE(failure.description().startsWith(QStringLiteral("Cannot write \"%1\": ").arg(destination)))
        << failure.description().toStdString();
    EXPECT_TRUE(failure.description().contains(QString::fromUtf8(c.reason))) << failure.description().toStdString();
    if (QFileInfo(destination).isFile()) {
      EXPECT_EQ(contentOf(destination), before);
    }
  }
  // The link is still a link: the save neither replaced it nor wrote through it.
  EXPECT_TRUE(QFileInfo(at(QStringLiteral("dangling.png"))).isSymLink());
  EXPECT_FALSE(QFileInfo(at(QStringLiteral("pipe.png"))).isFile());

  // An earlier PNG is replaced.
  ASSERT_TRUE(picture.save(at(QStringLiteral("earlier.png")), "PNG"));
  // A real PNG is the one kind of existing file that a save replaces.
  convert(host, application, source, at(QStringLiteral("earlier.png")));
  EXPECT_EQ(QImage(at(QStringLiteral("earlier.png"))).size(), QSize(101, 55));
  // Lists every kind of entry, hidden and system ones included, so a leftover temporary file, or a
  // "nowhere" file created through the dangling link, would show up.
  EXPECT_EQ(QDir(temp.path()).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringLiteral("dangling.png earlier.png empty.png notes.png photo.png pipe.png short.png").split(u' '))
      << "nothing else written, no temporary file left";
}

// A document the server hangs on: the server is stopped (SIGSTOP) before it
// is asked to open it, so it never answers.
QString hangingDocument(const QTemporaryDir& temp) { return temp.filePath(QStringLiteral("hang.psd")); }

// SIGSTOP keeps the server process alive but unable to answer until it is killed; ASSERT_GT
// returns only from this helper, so the caller goes on without a stopped server.
void hangServer(const platform::EngineServerHost& host) {
  const qint64 pid = host.serverProcessId();
  ASSERT_GT(pid, 0);
  ::kill(static_cast<pid_t>(pid), SIGSTOP);
}

TEST_F(EngineServer, AHungServerIsStoppedAndTheNextCallStartsAFreshOne) {
  TESSAVANE_NEEDS_CORPUS();
  const QString hang = hangingDocument(temp);
  int waits = 0;
  // A 1.5-second timeout; the callback counts the host's reports of waiting while the hung
  // document is in progress.
  platform::EngineServerHost host({kServer, 1500, [&](const QString& file) {
                                     if (file == hang) ++waits;
                                   }});
  const AutomationRef application = host.create(QStringLiteral("Photoshop.Application"));
  hangServer(host);
  // Open waits in the host until the timeout, because the stopped server never replies.
  const Failure failure = failureOf([&] { open(application, hang); });
  // The 1500 ms timeout shows up in the message as 1.5 seconds.
  EXPECT_EQ(failure.description(),
            QStringLiteral("The conversion engine did not finish working on %1 within 1.5 seconds and was stopped.")
                .arg(hang));
  EXPECT_GT(waits, 0);
  // The host has ended the stopped server by the time the call fails.
  EXPECT_EQ(host.serverProcessId(), 0);

  // The same application object goes on in a new server.
  convert(host, application, kCorpus + QStringLiteral("2layers.psd"), at(QStringLiteral("after.png")));
  EXPECT_TRUE(QFile::exists(at(QStringLiteral("after.png"))));
  // The same application reference works after the timeout because the host started a second
  // server for it.
  EXPECT_EQ(host.serversStarted(), 2);
}

TEST_F(EngineServer, AServerThatDiesCostsOnlyItsOwnDocument) {
  TESSAVANE_NEEDS_CORPUS();
  const QString hang = hangingDocument(temp);
  // The callback needs the host it is passed to, which exists only once constructed, so it reads a
  // pointer that is filled in right after.
  platform::EngineServerHost* self = nullptr;
  bool killed = false;
  platform::EngineServerHost host({kServer, 120000, [&](const QString& file) {
                                     const qint64 pid = self->serverProcessId();
                                     // Kills the server the first time the host reports waiting on
                                     // the hung document; the flag keeps a restarted server from
                                     // being killed too.
                                     if (file == hang && !killed && pid > 0) {
                                       ::kill(static_cast<pid_t>(pid), SIGKILL);
                                       killed = true;
                                     }
                                   }});
  self = &host;
  const AutomationRef application = host.create(QStringLiteral("Photoshop.Application"));
  // Opened in the first server, so this document belongs to the server that dies.
  const AutomationRef before = platform::objectFromVariant(open(application, kCorpus + QStringLiteral("1layer.psd")));

  // Stopped so that Open below waits, and the callback kills the server during that wait.
  hangServer(host);
  const Failure failure = failureOf([&] { open(application, hang); });
  // A server that dies gives a different message from one that times out.
  EXPECT_EQ(failure.description(), QStringLiteral("The conversion engine stopped while working on %1.").arg(hang));

  // A document of the dead server is closed already, but cannot be saved.
  const Failure save = failureOf([&] { before->invoke(QStringLiteral("SaveAs"), {at(QStringLiteral("x.png"))}); });
  EXPECT_TRUE(save.description().contains(QStringLiteral("no longer open"))) << save.description().toStdString();
  // Closing a document of a dead server succeeds without raising.
  EXPECT_NO_THROW(before->invoke(QStringLiteral("Close"), {}));

  // The next convert runs in a new server; only the call on the hung document failed.
  convert(host, application, kCorpus + QStringLiteral("1layer.psd"), at(QStringLiteral("after.png")));
  EXPECT_TRUE(QFile::exists(at(QStringLiteral("after.png"))));
  application->invoke(QStringLiteral("quit"), {});
}

TEST_F(EngineServer, AWindowClosedWhileACallWaitsEndsTheServerAndTheCall) {
  const QString hang = hangingDocument(temp);
  platform::EngineServerHost* self = nullptr;
  // Calls shutdown from inside the wait callback, while Open is still waiting on the stopped
  // server.
  platform::EngineServerHost host({kServer, 120000, [&](const QString& file) {
                                     if (file == hang) self->shutdown();
                                   }});
  self = &host;
  const AutomationRef application = host.create(QStringLiteral("Photoshop.Application"));
  hangServer(host);
  const Failure failure = failureOf([&] { open(application, hang); });
  // Here the message only has to name the document.
  EXPECT_TRUE(failure.description().contains(hang)) << failure.description().toStdString();
  EXPECT_EQ(host.serverProcessId(), 0);
}

TEST_F(EngineServer, ShutdownEndsTheServerAtOnce) {
  platform::EngineServerHost host(serverOptions());
  host.create(QStringLiteral("Photoshop.Application"));
  const qint64 pid = host.serverProcessId();
  ASSERT_NE(pid, 0);
  host.shutdown();
  EXPECT_EQ(host.serverProcessId(), 0);
  // Signal 0 delivers nothing and only tests for the process; it fails once no process with that
  // id remains, so the old server is fully gone.
  EXPECT_NE(::kill(static_cast<pid_t>(pid), 0), 0);
}

}  // namespace
