/*
 * Scripted dialogs: every call first logs its arguments, then answers from the front of its queue,
 * or with an empty string once the queue is empty. The open and folder pickers throw their
 * configured failure before consulting the queue. Message boxes answer Yes or No from answerYes
 * for YesNo buttons and Ok otherwise, and onMessage runs before the answer is returned.
 */
#pragma once
// Dialogs that answer from a script and record every box that was shown.
#include "platform/dialogs.h"
#include "platform/failure.h"

#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

namespace fakes {

// One shown message box with all four arguments, so tests can check its buttons, icon and caption
// as well as its text.
struct ShownMessage {
  QString text;
  platform::MessageButtons buttons;
  platform::MessageIcon icon;
  QString caption;
};

class FakeDialogs final : public platform::Dialogs {
 public:
  platform::MessageResult messageBox(const QString& text, platform::MessageButtons buttons, platform::MessageIcon icon,
                                     const QString& caption) override {
    messages.push_back({text, buttons, icon, caption});
    // The callback runs after the message has been appended, so it can inspect the full messages
    // list, this box included.
    if (onMessage) onMessage(messages.back());
    if (buttons == platform::MessageButtons::YesNo) {
      return answerYes ? platform::MessageResult::Yes : platform::MessageResult::No;
    }
    return platform::MessageResult::Ok;
  }

  QString inputBox(const QString& prompt, const QString& caption, const QString& defaultAnswer) override {
    inputs.push_back({prompt, caption, defaultAnswer});
    if (inputAnswers.empty()) return QString();
    QString answer = inputAnswers.front();
    inputAnswers.pop_front();
    return answer;
  }

  QString showOpen(const platform::OpenFileRequest& request) override {
    openRequests.push_back(request);
    // The request is recorded before the failure is thrown, so tests can still check what was
    // asked.
    if (openFailure) throw *openFailure;
    if (openResults.empty()) return QString();
    QString result = openResults.front();
    openResults.pop_front();
    // The result is popped before this size check, so an overlong result is used up. For example,
    // a 12-character path against a maxFileSize of 10 throws kBufferTooSmall.
    if (result.size() > request.maxFileSize) {
      throw platform::Failure(platform::error_code::kBufferTooSmall, QStringLiteral("Buffer too small"));
    }
    return result;
  }

  QString browseForFolder(const QString& title, const QString& startFolder) override {
    folderRequests.push_back({title, startFolder, QString()});
    if (folderFailure) throw *folderFailure;
    if (folderResults.empty()) return QString();
    QString result = folderResults.front();
    folderResults.pop_front();
    return result;
  }

  // Texts of the boxes shown, in order.
  QStringList messageTexts() const {
    QStringList out;
    for (const ShownMessage& m : messages) out.append(m.text);
    return out;
  }

  // A generic triple of strings. Input boxes store prompt, caption and default answer; folder
  // requests store title, start folder and an empty third field.
  struct Request {
    QString first;
    QString second;
    QString third;
  };

  std::vector<ShownMessage> messages;
  std::function<void(const ShownMessage&)> onMessage;
  bool answerYes = false;
  std::vector<Request> inputs;
  std::deque<QString> inputAnswers;
  std::vector<platform::OpenFileRequest> openRequests;
  std::deque<QString> openResults;
  std::optional<platform::Failure> openFailure;
  std::vector<Request> folderRequests;
  std::deque<QString> folderResults;
  std::optional<platform::Failure> folderFailure;
};

}  // namespace fakes
