#pragma once
// Message, input, open-file and folder boxes as Qt dialogs, modal to the
// main window.
#include "platform/dialogs.h"

#include <QPointer>
#include <QWidget>

namespace platform {

class QtDialogs final : public Dialogs {
 public:
  explicit QtDialogs(QWidget* owner = nullptr) : owner_(owner) {}
  void setOwner(QWidget* owner) { owner_ = owner; }

  MessageResult messageBox(const QString& text, MessageButtons buttons, MessageIcon icon,
                           const QString& caption) override;
  QString inputBox(const QString& prompt, const QString& caption, const QString& defaultAnswer) override;
  QString showOpen(const OpenFileRequest& request) override;
  QString browseForFolder(const QString& title, const QString& startFolder) override;

 private:
  QPointer<QWidget> owner_;
};

// Turns the dialog's filter text "Label (*.x)|*.x|" into Qt's filter
// "Label (*.x) (*.[xX])", whose patterns match without regard to case.
QString qtFilterFromDialogFilter(const QString& filter);

// The dialog's result text for a selection: "" for none, the path for one,
// else the folder and each name separated by NUL characters.
QString selectionResultText(const QStringList& selectedPaths);

}  // namespace platform
