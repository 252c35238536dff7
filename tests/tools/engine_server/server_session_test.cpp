// The server's answers to hostile requests: bad ids, paths with NUL
// characters, sources that are not files or that change while read, and
// destinations that are another open document. Each gets a clear error
// reply, and the session goes on.
#include "tools/engine_server/server_session.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QJsonArray>
#include <string>

#include "engine/support/temp_folder.h"
#include "psd_writer/psd_builder.h"

namespace {

using enginetest::TempFolder;

QJsonObject request(const QJsonValue& id, const QString& op, QJsonObject fields) {
  if (!id.isUndefined()) fields.insert(QStringLiteral("id"), id);
  fields.insert(QStringLiteral("op"), op);
  return fields;
}

QJsonObject invoke(qint64 id, qint64 object, const QString& member, const QJsonArray& args) {
  return request(static_cast<double>(id), QStringLiteral("invoke"),
                 {{QStringLiteral("object"), static_cast<double>(object)},
                  {QStringLiteral("member"), member},
                  {QStringLiteral("args"), args}});
}

QString describe(const QJsonObject& reply) {
  return reply.value(QStringLiteral("ok")).toBool() ? QStringLiteral("(ok)")
                                                    : reply.value(QStringLiteral("description")).toString();
}

qint64 handleOf(const QJsonObject& reply) {
  return reply.value(QStringLiteral("result")).toObject().value(QStringLiteral("object")).toInteger();
}

std::string document(const TempFolder& folder, const std::string& name, uint32_t size = 8) {
  psdwriter::PsdBuilder b;
  b.width = size;
  b.height = size;
  b.fillPattern();
  return psdwriter::writeFile(folder.file(name), b.build());
}

TEST(ServerSession, RequestsWithoutAWholeNumberIdAreRefusedAndNotCarriedOut) {
  engine_server::ServerSession session;
  const QJsonObject create{{QStringLiteral("progId"), QStringLiteral("Photoshop.PNGSaveOptions")}};
  const QJsonValue kBadIds[] = {
      QStringLiteral("7"), 1.5, -1, QJsonValue(), QJsonValue(QJsonValue::Undefined), 1e300, true, QJsonObject{}};
  for (const QJsonValue& id : kBadIds) {
    SCOPED_TRACE(id.toVariant().toString().toStdString());
    const auto reply = session.handle(request(id, QStringLiteral("create"), create));
    ASSERT_TRUE(reply.has_value());
    EXPECT_EQ(reply->value(QStringLiteral("id")).toInteger(), 0);
    EXPECT_EQ(describe(*reply), QStringLiteral("Automation error: the request's id is not a whole number"));
  }
  // None of them created an object: the first that is created gets the
  // first handle.
  const auto reply = session.handle(request(3, QStringLiteral("create"), create));
  ASSERT_TRUE(reply.has_value());
  EXPECT_EQ(reply->value(QStringLiteral("id")).toInteger(), 3);
  EXPECT_EQ(handleOf(*reply), 2);
}

TEST(ServerSession, PathsThatAreNotUsableFilesGetAClearErrorReply) {
  TempFolder folder;
  const QString source = QString::fromStdString(document(folder, "a.psd"));
  const QString fifo = QString::fromStdString(folder.file("pipe.psd"));
  ASSERT_EQ(::mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
  const QString nul = source + QChar(u'\0') + QStringLiteral("x");

  engine_server::ServerSession session;
  const struct {
    QString path;
    QString expected;
  } kCases[] = {
      {nul, QStringLiteral("Bad file name or number: the file name holds a NUL character")},
      {QStringLiteral("/dev/zero"), QStringLiteral("it is a device")},
      {fifo, QStringLiteral("it is a named pipe")},  // at once, not waiting for a writer
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.path.toStdString());
    const auto reply = session.handle(invoke(1, 1, QStringLiteral("Open"), {c.path}));
    ASSERT_TRUE(reply.has_value());
    EXPECT_TRUE(describe(*reply).contains(c.expected)) << describe(*reply).toStdString();
  }

  const auto opened = session.handle(invoke(2, 1, QStringLiteral("Open"), {source}));
  ASSERT_EQ(describe(*opened), QStringLiteral("(ok)"));
  const QString destination = QString::fromStdString(folder.file("out.png"));
  const auto saved = session.handle(
      invoke(3, handleOf(*opened), QStringLiteral("SaveAs"), {destination + QChar(u'\0') + QStringLiteral("x")}));
  EXPECT_EQ(saved->value(QStringLiteral("code")).toInt(), 52);
  EXPECT_EQ(folder.entries(), (std::vector<std::string>{"a.psd", "pipe.psd"}));
}

TEST(ServerSession, NoSaveReplacesADocumentOfTheSessionOrSurvivesItsSourceChanging) {
  TempFolder folder;
  const QString a = QString::fromStdString(document(folder, "a.psd", 512));
  const QString b = QString::fromStdString(document(folder, "b.psd"));
  engine_server::ServerSession session;
  const qint64 docA = handleOf(*session.handle(invoke(1, 1, QStringLiteral("Open"), {a})));
  const qint64 docB = handleOf(*session.handle(invoke(2, 1, QStringLiteral("Open"), {b})));

  auto save = session.handle(invoke(3, docA, QStringLiteral("SaveAs"), {b}));
  EXPECT_TRUE(describe(*save).contains(QStringLiteral("one of the documents being converted")))
      << describe(*save).toStdString();
  // Closed, it is still one of the documents of this session's run.
  session.handle(invoke(4, docB, QStringLiteral("Close"), {}));
  save = session.handle(invoke(5, docA, QStringLiteral("SaveAs"), {b}));
  EXPECT_TRUE(describe(*save).contains(QStringLiteral("one of the documents being converted")))
      << describe(*save).toStdString();
  save = session.handle(invoke(5, docA, QStringLiteral("SaveAs"), {QString::fromStdString(folder.file("c.png"))}));
  EXPECT_EQ(describe(*save), QStringLiteral("(ok)"));

  ASSERT_EQ(::truncate(a.toLocal8Bit().constData(), 1000), 0);
  save = session.handle(invoke(6, docA, QStringLiteral("SaveAs"), {QString::fromStdString(folder.file("a.png"))}));
  EXPECT_TRUE(describe(*save).contains(QStringLiteral("The document changed while it was being read")))
      << describe(*save).toStdString();
  EXPECT_EQ(folder.entries(), (std::vector<std::string>{"a.psd", "b.psd", "c.png"}));
}

}  // namespace
