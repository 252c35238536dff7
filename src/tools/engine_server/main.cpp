// tessavane-engine: serves the image editor's automation objects to the
// window over standard input and output (see engine_protocol/messages.h). It
// runs until the application's "quit" or until its input closes.
#include "engine/io/unfinished_files.h"
#include "engine/reuse_freed_memory.h"
#include "engine_protocol/messages.h"
#include "platform/failure.h"
#include "tools/engine_server/request_lines.h"
#include "tools/engine_server/server_session.h"

#include <QCoreApplication>

#include <unistd.h>
#include <csignal>
#ifdef __linux__
#include <sys/prctl.h>
#endif

#include <cerrno>
#include <cstdio>
#include <string>

namespace {

namespace protocol = engine_protocol;
using engine_server::RequestLines;

bool writeAll(int fd, const QByteArray& bytes) {
  qsizetype done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += n;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
#ifdef __linux__
  // The server belongs to the window that started it: when that process
  // ends in any way, so does the server, even in the middle of a document.
  ::prctl(PR_SET_PDEATHSIG, SIGTERM);
#endif
  engine::reuseFreedMemory();
  // Ended while writing a result (stopped by the window, or the window
  // went away): the unfinished temporary file goes too.
  engine::removeUnfinishedFilesOnTermination();
  // Replies go to a private copy of standard output; the standard output
  // itself then leads to standard error, so nothing a library prints can
  // ever be taken for a reply.
  const int replies = ::dup(STDOUT_FILENO);
  if (replies < 0 || ::dup2(STDERR_FILENO, STDOUT_FILENO) < 0) {
    std::perror("tessavane-engine: cannot set up its output");
    return 2;
  }
  QCoreApplication application(argc, argv);
  engine_server::ServerSession session;

  RequestLines requests(STDIN_FILENO, static_cast<size_t>(protocol::kMaxMessageBytes));
  std::string line;
  for (;;) {
    const RequestLines::Status status = requests.next(line);
    if (status == RequestLines::Status::End) break;
    const std::optional<QJsonObject> request =
        status == RequestLines::Status::Line ? protocol::decode(QByteArray::fromStdString(line)) : std::nullopt;
    if (!request) {
      const QString why =
          status == RequestLines::Status::TooLong
              ? QStringLiteral("Automation error: the request is longer than %1 bytes").arg(protocol::kMaxMessageBytes)
              : QStringLiteral("Automation error: malformed request");
      std::fprintf(stderr, "tessavane-engine: ignoring a %s request\n",
                   status == RequestLines::Status::TooLong ? "too long" : "malformed");
      if (!writeAll(replies,
                    protocol::encode(protocol::failureReply(0, platform::error_code::kAutomationError, why)))) {
        return 1;
      }
      continue;
    }
    const std::optional<QJsonObject> reply = session.handle(*request);
    if (reply && !writeAll(replies, protocol::encode(*reply))) return 1;
    if (session.quitRequested()) return 0;
  }
  return 0;
}
