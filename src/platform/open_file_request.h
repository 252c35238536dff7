#pragma once
// What the open-file dialog is asked to show (the properties set before it is
// shown).
#include <QString>

namespace platform {

struct OpenFileRequest {
  QString title;
  QString filter;  // "Label (*.ext)|*.ext|"
  int flags = 0;
  int maxFileSize = 30000;
};

}  // namespace platform
