#include "app/form1.h"

#include "shell/output_options.h"

namespace app {

using platform::Control;

Form1::Form1(platform::Services& services) : context_(services) {
  services.view->setEventSink(this);
}

Form1::~Form1() {
  if (context_.services.view) context_.services.view->setEventSink(nullptr);
}

void Form1::load() { shell::FormLoad(context_, hooks_); }

void Form1::buttonClicked(Control button) {
  switch (button) {
    case Control::PushButton4:
      shell::BrowseOutputFolderClick(context_);
      break;
    default:
      break;
  }
}

void Form1::optionClicked(Control) { shell::OptionClick(context_); }

void Form1::folderTextChanged() { shell::FolderTextChange(context_); }

void Form1::mouseMoved(Control, QPoint) {}
void Form1::listKeyDown(int) {}
void Form1::listDoubleClicked() {}
void Form1::listMousePressed() {}
void Form1::listMouseReleased() {}
void Form1::listItemClicked() {}
bool Form1::listDragOver(bool offersFileList) { return offersFileList; }
void Form1::listDropped(const QStringList&) {}
void Form1::windowClosing() {}

}  // namespace app
