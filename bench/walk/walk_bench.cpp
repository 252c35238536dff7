// Times "Add All PSD File(s) In Folder" over a large folder tree: the real
// handler, the real window offscreen, the POSIX file system. Besides the
// total it reports the longest stretch in which the window could not process
// events (between two event pumps, and from the click to the first and from
// the last to the end), which is how long the window would freeze.
//
//   bench-walk <folder> [extension]      (extension "psd" by default)
#include "filelist/add_folder.h"
#include "platform/posix/posix_file_system.h"
#include "platform/qt/core/qt_event_pump.h"
#include "platform/qt/core/system_clock.h"
#include "platform/qt/gui/qt_desktop.h"
#include "platform/qt/widgets/qt_main_window.h"
#include "shell/app_context.h"

#include <QApplication>

#include <chrono>
#include <cstdio>
#include <optional>

namespace {

using Clock = std::chrono::steady_clock;

double milliseconds(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// The real pump, recording the gaps between its calls.
class TimingPump final : public platform::EventPump {
 public:
  void start() { last_ = Clock::now(); }
  void processEvents() override {
    const auto now = Clock::now();
    note(now - last_);
    real_.processEvents();
    ++count;
    last_ = Clock::now();
  }
  void finish() { note(Clock::now() - last_); }

  long count = 0;
  Clock::duration longestGap{};
  Clock::duration lastGap{};

 private:
  void note(Clock::duration gap) {
    lastGap = gap;
    if (gap > longestGap) longestGap = gap;
  }
  platform::QtEventPump real_;
  Clock::time_point last_;
};

// The answers a user would give: the extension, then the folder.
class ScriptedDialogs final : public platform::Dialogs {
 public:
  ScriptedDialogs(QString extension, QString folder) : extension_(std::move(extension)), folder_(std::move(folder)) {}
  platform::MessageResult messageBox(const QString& text, platform::MessageButtons, platform::MessageIcon,
                                     const QString&) override {
    std::fprintf(stderr, "report: %s\n", qPrintable(text));
    ++reports;
    return platform::MessageResult::Ok;
  }
  QString inputBox(const QString&, const QString&, const QString&) override { return extension_; }
  QString showOpen(const platform::OpenFileRequest&) override { return {}; }
  QString browseForFolder(const QString&, const QString&) override { return folder_; }
  int reports = 0;

 private:
  QString extension_;
  QString folder_;
};

// Settings kept in memory, so the benchmark leaves the user's alone.
class MemorySettings final : public platform::SettingsBackend {
 public:
  std::optional<QString> value(const QString&, const QString&, const QString& key) override {
    const auto it = values_.constFind(key);
    return it == values_.cend() ? std::nullopt : std::optional<QString>(*it);
  }
  void setValue(const QString&, const QString&, const QString& key, const QString& value) override {
    values_.insert(key, value);
  }

 private:
  QHash<QString, QString> values_;
};

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: bench-walk <folder> [extension]\n");
    return 2;
  }
  const QString folder = QString::fromLocal8Bit(argv[1]);
  const QString extension = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("psd");

  platform::QtMainWindow window;
  ScriptedDialogs dialogs(extension, folder);
  MemorySettings settings;
  platform::PosixFileSystem fileSystem;
  TimingPump pump;
  platform::SystemClock clock;
  platform::Services services;
  services.view = &window;
  services.dialogs = &dialogs;
  services.settings = &settings;
  services.fileSystem = &fileSystem;
  services.pump = &pump;
  services.clock = &clock;
  shell::AppContext context(services);
  window.show();

  const auto begin = Clock::now();
  pump.start();
  filelist::addFolderClick(context);
  pump.finish();
  const auto end = Clock::now();

  std::printf("folder       %s\n", qPrintable(folder));
  std::printf("extension    %s\n", qPrintable(extension));
  std::printf("files added  %d\n", window.listCount());
  std::printf("total        %.1f ms\n", milliseconds(end - begin));
  std::printf("event pumps  %ld\n", pump.count);
  std::printf("longest gap  %.1f ms\n", milliseconds(pump.longestGap));
  std::printf("final gap    %.1f ms (listing and appending, after the walk)\n", milliseconds(pump.lastGap));
  return dialogs.reports == 0 ? 0 : 1;
}
