#pragma once

#include <QGuiApplication>

namespace veyrun {

// The app's Qt application: an exception escaping an event handler is
// recorded as an uncaught UI error and the event loop goes on.
class VeyrunApplication : public QGuiApplication {
 public:
  VeyrunApplication(int& argc, char** argv);
  bool notify(QObject* receiver, QEvent* event) override;
};

}  // namespace veyrun
