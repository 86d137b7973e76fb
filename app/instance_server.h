// SPDX-License-Identifier: GPL-3.0-or-later
// The single instance on the Qt side: the running program listens on its
// local socket and turns what later starts send into signals; a later start
// hands its request over and ends.
#pragma once

#include <QObject>
#include <QString>
#include <map>
#include <memory>
#include <string>

#include "single_instance.h"

class QSocketNotifier;

namespace ferli {

class InstanceServer : public QObject {
  Q_OBJECT

 public:
  explicit InstanceServer(InstancePaths paths, QObject* parent = nullptr);
  ~InstanceServer() override;

  // Takes the lock and listens. kHeldByOther: another program runs and this
  // one is to hand over its request; kUnavailable: no lock could be made,
  // this program runs without the single instance (the reason in error).
  InstanceLock::State Start(QString& error);

  using HandOverResult = ferli::HandOverResult;
  // Sends the request to the running program and waits for its answer
  // (the reason in error unless taken).
  static HandOverResult HandOver(const InstancePaths& paths, const InstanceRequest& request, QString& error,
                                 int milliseconds = kHandOverMilliseconds);

  // A later start may come while the running program is still starting: it
  // knocks until the server listens and the answer comes.
  static constexpr int kHandOverMilliseconds = 10000;

 Q_SIGNALS:
  void raiseRequested();
  void openRequested(const QString& path);

 private:
  void Accept();
  void Serve(int fd);
  void Drop(int fd);

  struct Connection {
    std::unique_ptr<InstanceConnection> socket;
    std::unique_ptr<QSocketNotifier> readable;
  };

  InstancePaths paths_;
  std::unique_ptr<InstanceLock> lock_;
  int listening_ = -1;
  std::unique_ptr<QSocketNotifier> incoming_;
  std::map<int, Connection> connections_;
};

}  // namespace ferli
