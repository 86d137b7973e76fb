// SPDX-License-Identifier: GPL-3.0-or-later
#include "instance_server.h"

#include <poll.h>

#include <QDeadlineTimer>
#include <QLocalSocket>
#include <QThread>
#include <cstring>
#include <memory>

#include "qt_text.h"

namespace ferli {

namespace {

// A later start that gave up waiting has closed its end: what it sent is
// withdrawn, so its file never opens after it said it was not handed over.
bool ClientGaveUp(const QLocalSocket& socket) {
  pollfd look{static_cast<int>(socket.socketDescriptor()), POLLRDHUP, 0};
  return ::poll(&look, 1, 0) > 0 && (look.revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0;
}

}  // namespace

InstanceServer::InstanceServer(InstancePaths paths, QObject* parent) : QObject(parent), paths_(std::move(paths)) {
  server_.setObjectName(QStringLiteral("instanceServer"));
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
  if (!server_.listen(FromPath(paths_.server))) {
    error = QStringLiteral("cannot listen on %1: %2").arg(FromPath(paths_.server), server_.errorString());
  }
  return state;
}

void InstanceServer::Accept() {
  while (QLocalSocket* socket = server_.nextPendingConnection()) {
    // Only a start of this user hands anything over.
    std::string stranger;
    if (!PeerIsThisUser(static_cast<int>(socket->socketDescriptor()), stranger)) {
      socket->abort();
      socket->deleteLater();
      continue;
    }
    auto reader = std::make_shared<RequestReader>();
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QLocalSocket::readyRead, this, [this, socket, reader] {
      const QByteArray bytes = socket->readAll();
      if (ClientGaveUp(*socket)) {
        socket->abort();
        return;
      }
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

InstanceServer::HandOverResult InstanceServer::HandOver(const InstancePaths& paths, const InstanceRequest& request,
                                                        QString& error, int milliseconds) {
  const QDeadlineTimer deadline(milliseconds);
  QLocalSocket socket;
  for (;;) {
    socket.connectToServer(FromPath(paths.server));
    if (socket.waitForConnected(static_cast<int>(deadline.remainingTime()))) break;
    if (deadline.hasExpired()) {
      error = QStringLiteral("the running program does not answer on %1: %2")
                  .arg(FromPath(paths.server), socket.errorString());
      return HandOverResult::kNoAnswer;
    }
    QThread::msleep(50);
  }
  // Only a program of this user gets the request.
  std::string stranger;
  if (!PeerIsThisUser(static_cast<int>(socket.socketDescriptor()), stranger)) {
    socket.abort();
    error = QStringLiteral("%1 is not this user's: %2").arg(FromPath(paths.server), QString::fromStdString(stranger));
    return HandOverResult::kNotThisUser;
  }
  const std::string bytes = EncodeRequest(request);
  socket.write(bytes.data(), static_cast<qint64>(bytes.size()));
  QByteArray answer;
  while (!answer.contains(kRequestAnswer.data()) && !deadline.hasExpired()) {
    if (!socket.waitForReadyRead(static_cast<int>(deadline.remainingTime()))) break;
    answer += socket.readAll();
  }
  if (!answer.contains(kRequestAnswer.data())) {
    // Closing withdraws the request: the running program drops what it
    // reads from a start that left.
    socket.abort();
    error = QStringLiteral(
                "the running program did not answer within %1 s (busy or hanging); the request is "
                "withdrawn and it will not open anything for this start")
                .arg(milliseconds / 1000.0);
    return HandOverResult::kNoAnswer;
  }
  return HandOverResult::kTaken;
}

}  // namespace ferli
