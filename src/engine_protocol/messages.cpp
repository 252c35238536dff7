#include "engine_protocol/messages.h"

#include <QJsonDocument>
#include <QJsonParseError>

namespace engine_protocol {

QByteArray encode(const QJsonObject& message) {
  QByteArray line = QJsonDocument(message).toJson(QJsonDocument::Compact);
  line.append('\n');
  return line;
}

std::optional<QJsonObject> decode(const QByteArray& line) {
  if (line.size() > kMaxMessageBytes) return std::nullopt;
  QByteArray text = line;
  if (text.endsWith('\n')) text.chop(1);
  QJsonParseError error{};
  const QJsonDocument document = QJsonDocument::fromJson(text, &error);
  if (error.error != QJsonParseError::NoError || !document.isObject()) return std::nullopt;
  return document.object();
}

QJsonValue objectValue(qint64 handle) { return QJsonObject{{QStringLiteral("object"), static_cast<double>(handle)}}; }

std::optional<qint64> objectHandle(const QJsonValue& value) {
  if (!value.isObject()) return std::nullopt;
  const QJsonValue handle = value.toObject().value(QStringLiteral("object"));
  if (!handle.isDouble()) return std::nullopt;
  return handle.toInteger();
}

QJsonObject successReply(qint64 id, const QJsonValue& result) {
  return {{QStringLiteral("id"), static_cast<double>(id)},
          {QStringLiteral("ok"), true},
          {QStringLiteral("result"), result}};
}

QJsonObject failureReply(qint64 id, int code, const QString& description) {
  return {{QStringLiteral("id"), static_cast<double>(id)},
          {QStringLiteral("ok"), false},
          {QStringLiteral("code"), code},
          {QStringLiteral("description"), description}};
}

}  // namespace engine_protocol
