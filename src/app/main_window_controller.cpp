#include "app/main_window_controller.h"

#include "filelist/add_by_dialog.h"
#include "filelist/add_folder.h"
#include "filelist/drop.h"
#include "samples/sample_files.h"
#include "shell/help_pointer.h"
#include "shell/output_options.h"

namespace app {

using platform::Control;

MainWindowController::MainWindowController(platform::Services& services)
    : context_(services), listEditing_(context_), conversionRun_(context_) {
  hooks_.recordSampleFiles = [this] { samples::recordSampleFiles(context_); };
  services.view->setEventSink(this);
}

MainWindowController::~MainWindowController() {
  if (context_.services.view) context_.services.view->setEventSink(nullptr);
}

void MainWindowController::load() { shell::runStartup(context_, hooks_); }

void MainWindowController::openFiles(const QStringList& paths) {
  if (!paths.isEmpty()) filelist::dropPaths(context_, paths);
}

void MainWindowController::buttonClicked(Control button) {
  switch (button) {
    case Control::AddFilesButton: filelist::addFilesByDialogClick(context_); break;
    case Control::BrowseButton: shell::browseOutputFolderClick(context_); break;
    case Control::ClearListButton: listEditing_.clearClick(); break;
    case Control::AddFolderButton: filelist::addFolderClick(context_); break;
    case Control::StartButton: conversionRun_.startClick(); break;
    case Control::LoadSamplesButton: samples::loadSampleFilesClick(context_); break;
    case Control::HelpButton: shell::helpClick(context_); break;
    default: break;
  }
}

// The option buttons and the folder box have no error trap of their own; a
// store that cannot be written must still not pass unnoticed, so the user is
// told that the choice was not saved.
void MainWindowController::optionClicked(Control) {
  untrapped([this] { shell::outputOptionClick(context_); });
}

void MainWindowController::folderTextChanged() {
  untrapped([this] { shell::outputFolderTextChange(context_); });
}

void MainWindowController::mouseMoved(Control control, QPoint position) {
  if (control == Control::FileList) {
    listEditing_.mouseMoved(position);
  } else {
    shell::pointerMoved(context_, control);
  }
}

void MainWindowController::listKeyDown(int keyCode) { listEditing_.keyDown(keyCode); }
void MainWindowController::listDoubleClicked() { listEditing_.doubleClicked(); }
void MainWindowController::listMousePressed() { listEditing_.mousePressed(); }
void MainWindowController::listMouseReleased() { listEditing_.mouseReleased(); }
void MainWindowController::listItemClicked() { listEditing_.itemClicked(); }
bool MainWindowController::listDragOver(bool offersFileList) { return filelist::acceptsDrag(offersFileList); }
void MainWindowController::listDropped(const QStringList& paths) { filelist::dropPaths(context_, paths); }

template <class Handler>
void MainWindowController::untrapped(Handler&& handler) {
  try {
    handler();
  } catch (const platform::Failure& failure) {
    context_.message(failure.description());
  } catch (const std::exception& error) {
    context_.message(QString::fromUtf8(error.what()));
  }
}

void MainWindowController::windowClosing() {
  conversionRun_.abandon();
  if (onClose_) onClose_();
}

}  // namespace app
