/*
 * Lets Avahi run on the Qt event loop by filling its poll table with functions backed by Qt
 * objects. Watches turn socket notifications into Avahi callbacks, and time-outs do the same with
 * a single-shot timer. Both are children of the poll object, so it has to outlive the Avahi client
 * that uses it. Freeing one silences it at once and defers its deletion.
 */
#include "slam/service/AvahiQtPoll.h"

#include <algorithm>

#include <QSocketNotifier>
#include <QTimer>

#include <avahi-common/timeval.h>

// Avahi declares these types and leaves their definition to the poll adapter.
// A watch or time-out freed inside its own callback is deleted on a later turn
// of the loop, so the callback's caller never touches freed memory.
struct AvahiWatch : QObject {
  AvahiWatch(int fd, AvahiWatchEvent events, AvahiWatchCallback callback, void* userdata,
             QObject* parent)
      : QObject(parent),
        fd(fd),
        callback(callback),
        userdata(userdata),
        reading(fd, QSocketNotifier::Read),
        writing(fd, QSocketNotifier::Write) {
    QObject::connect(&reading, &QSocketNotifier::activated, this,
                     [this] { dispatch(AVAHI_WATCH_IN); });
    QObject::connect(&writing, &QSocketNotifier::activated, this,
                     [this] { dispatch(AVAHI_WATCH_OUT); });
    setEvents(events);
  }

  void setEvents(AvahiWatchEvent events) {
    // A freed watch stays off even if an update arrives before its deletion.
    reading.setEnabled(!freed && (events & AVAHI_WATCH_IN) != 0);
    writing.setEnabled(!freed && (events & AVAHI_WATCH_OUT) != 0);
  }

  void dispatch(AvahiWatchEvent event) {
    // Covers an activation that comes between release and deletion.
    if (freed) return;
    // Set around the callback because Avahi may ask through watch_get_events what happened;
    // outside a dispatch the answer is 0.
    happened = event;
    callback(this, fd, event, userdata);
    // The callback may have released this watch; deferred deletion keeps the object valid for this
    // write.
    happened = static_cast<AvahiWatchEvent>(0);
  }

  void release() {
    freed = true;
    // Stops the notifiers now, as the descriptor may be closed before the deferred deletion runs.
    setEvents(static_cast<AvahiWatchEvent>(0));
    deleteLater();
  }

  int fd;
  AvahiWatchCallback callback;
  void* userdata;
  QSocketNotifier reading;
  QSocketNotifier writing;
  AvahiWatchEvent happened = static_cast<AvahiWatchEvent>(0);
  bool freed = false;
};

struct AvahiTimeout : QObject {
  AvahiTimeout(const struct timeval* when, AvahiTimeoutCallback callback, void* userdata,
               QObject* parent)
      : QObject(parent), callback(callback), userdata(userdata) {
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, this, [this] {
      if (!freed) this->callback(this, this->userdata);
    });
    update(when);
  }

  void update(const struct timeval* when) {
    // Avahi passes a null time to disarm a time-out while keeping it for a later update.
    if (freed || when == nullptr) {
      timer.stop();
      return;
    }
    // avahi_age gives microseconds since `when`; a time in the past fires at once.
    const AvahiUsec untilDue = -avahi_age(when);
    // Rounds up to whole milliseconds: 1,500 µs gives 2 ms, while 5,000 µs overdue gives -4,
    // clamped to 0. The upper bound keeps the value within int.
    timer.start(static_cast<int>(std::clamp<AvahiUsec>((untilDue + 999) / 1000, 0, 86'400'000)));
  }

  void release() {
    freed = true;
    timer.stop();
    deleteLater();
  }

  AvahiTimeoutCallback callback;
  void* userdata;
  QTimer timer;
  bool freed = false;
};

namespace veyrun {
namespace {

QObject* owner(const AvahiPoll* api) {
  return static_cast<QObject*>(api->userdata);
}

AvahiWatch* watchNew(const AvahiPoll* api, int fd, AvahiWatchEvent events,
                     AvahiWatchCallback callback, void* userdata) {
  return new AvahiWatch(fd, events, callback, userdata, owner(api));  // owned by the poll
}

void watchUpdate(AvahiWatch* watch, AvahiWatchEvent events) {
  watch->setEvents(events);
}

AvahiWatchEvent watchGetEvents(AvahiWatch* watch) {
  return watch->happened;
}

void watchFree(AvahiWatch* watch) {
  watch->release();
}

AvahiTimeout* timeoutNew(const AvahiPoll* api, const struct timeval* when,
                         AvahiTimeoutCallback callback, void* userdata) {
  return new AvahiTimeout(when, callback, userdata, owner(api));  // owned by the poll
}

void timeoutUpdate(AvahiTimeout* timeout, const struct timeval* when) {
  timeout->update(when);
}

void timeoutFree(AvahiTimeout* timeout) {
  timeout->release();
}

}  // namespace

AvahiQtPoll::AvahiQtPoll(QObject* parent) : QObject(parent) {
  // Comes back as api->userdata in owner(), which makes this object the parent of new watches and
  // time-outs.
  table.userdata = this;
  table.watch_new = watchNew;
  table.watch_update = watchUpdate;
  table.watch_get_events = watchGetEvents;
  table.watch_free = watchFree;
  table.timeout_new = timeoutNew;
  table.timeout_update = timeoutUpdate;
  table.timeout_free = timeoutFree;
}

}  // namespace veyrun
