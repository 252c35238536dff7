#include "platform/qt/core/engine_server_host.h"

#include "engine_protocol/messages.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QJsonArray>
#include <QProcess>

namespace platform {

namespace protocol = engine_protocol;

namespace {

// How often a waiting call looks at the server and lets the window draw.
constexpr int kPollMs = 20;
constexpr int kStartTimeoutMs = 10000;
// How long a server may take to end after "quit" before it is stopped.
constexpr int kQuitGraceMs = 5000;
// How long a server that is told to stop may take to clean up.
constexpr int kTerminateGraceMs = 1000;

Failure engineFailure(const QString& description) { return {error_code::kAutomationError, description}; }

Failure stoppedWhileWorking(const QString& file) {
  return engineFailure(file.isEmpty() ? QStringLiteral("The conversion engine stopped unexpectedly.")
                                      : QStringLiteral("The conversion engine stopped while working on %1.").arg(file));
}

}  // namespace

// One server process at a time, restarted on demand. Shared by the host and
// every object it handed out, so an object outliving the host stays safe.
class EngineConnection {
 public:
  explicit EngineConnection(EngineServerOptions options) : options_(std::move(options)) {}
  ~EngineConnection() { stop(); }

  int generation() const { return generation_; }
  bool running() const { return process_ != nullptr; }
  int serversStarted() const { return started_; }
  qint64 processId() const { return process_ ? process_->processId() : 0; }

  // Starts a server when none runs; raises cannotCreateObject() when it
  // cannot be started.
  void ensureRunning() {
    if (process_) return;
    auto process = std::make_unique<QProcess>();
    process->setProgram(options_.program);
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process->start(QIODevice::ReadWrite);
    if (!process->waitForStarted(kStartTimeoutMs)) throw cannotCreateObject();
    process_ = std::move(process);
    ++generation_;
    ++started_;
  }

  // Sends a request and waits for its reply; returns the reply's result or
  // raises the failure it carries. `file` names what the call works on, for
  // the messages of a server that dies or hangs.
  QJsonValue call(QJsonObject request, const QString& file) {
    if (busy_) throw engineFailure(QStringLiteral("The conversion engine is busy with another request."));
    ensureRunning();
    busy_ = true;
    struct Idle {
      bool& flag;
      ~Idle() { flag = false; }
    } idle{busy_};

    const qint64 id = nextId_++;
    request.insert(QStringLiteral("id"), static_cast<double>(id));
    const QByteArray message = protocol::encode(request);
    if (process_->write(message) != message.size()) return fail(stoppedWhileWorking(file));

    QElapsedTimer elapsed;
    elapsed.start();
    for (;;) {
      if (process_->canReadLine()) return answer(process_->readLine(protocol::kMaxMessageBytes + 1), id, file);
      if (process_->bytesAvailable() > protocol::kMaxMessageBytes) {
        return fail(engineFailure(QStringLiteral("The conversion engine gave an answer that is too long.")));
      }
      if (process_->state() == QProcess::NotRunning) return fail(stoppedWhileWorking(file));
      if (elapsed.elapsed() >= options_.callTimeoutMs) {
        const double seconds = options_.callTimeoutMs / 1000.0;
        return fail(engineFailure(
            file.isEmpty()
                ? QStringLiteral("The conversion engine did not answer within %1 seconds and was stopped.").arg(seconds)
                : QStringLiteral(
                      "The conversion engine did not finish working on %1 within %2 seconds and was stopped.")
                      .arg(file)
                      .arg(seconds)));
      }
      process_->waitForReadyRead(kPollMs);
      wait(file);
      // The window closed while it drew, and the server went with it.
      if (!process_) throw stoppedWhileWorking(file);
    }
  }

  // Sends a request that takes no reply; nothing happens when no server runs.
  void post(const QJsonObject& request) {
    if (process_ && !busy_) process_->write(protocol::encode(request));
  }

  // The server was told to quit: let it end, or end it.
  void finishAfterQuit() {
    if (!process_) return;
    process_->closeWriteChannel();
    if (!process_->waitForFinished(kQuitGraceMs)) process_->kill();
    stop();
  }

  // Ends the server at once.
  void stop() {
    if (!process_) return;
    if (process_->state() != QProcess::NotRunning) {
      // Asked first, so that it removes a result it was still writing;
      // ended outright when it does not go.
      process_->terminate();
      if (!process_->waitForFinished(kTerminateGraceMs)) {
        process_->kill();
        process_->waitForFinished(kQuitGraceMs);
      }
    }
    process_.reset();
  }

 private:
  [[noreturn]] QJsonValue fail(const Failure& failure) {
    stop();
    throw failure;
  }

  QJsonValue answer(const QByteArray& line, qint64 id, const QString& file) {
    const std::optional<QJsonObject> reply = protocol::decode(line);
    if (!reply || reply->value(QStringLiteral("id")).toInteger() != id) {
      return fail(engineFailure(
          QStringLiteral("The conversion engine gave an answer that cannot be understood while working on %1.")
              .arg(file)));
    }
    if (reply->value(QStringLiteral("ok")).toBool()) return reply->value(QStringLiteral("result"));
    throw Failure(reply->value(QStringLiteral("code")).toInt(error_code::kAutomationError),
                  reply->value(QStringLiteral("description")).toString());
  }

  void wait(const QString& file) {
    if (options_.whileWaiting) {
      options_.whileWaiting(file);
    } else if (QCoreApplication::instance()) {
      QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
  }

  EngineServerOptions options_;
  std::unique_ptr<QProcess> process_;
  qint64 nextId_ = 1;
  int generation_ = 0;
  int started_ = 0;
  bool busy_ = false;
};

namespace {

enum class ObjectKind { Application, SaveOptions, Document };

// An object of the server, called by member name. `source` is the file a
// document was opened from.
class RemoteObject final : public AutomationObject {
 public:
  RemoteObject(std::shared_ptr<EngineConnection> connection, ObjectKind kind, qint64 handle, QString source = {})
      : connection_(std::move(connection)),
        kind_(kind),
        handle_(handle),
        generation_(connection_->generation()),
        source_(std::move(source)) {}

  ~RemoteObject() override {
    if (kind_ != ObjectKind::Application && isCurrent()) {
      connection_->post(
          {{QStringLiteral("op"), protocol::kOpRelease}, {QStringLiteral("object"), static_cast<double>(handle_)}});
    }
  }

  QVariant invoke(const QString& member, const QVariantList& args) override {
    const bool closing = member.compare(QLatin1String("Close"), Qt::CaseInsensitive) == 0;
    // A document whose server stopped is closed already.
    if (kind_ == ObjectKind::Document && closing && !isCurrent()) return {};
    bind();
    QJsonArray values;
    for (const QVariant& arg : args) values.append(toJson(arg));
    const QString file = kind_ == ObjectKind::Document ? source_
                         : !args.isEmpty() && args.front().metaType() == QMetaType::fromType<QString>()
                             ? args.front().toString()
                             : QString();
    const QJsonValue result = connection_->call({{QStringLiteral("op"), protocol::kOpInvoke},
                                                 {QStringLiteral("object"), static_cast<double>(handle_)},
                                                 {QStringLiteral("member"), member},
                                                 {QStringLiteral("args"), values}},
                                                file);
    if (kind_ == ObjectKind::Application && member.compare(QLatin1String("quit"), Qt::CaseInsensitive) == 0) {
      connection_->finishAfterQuit();
    }
    if (const std::optional<qint64> handle = protocol::objectHandle(result)) {
      return objectVariant(std::make_shared<RemoteObject>(connection_, ObjectKind::Document, *handle, file));
    }
    return result.toVariant();
  }

  void setProperty(const QString& name, const QVariant& value) override {
    bind();
    connection_->call({{QStringLiteral("op"), protocol::kOpSet},
                       {QStringLiteral("object"), static_cast<double>(handle_)},
                       {QStringLiteral("name"), name},
                       {QStringLiteral("value"), toJson(value)}},
                      QString());
  }

  bool isCurrent() const { return connection_->running() && connection_->generation() == generation_; }
  const EngineConnection* connection() const { return connection_.get(); }
  qint64 handle() const { return handle_; }

 private:
  // The application object lives in whichever server runs: after a server
  // stopped, the next call starts a fresh one and finds it there. Documents
  // and save options went with the server that made them.
  void bind() {
    if (isCurrent()) return;
    if (kind_ != ObjectKind::Application) {
      throw engineFailure(
          kind_ == ObjectKind::Document
              ? QStringLiteral("%1 is no longer open: the conversion engine that opened it has stopped.").arg(source_)
              : QStringLiteral(
                    "The save options are no longer available: the conversion engine that made them has stopped."));
    }
    const QJsonValue result = connection_->call({{QStringLiteral("op"), protocol::kOpCreate},
                                                 {QStringLiteral("progId"), QStringLiteral("Photoshop.Application")}},
                                                QString());
    handle_ = protocol::objectHandle(result).value_or(protocol::kApplicationHandle);
    generation_ = connection_->generation();
  }

  QJsonValue toJson(const QVariant& value) const {
    if (!value.isValid()) return QJsonValue::Null;
    if (value.metaType() == QMetaType::fromType<AutomationRef>()) {
      const auto* object = dynamic_cast<const RemoteObject*>(objectFromVariant(value).get());
      if (!object || object->connection() != connection_.get()) throw typeMismatch();
      if (!object->isCurrent()) {
        throw engineFailure(QStringLiteral(
            "An object passed to the conversion engine is no longer available: the engine that made it has stopped."));
      }
      return protocol::objectValue(object->handle());
    }
    const QJsonValue json = QJsonValue::fromVariant(value);
    if (json.isUndefined()) throw typeMismatch();
    return json;
  }

  std::shared_ptr<EngineConnection> connection_;
  ObjectKind kind_;
  qint64 handle_;
  int generation_;
  QString source_;
};

}  // namespace

EngineServerHost::EngineServerHost(EngineServerOptions options)
    : connection_(std::make_shared<EngineConnection>(std::move(options))) {}

EngineServerHost::~EngineServerHost() { connection_->stop(); }

AutomationRef EngineServerHost::create(const QString& progId) {
  const QJsonValue result =
      connection_->call({{QStringLiteral("op"), protocol::kOpCreate}, {QStringLiteral("progId"), progId}}, QString());
  const std::optional<qint64> handle = protocol::objectHandle(result);
  if (!handle) throw cannotCreateObject();
  const ObjectKind kind = *handle == protocol::kApplicationHandle ? ObjectKind::Application : ObjectKind::SaveOptions;
  return std::make_shared<RemoteObject>(connection_, kind, *handle);
}

void EngineServerHost::shutdown() { connection_->stop(); }

qint64 EngineServerHost::serverProcessId() const { return connection_->processId(); }

int EngineServerHost::serversStarted() const { return connection_->serversStarted(); }

QString engineServerBesideProgram() {
  return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("tessavane-engine"));
}

QString locateEngineServer() {
  const QString beside = engineServerBesideProgram();
  if (QFileInfo(beside).isExecutable()) return beside;
  // An installed window sits in bin/, its server in libexec/tessavane/.
  const QDir installed(
      QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral(TESSAVANE_ENGINE_FOLDER_FROM_BIN)));
  const QString server = QDir::cleanPath(installed.filePath(QStringLiteral("tessavane-engine")));
  return QFileInfo(server).isExecutable() ? server : beside;
}

}  // namespace platform
