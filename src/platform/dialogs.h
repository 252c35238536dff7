#pragma once
// Modal boxes and the file and folder dialogs, each owned by the main window.
#include "platform/open_file_request.h"

#include <QString>

namespace platform {

enum class MessageButtons { Ok, YesNo };
enum class MessageIcon { None, Exclamation };
enum class MessageResult { Ok, Yes, No };

class Dialogs {
 public:
  virtual ~Dialogs() = default;

  virtual MessageResult messageBox(const QString& text, MessageButtons buttons, MessageIcon icon,
                                   const QString& caption) = 0;

  // A text-input box; the empty text when the user cancelled.
  virtual QString inputBox(const QString& prompt, const QString& caption, const QString& defaultAnswer) = 0;

  // The open-file dialog. Result: "" on cancel; one full path; or, for several
  // files, the folder and then each name, separated by NUL characters. A
  // result longer than maxFileSize raises Failure kBufferTooSmall.
  virtual QString showOpen(const OpenFileRequest& request) = 0;

  // The folder browser: the chosen folder's path without a trailing separator
  // (a root keeps its own), or the empty text when the user cancelled. The
  // dialog opens at startFolder when that folder exists.
  virtual QString browseForFolder(const QString& title, const QString& startFolder) = 0;
};

}  // namespace platform
