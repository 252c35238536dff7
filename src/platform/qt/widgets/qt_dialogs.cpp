/*
 * Shows modal Qt dialogs parented to owner_ and returns their results in the forms the program
 * expects. Messages and prompts have CR line breaks turned into LF. The open-file dialog gets its
 * filter from qtFilterFromDialogFilter, which uses caselessPattern. Its selection comes back
 * through selectionResultText as one text, which must fit request.maxFileSize. The folder browser
 * accepts only folders that exist.
 */
#include "platform/qt/widgets/qt_dialogs.h"

#include "platform/failure.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QMessageBox>

namespace platform {

MessageResult QtDialogs::messageBox(const QString& text, MessageButtons buttons, MessageIcon icon,
                                    const QString& caption) {
  // owner_ is a QPointer, so a deleted owner gives a box with no parent.
  QMessageBox box(owner_);
  box.setWindowTitle(caption);
  // The report texts separate lines with CR LF or a lone CR; Qt wants LF.
  QString shown = text;
  shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
  box.setText(shown);
  // Plain text stops markup in report texts from being rendered.
  box.setTextFormat(Qt::PlainText);
  // Exclamation gets the warning icon, and every other icon value shows none.
  box.setIcon(icon == MessageIcon::Exclamation ? QMessageBox::Warning : QMessageBox::NoIcon);
  if (buttons == MessageButtons::YesNo) {
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    box.setDefaultButton(QMessageBox::Yes);
  } else {
    box.setStandardButtons(QMessageBox::Ok);
  }
  box.setWindowModality(Qt::ApplicationModal);
  const int answer = box.exec();
  if (buttons == MessageButtons::YesNo) {
    // Any way of closing a Yes/No box other than Yes, such as the close button, counts as No.
    return answer == QMessageBox::Yes ? MessageResult::Yes : MessageResult::No;
  }
  return MessageResult::Ok;
}

QString QtDialogs::inputBox(const QString& prompt, const QString& caption, const QString& defaultAnswer) {
  QString shown = prompt;
  shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  bool ok = false;
  const QString answer = QInputDialog::getText(owner_, caption, shown, QLineEdit::Normal, defaultAnswer, &ok);
  // A cancelled box and an empty answer both give the empty text.
  return ok ? answer : QString();
}

// Each letter with distinct cases becomes a bracket class, so "*.psd" gives "*.[pP][sS][dD]".
// Wildcards, dots and caseless characters are kept as they are.
QString caselessPattern(const QString& pattern) {
  QString out;
  for (const QChar c : pattern) {
    if (c.isLetter() && c.toLower() != c.toUpper()) {
      out += QLatin1Char('[') + c.toLower() + c.toUpper() + QLatin1Char(']');
    } else {
      out += c;
    }
  }
  return out;
}

QString qtFilterFromDialogFilter(const QString& filter) {
  // Skipping empty parts drops the text after a trailing '|'. The rest alternate label, pattern.
  const QStringList parts = filter.split(QLatin1Char('|'), Qt::SkipEmptyParts);
  QStringList filters;
  // A label with no pattern after it is dropped.
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    // The desktop matches file names without regard to case; Qt's filter
    // does not, so each letter of the pattern becomes a class of both cases.
    // Qt reads the patterns from the last parenthesis and, with the filter
    // details hidden, shows the label before it as it stands.
    QStringList patterns;
    // Patterns are separated by ';'. "*.psd;*.pdd" becomes "*.[pP][sS][dD] *.[pP][dD][dD]".
    for (const QString& p : parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
      patterns.append(caselessPattern(p.trimmed()));
    }
    filters.append(parts[i] + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')'));
  }
  // Qt separates filters with ";;".
  return filters.join(QStringLiteral(";;"));
}

QString selectionResultText(const QStringList& selectedPaths) {
  if (selectedPaths.isEmpty()) return {};
  if (selectedPaths.size() == 1) return QDir::toNativeSeparators(selectedPaths.front());
  // The folder comes from the first path only.
  const QString folder = QDir::toNativeSeparators(QFileInfo(selectedPaths.front()).absolutePath());
  QStringList parts{folder};
  for (const QString& path : selectedPaths) parts.append(QFileInfo(path).fileName());
  // For "/a/x.psd" and "/a/y.psd" this gives "/a", NUL, "x.psd", NUL, "y.psd", with native
  // separators in the folder.
  return parts.join(QChar(0));
}

QString QtDialogs::showOpen(const OpenFileRequest& request) {
  QFileDialog dialog(owner_, request.title);
  // ExistingFiles allows choosing several files, each of which must exist.
  dialog.setFileMode(QFileDialog::ExistingFiles);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setOption(QFileDialog::HideNameFilterDetails, true);
  dialog.setNameFilter(qtFilterFromDialogFilter(request.filter));
  dialog.setWindowModality(Qt::ApplicationModal);
  if (dialog.exec() != QDialog::Accepted) return {};
  const QString result = selectionResultText(dialog.selectedFiles());
  // The limit is compared with the length of the whole result text, NUL separators included.
  if (result.size() > request.maxFileSize) {
    throw Failure(error_code::kBufferTooSmall, QStringLiteral("Buffer too small"));
  }
  return result;
}

QString QtDialogs::browseForFolder(const QString& title, const QString& startFolder) {
  QFileDialog dialog(owner_, title);
  dialog.setFileMode(QFileDialog::Directory);
  dialog.setOption(QFileDialog::ShowDirsOnly, true);
  // The title also replaces the "Look in" label.
  dialog.setLabelText(QFileDialog::LookIn, title);
  dialog.setWindowModality(Qt::ApplicationModal);
  // A start folder that is missing or not a folder is ignored, and the dialog keeps its own
  // starting place.
  if (!startFolder.isEmpty() && QFileInfo(startFolder).isDir()) dialog.setDirectory(startFolder);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  QString folder = QDir::toNativeSeparators(dialog.selectedFiles().front());
  // Only folders that exist on disk may be confirmed.
  if (!QFileInfo(folder).isDir()) return {};
  return folder;
}

}  // namespace platform
