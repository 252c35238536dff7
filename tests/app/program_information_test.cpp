// --help and --version of the window's program: which arguments ask for
// them, and the real program printing and exiting instead of opening the
// window.
#include "app/program_information.h"

#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

namespace {

using app::InformationRequest;

// Each case is a command line without the program name. The first -h, --help or --version before
// -- decides, wherever it stands, and anything else, near misses included, opens the window.
TEST(ProgramInformation, HelpAndVersionAreAskedForBeforeTheFileNames) {
  struct Case {
    const char* name;
    QStringList arguments;
    InformationRequest request;
  };
  const Case cases[] = {
      {"nothing", {}, InformationRequest::None},
      {"files", {QStringLiteral("a.psd"), QStringLiteral("folder")}, InformationRequest::None},
      {"--help", {QStringLiteral("--help")}, InformationRequest::Help},
      {"-h after a file", {QStringLiteral("a.psd"), QStringLiteral("-h")}, InformationRequest::Help},
      {"--version", {QStringLiteral("--version")}, InformationRequest::Version},
      {"the first one counts", {QStringLiteral("--version"), QStringLiteral("--help")}, InformationRequest::Version},
      {"unknown options open the window",
       {QStringLiteral("--verbose"), QStringLiteral("-v")},
       InformationRequest::None},
      {"near misses",
       {QStringLiteral("--help=1"), QStringLiteral("--versions"), QStringLiteral("-hv")},
       InformationRequest::None},
      {"a file named --help after --", {QStringLiteral("--"), QStringLiteral("--help")}, InformationRequest::None},
  };
  // The case name is printed with any failure.
  for (const Case& c : cases) EXPECT_EQ(app::informationRequest(c.arguments), c.request) << c.name;
}

// The usage text must fit 79 columns and name the program, both document kinds, file URLs, each
// option and the -- separator.
TEST(ProgramInformation, UsageNamesTheFilesAndEveryOptionWithinATerminal) {
  const QString usage = app::usageText();
  for (const QString& line : usage.split(QLatin1Char('\n'))) EXPECT_LE(line.size(), 79) << line.toStdString();
  for (const char* part : {"Usage: tessavane", ".psd", ".psb", "file://", "-h, --help", "--version", "  -- "}) {
    EXPECT_TRUE(usage.contains(QLatin1String(part))) << part;
  }
}

// What one run of the program gave: finished stays false and exitCode -1 when the program never
// started or hung, and a crash leaves exitCode at -1.
struct Printed {
  bool finished = false;
  int exitCode = -1;
  QString out, err;
};

// The real program; a window that opened would never end by itself, so it
// is killed after a while and the test fails.
Printed runProgram(const QString& program, const QStringList& arguments, const QProcessEnvironment& environment) {
  QProcess process;
  process.setProcessEnvironment(environment);
  process.start(QStringLiteral(TESSAVANE_BIN_DIR "/") + program, arguments);
  Printed printed;
  // Waits ten seconds for the start and twenty for the end; a program that never started returns
  // the default Printed.
  if (!process.waitForStarted(10000)) return printed;
  printed.finished = process.waitForFinished(20000);
  if (!printed.finished) {
    // A hung program is killed and reaped before returning, so no window is left behind.
    process.kill();
    process.waitForFinished();
    return printed;
  }
  // A crash gives -1 instead of the exit code Qt reports for it.
  printed.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
  printed.out = QString::fromLocal8Bit(process.readAllStandardOutput());
  printed.err = QString::fromLocal8Bit(process.readAllStandardError());
  return printed;
}

TEST(ProgramInformation, TheProgramPrintsAndExitsInsteadOfOpeningTheWindow) {
  // offscreen keeps any window from appearing, should --help open one.
  QProcessEnvironment offscreen = QProcessEnvironment::systemEnvironment();
  offscreen.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  // No display at all: the answer must not need the window system.
  QProcessEnvironment headless = QProcessEnvironment::systemEnvironment();
  // Without these variables Qt has no platform or display to reach.
  for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) headless.remove(QLatin1String(name));

  const Printed help = runProgram(QStringLiteral("tessavane"), {QStringLiteral("--help")}, offscreen);
  ASSERT_TRUE(help.finished) << "tessavane --help did not exit";
  EXPECT_EQ(help.exitCode, 0);
  // Help goes to standard output exactly as usageText builds it, with nothing on standard error.
  EXPECT_EQ(help.out, app::usageText());
  EXPECT_EQ(help.err, QString());

  const Printed version = runProgram(QStringLiteral("tessavane"), {QStringLiteral("--version")}, headless);
  ASSERT_TRUE(version.finished) << "tessavane --version did not exit";
  EXPECT_EQ(version.exitCode, 0);
  EXPECT_EQ(version.out, app::versionText());
  EXPECT_EQ(version.err, QString());

  // The command line's first line names the same version.
  const Printed converter = runProgram(QStringLiteral("tessavane-convert"), {QStringLiteral("--version")}, headless);
  ASSERT_TRUE(converter.finished);
  // The converter's version is its first output line after the first space.
  const QString converterVersion = converter.out.section(QLatin1Char('\n'), 0, 0).section(QLatin1Char(' '), 1);
  EXPECT_FALSE(converterVersion.isEmpty());
  // The window program prints its name, one space, that same version and a newline.
  EXPECT_EQ(version.out, QStringLiteral("tessavane %1\n").arg(converterVersion));
}

}  // namespace
