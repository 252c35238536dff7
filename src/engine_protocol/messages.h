#pragma once
// The private protocol between the program and its conversion engine server
// (tessavane-engine), spoken over the server's standard input and output.
//
// Every message is one line: a JSON object in compact form, UTF-8, ended by
// "\n" (compact JSON never holds a raw line break, so any path survives).
// Only names, paths, flags and texts cross; pixels never do.
//
// Requests (program -> server), each answered by exactly one reply with the
// same id, except "release", which is never answered:
//   {"id":7,"op":"create","progId":"Photoshop.PNGSaveOptions"}
//   {"id":8,"op":"invoke","object":2,"member":"Open","args":["/in/a.psd"]}
//   {"id":9,"op":"set","object":3,"name":"Interlaced","value":false}
//   {"op":"release","object":2}
// Replies (server -> program):
//   {"id":7,"ok":true,"result":{"object":3}}
//   {"id":8,"ok":false,"code":440,"description":"The file /in/a.psd does not exist."}
// Values are null, booleans, numbers, texts, or {"object":<handle>} for an
// object of the server. Handle 1 is always the application object. After the
// reply to the application's "quit" the server ends; it also ends when its
// input closes.
#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <optional>

namespace engine_protocol {

// Longest message either side accepts; a longer line is a broken peer.
inline constexpr qsizetype kMaxMessageBytes = qsizetype{1} << 20;

inline constexpr qint64 kApplicationHandle = 1;

inline const QString kOpCreate = QStringLiteral("create");
inline const QString kOpInvoke = QStringLiteral("invoke");
inline const QString kOpSet = QStringLiteral("set");
inline const QString kOpRelease = QStringLiteral("release");

// The message as one line, "\n" included.
QByteArray encode(const QJsonObject& message);

// A line (with or without its "\n") as a message; empty when it is not a
// JSON object or is too long.
std::optional<QJsonObject> decode(const QByteArray& line);

// A reference to a server object inside a value.
QJsonValue objectValue(qint64 handle);
// The handle a value refers to, if it is an object reference.
std::optional<qint64> objectHandle(const QJsonValue& value);

QJsonObject successReply(qint64 id, const QJsonValue& result);
QJsonObject failureReply(qint64 id, int code, const QString& description);

}  // namespace engine_protocol
