#include "filelist/add_by_dialog.h"

#include "fsutil/path_text.h"
#include "shell/locations.h"

namespace filelist {

namespace {

// OFN_READONLY | OFN_ALLOWMULTISELECT | OFN_EXPLORER | OFN_LONGNAMES.
constexpr int kOpenFlags = 0x280201;
// Characters the selection text may hold; a larger selection fails.
constexpr int kMaxFileSize = 30000;

const QString kTooManyFiles =
    QStringLiteral("You've selected too many files to add.\r\rPlease try adding via the \"Add All\" button.");

}  // namespace

void addFilesByDialogClick(shell::AppContext& context) {
  shell::Trap trap = context.trap(shell::location::kAddByDialog);
  platform::MainView& view = context.view();
  const platform::PathStyle style = context.pathStyle();

  // The dialog's properties, set before every showing (steps 104 to 110).
  platform::OpenFileRequest request;
  request.maxFileSize = kMaxFileSize;
  QString fileName;            // 104: cleared, so a cancelled dialog leaves it empty
  request.flags = kOpenFlags;  // 106
  request.title = QStringLiteral("Add File(s) - Hold Ctrl to select multiple files");  // 108
  request.filter = QStringLiteral("Photoshop Files (*.psd)|*.psd|");                   // 110

  // 112. A selection too long for the dialog's buffer is not reported as a
  // failure: the user is sent to the folder add instead and nothing is added.
  bool tooManyFiles = false;
  trap.run(112, [&] {
    try {
      fileName = context.dialogs().showOpen(request);
    } catch (const platform::Failure& failure) {
      if (failure.code() != platform::error_code::kBufferTooSmall) throw;
      tooManyFiles = true;
    }
  });
  if (tooManyFiles) {
    context.message(kTooManyFiles);
    return;
  }

  if (fileName.isEmpty()) return;  // 114: cancelled

  QStringList parts;
  trap.assign(116, parts, [&] { return fileName.split(QChar(0)); });
  if (trap.when(118, [&] { return parts.size() == 1; })) {
    // One file: the dialog's full path, unchanged.
    QString path;
    trap.assign(120, path, [&] { return parts.at(0); });
    trap.run(122, [&] { view.listAdd(path); });
    return;
  }

  // Several files: the folder, then the names.
  QString folder;
  trap.assign(124, folder, [&] { return parts.at(0); });
  qsizetype first = 0;
  qsizetype last = -1;
  trap.assign(126, first, [] { return qsizetype{1}; });
  trap.assign(128, last, [&] { return parts.size() - 1; });
  for (qsizetype k = first; k <= last; ++k) {  // 134
    QString path;
    trap.assign(136, path, [&] { return folder + platform::separator(style) + parts.at(k); });
    trap.assign(138, path, [&] { return fsutil::collapseSeparators(path, style); });
    trap.run(140, [&] { view.listAdd(path); });
  }  // 142
}

}  // namespace filelist
