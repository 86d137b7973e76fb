/*
 * Lets one running program serve later starts over a local socket guarded by a lock. Start takes
 * the lock before it touches the socket, and from then on Accept answers each decoded request and
 * emits a signal for it. HandOver is the other end: a later start calls it without a server
 * object, and it blocks until the answer arrives or time runs out.
 */
#include "instance_server.h"

#include <QDeadlineTimer>
#include <QLocalSocket>
#include <QThread>
#include <cstring>
#include <memory>

#include "qt_text.h"

namespace ferli {

namespace {

// A later start may come while the running program is still starting: it
// knocks until the server listens and the answer comes.
constexpr int kHandOverMilliseconds = 10000;

}  // namespace

InstanceServer::InstanceServer(InstancePaths paths, QObject* parent) : QObject(parent), paths_(std::move(paths)) {
  server_.setObjectName(QStringLiteral("instanceServer"));
  // Limits the socket to the same user; the option takes effect only if set before listen.
  server_.setSocketOptions(QLocalServer::UserAccessOption);
  connect(&server_, &QLocalServer::newConnection, this, &InstanceServer::Accept);
}

InstanceLock::State InstanceServer::Start(QString& error) {
  lock_ = std::make_unique<InstanceLock>(paths_.lock);
  const InstanceLock::State state = lock_->Taken();
  if (state == InstanceLock::State::kUnavailable) {
    error = QStringLiteral("no lock file %1: %2")
                .arg(FromPath(paths_.lock), QString::fromLocal8Bit(std::strerror(lock_->Error())));
    return state;
  }
  if (state == InstanceLock::State::kHeldByOther) return state;
  // Holding the lock, any socket left there belongs to a program that ended.
  QLocalServer::removeServer(FromPath(paths_.server));
  // A failed listen changes only error; the returned state still reports the lock, so callers need
  // to look at both.
  if (!server_.listen(FromPath(paths_.server))) {
    error = QStringLiteral("cannot listen on %1: %2").arg(FromPath(paths_.server), server_.errorString());
  }
  return state;
}

void InstanceServer::Accept() {
  while (QLocalSocket* socket = server_.nextPendingConnection()) {
    // One reader per connection, kept alive by the lambda, since a request may arrive split over
    // several readyRead signals.
    auto reader = std::make_shared<RequestReader>();
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QLocalSocket::readyRead, this, [this, socket, reader] {
      const QByteArray bytes = socket->readAll();
      for (const InstanceRequest& request :
           reader->Take(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())))) {
        socket->write(kRequestAnswer.data(), static_cast<qint64>(kRequestAnswer.size()));
        if (request.kind == InstanceRequest::Kind::kOpen) {
          Q_EMIT openRequested(FromPath(request.path));
        } else {
          Q_EMIT raiseRequested();
        }
      }
      if (reader->Bad()) socket->disconnectFromServer();
    });
  }
}

bool InstanceServer::HandOver(const InstancePaths& paths, const InstanceRequest& request, QString& error) {
  // One deadline covers connecting and answering: if connecting takes 4 s, 6 s remain for the
  // answer.
  const QDeadlineTimer deadline(kHandOverMilliseconds);
  QLocalSocket socket;
  for (;;) {
    socket.connectToServer(FromPath(paths.server));
    if (socket.waitForConnected(static_cast<int>(deadline.remainingTime()))) break;
    if (deadline.hasExpired()) {
      error = QStringLiteral("the running program does not answer on %1: %2")
                  .arg(FromPath(paths.server), socket.errorString());
      return false;
    }
    // Connecting to an absent server fails at once, so the pause keeps the loop from spinning.
    QThread::msleep(50);
  }
  const std::string bytes = EncodeRequest(request);
  socket.write(bytes.data(), static_cast<qint64>(bytes.size()));
  QByteArray answer;
  // The answer may come in pieces, so they are gathered before each test.
  while (!answer.contains(kRequestAnswer.data()) && !deadline.hasExpired()) {
    if (!socket.waitForReadyRead(static_cast<int>(deadline.remainingTime()))) break;
    answer += socket.readAll();
  }
  if (!answer.contains(kRequestAnswer.data())) {
    error = QStringLiteral("the running program did not take the request: %1").arg(socket.errorString());
    return false;
  }
  return true;
}

}  // namespace ferli
