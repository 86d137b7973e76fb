// SPDX-License-Identifier: GPL-3.0-or-later
// The single instance on the Qt side: the running program listens on its
// local socket and turns what later starts send into signals; a later start
// hands its request over and ends.
#pragma once

#include <QLocalServer>
#include <QObject>
#include <QString>
#include <memory>
#include <string>

#include "single_instance.h"

namespace ferli {

class InstanceServer : public QObject {
  Q_OBJECT

 public:
  explicit InstanceServer(InstancePaths paths, QObject* parent = nullptr);

  // Takes the lock and listens. kHeldByOther: another program runs and this
  // one is to hand over its request; kUnavailable: no lock could be made,
  // this program runs without the single instance (the reason in error).
  InstanceLock::State Start(QString& error);

  enum class HandOverResult {
    kTaken,        // the running program answered: it has the request
    kNoAnswer,     // no answer in time: the request is withdrawn, never taken later
    kNotThisUser,  // the socket belongs to a program of another user: nothing was sent
  };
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

  InstancePaths paths_;
  std::unique_ptr<InstanceLock> lock_;
  QLocalServer server_;
};

}  // namespace ferli
