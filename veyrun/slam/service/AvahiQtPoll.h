#pragma once

#include <QObject>

#include <avahi-common/watch.h>

namespace veyrun {

// Runs the Avahi client library on the Qt event loop: its file watches become
// socket notifiers and its time-outs single-shot timers. Outlive every Avahi
// object made with `api()`. UI thread only.
class AvahiQtPoll : public QObject {
 public:
  explicit AvahiQtPoll(QObject* parent = nullptr);

  [[nodiscard]] const AvahiPoll* api() const { return &table; }

 private:
  AvahiPoll table{};
};

}  // namespace veyrun
