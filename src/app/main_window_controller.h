#pragma once
// The main window's controller: runs the start-up sequence and routes each
// event of the view to the handler that owns it.
#include "convert/conversion_run.h"
#include "filelist/list_editing.h"
#include "platform/main_view.h"
#include "platform/main_view_events.h"
#include "platform/services.h"
#include "shell/app_context.h"
#include "shell/startup.h"

#include <functional>

namespace app {

class MainWindowController final : public platform::MainViewEvents {
 public:
  explicit MainWindowController(platform::Services& services);
  ~MainWindowController() override;

  // The start-up sequence; the caller shows the window afterwards.
  void load();

  // Adds files named on the command line to the list, as a drop of them
  // would; nothing happens for an empty list.
  void openFiles(const QStringList& paths);

  // What closing the window does after the run has let go of the outside
  // world; the application ends the program here.
  void setOnClose(std::function<void()> onClose) { onClose_ = std::move(onClose); }

  shell::AppContext& context() { return context_; }
  convert::ConversionRun& conversionRun() { return conversionRun_; }

  void buttonClicked(platform::Control button) override;
  void optionClicked(platform::Control option) override;
  void folderTextChanged() override;
  void mouseMoved(platform::Control control, QPoint position) override;
  void listKeyDown(int keyCode) override;
  void listDoubleClicked() override;
  void listMousePressed() override;
  void listMouseReleased() override;
  void listItemClicked() override;
  bool listDragOver(bool offersFileList) override;
  void listDropped(const QStringList& paths) override;
  void windowClosing() override;

 private:
  // Runs a handler that has no error trap; a failure is shown, never thrown
  // back into the window system.
  template <class Handler>
  void untrapped(Handler&& handler);

  shell::AppContext context_;
  shell::StartupHooks hooks_;
  filelist::ListEditing listEditing_;
  convert::ConversionRun conversionRun_;
  std::function<void()> onClose_;
};

}  // namespace app
