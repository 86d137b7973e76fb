// SPDX-License-Identifier: GPL-3.0-or-later
#include "instance_server.h"

#include <sys/socket.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <cstring>
#include <vector>

#include "qt_text.h"

namespace ferli {

InstanceServer::InstanceServer(InstancePaths paths, QObject* parent) : QObject(parent), paths_(std::move(paths)) {
  setObjectName(QStringLiteral("instanceServer"));
}

InstanceServer::~InstanceServer() {
  connections_.clear();
  if (listening_ < 0) return;
  incoming_.reset();
  ::close(listening_);
  // Still holding the lock: no later program listens there yet.
  ::unlink(paths_.server.c_str());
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
  std::string reason;
  listening_ = ListenOnInstanceSocket(paths_.server, reason);
  if (listening_ < 0) {
    error = QStringLiteral("cannot listen on %1: %2").arg(FromPath(paths_.server), QString::fromLocal8Bit(reason));
    return state;
  }
  incoming_ = std::make_unique<QSocketNotifier>(listening_, QSocketNotifier::Read);
  connect(incoming_.get(), &QSocketNotifier::activated, this, &InstanceServer::Accept);
  return state;
}

void InstanceServer::Accept() {
  for (;;) {
    const int fd = ::accept4(listening_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) return;  // none waits (or it left before it was taken)
    auto socket = std::make_unique<InstanceConnection>(fd);
    // Only a start of this user hands anything over.
    std::string stranger;
    if (!PeerIsThisUser(fd, stranger)) continue;
    Connection& connection = connections_[fd];
    connection.socket = std::move(socket);
    connection.readable = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
    connect(connection.readable.get(), &QSocketNotifier::activated, this, [this, fd] { Serve(fd); });
  }
}

void InstanceServer::Serve(int fd) {
  const auto found = connections_.find(fd);
  if (found == connections_.end()) return;
  const std::vector<InstanceRequest> requests = found->second.socket->Serve();
  // Gone before the signals: a slot's nested event loop (a question before
  // a file opens) must not find it half served.
  if (found->second.socket->Done()) Drop(fd);
  for (const InstanceRequest& request : requests) {
    if (request.kind == InstanceRequest::Kind::kOpen) {
      Q_EMIT openRequested(FromPath(request.path));
    } else {
      Q_EMIT raiseRequested();
    }
  }
}

void InstanceServer::Drop(int fd) {
  const auto found = connections_.find(fd);
  if (found == connections_.end()) return;
  // The notifier goes before its descriptor is closed; the notifier's own
  // signal may be what runs here, so it is deleted once that returns.
  QSocketNotifier* notifier = found->second.readable.release();
  notifier->setEnabled(false);
  notifier->deleteLater();
  connections_.erase(found);
}

InstanceServer::HandOverResult InstanceServer::HandOver(const InstancePaths& paths, const InstanceRequest& request,
                                                        QString& error, int milliseconds) {
  std::string reason;
  const HandOverResult result = HandOverRequest(paths, request, milliseconds, reason);
  if (result != HandOverResult::kTaken) error = QString::fromLocal8Bit(reason);
  return result;
}

}  // namespace ferli
