// The messages between the window and its engine server: one line each,
// whatever the paths they carry, and nothing a broken peer sends is taken
// for a message.
#include "engine_protocol/messages.h"

#include <QJsonArray>

#include <gtest/gtest.h>

namespace {

namespace protocol = engine_protocol;

TEST(EngineProtocol, AnyPathTravelsOnOneLineAndComesBackWhole) {
  // The paths include a newline, non-ASCII letters, backslashes, quotes, a carriage return and a
  // tab. Each must still encode to one line, so encode has to escape control characters inside
  // strings.
  for (const QString& path : {QStringLiteral("/in/a.psd"), QStringLiteral("/in/two\nlines.psd"),
                              QStringLiteral("C:\\in\\\u00e9t\u00e9 \u65e5.psd"), QStringLiteral("\"quoted\"\r\t")}) {
    const QJsonObject request{{QStringLiteral("id"), 8},
                              {QStringLiteral("op"), protocol::kOpInvoke},
                              {QStringLiteral("args"), QJsonArray{path}}};
    const QByteArray line = protocol::encode(request);
    EXPECT_TRUE(line.endsWith('\n'));
    // The single newline allowed is the terminator, so the count must be exactly 1.
    EXPECT_EQ(line.count('\n'), 1) << path.toStdString();
    const std::optional<QJsonObject> decoded = protocol::decode(line);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->value(QStringLiteral("args")).toArray().at(0).toString(), path);
    // The line break is optional on the way in.
    EXPECT_EQ(protocol::decode(line.chopped(1)), decoded);
  }
}

TEST(EngineProtocol, WhatIsNoObjectOrTooLongIsNoMessage) {
  // Empty input, a bare newline, a JSON array, a JSON string, an unterminated object and non-JSON
  // all decode to nothing, because only a whole JSON object counts as a message.
  for (const char* line : {"", "\n", "[1,2]\n", "\"text\"\n", "{\"id\":1", "not json\n"}) {
    EXPECT_FALSE(protocol::decode(QByteArray(line))) << line;
  }
  // The padding alone reaches kMaxMessageBytes, so the wrapped line is over the limit and is
  // refused even though it is valid JSON.
  const QByteArray padding(protocol::kMaxMessageBytes, 'x');
  EXPECT_FALSE(protocol::decode("{\"a\":\"" + padding + "\"}\n"));
}

TEST(EngineProtocol, ObjectReferencesAndRepliesKeepTheirHandlesAndTexts) {
  // objectHandle accepts only an object whose "object" member is a number. A bare number, or the
  // handle written as the string "3", yields no handle.
  EXPECT_EQ(protocol::objectHandle(protocol::objectValue(3)), 3);
  EXPECT_EQ(protocol::objectHandle(protocol::objectValue(protocol::kApplicationHandle)), 1);
  EXPECT_FALSE(protocol::objectHandle(QJsonValue(3)));
  EXPECT_FALSE(protocol::objectHandle(QJsonObject{{QStringLiteral("object"), QStringLiteral("3")}}));

  const QJsonObject success = protocol::successReply(7, protocol::objectValue(3));
  // The expected bytes fix both the member order (id, ok, result) and the compact form with a
  // trailing newline.
  EXPECT_EQ(protocol::encode(success), QByteArray("{\"id\":7,\"ok\":true,\"result\":{\"object\":3}}\n"));
  // A failure reply carries ok false together with the given numeric code and description text.
  const QJsonObject failure = protocol::failureReply(8, 440, QStringLiteral("The file /in/a.psd does not exist."));
  EXPECT_EQ(failure.value(QStringLiteral("ok")), false);
  EXPECT_EQ(failure.value(QStringLiteral("code")).toInt(), 440);
  EXPECT_EQ(failure.value(QStringLiteral("description")).toString(),
            QStringLiteral("The file /in/a.psd does not exist."));
}

}  // namespace
