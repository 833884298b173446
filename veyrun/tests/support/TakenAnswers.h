#pragma once

#include <memory>

#include <QCoreApplication>
#include <QMetaObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QObject>

#include "HeldPeer.h"

namespace veyrun::test {

// Counts the answers an HTTP client of the app (an object whose network manager is its
// child) has taken, so that a test can wait until an answer let through after its screen went
// has been handled by whatever waited for it.
class TakenAnswers {
 public:
  explicit TakenAnswers(QObject& client) {
    if (auto* manager = client.findChild<QNetworkAccessManager*>()) {
      connection = QObject::connect(manager, &QNetworkAccessManager::finished,
                                    [this](QNetworkReply*) { ++taken; });
    }
  }
  ~TakenAnswers() { QObject::disconnect(connection); }
  TakenAnswers(const TakenAnswers&) = delete;
  TakenAnswers& operator=(const TakenAnswers&) = delete;

  [[nodiscard]] bool watching() const { return static_cast<bool>(connection); }
  [[nodiscard]] int count() const { return taken; }

  // Waits until `count` answers were taken, then until the event loop has gone round twice
  // past them: their waiters resume on a queued turn, and may queue one more.
  [[nodiscard]] bool waitFor(int wanted) {
    return waitUntil([&] { return taken >= wanted; }) && turnTheLoop();
  }

 private:
  int taken = 0;
  QMetaObject::Connection connection;
};

}  // namespace veyrun::test
