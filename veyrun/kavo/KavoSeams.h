#pragma once

#include <functional>

#include <QString>

#include "utils/Observable.h"

namespace kavo {

class ReceiverStreams;

// The module configuration the start reads (status window and first connection).
class KavoStartConfig {
 public:
  virtual ~KavoStartConfig() = default;
  // "config_show_status_window"; absent counts as false.
  [[nodiscard]] virtual bool isShow() const = 0;
  virtual void setShow(bool show) = 0;
  // "config_status_window_expand"; true when absent.
  [[nodiscard]] virtual bool isExpand() const = 0;
  virtual void setExpand(bool expand) = 0;
  // Every change of the status-window configuration.
  [[nodiscard]] virtual veyrun::Subscription listenStatusWindow(std::function<void()> onChange) = 0;
  // "config_first_connect_device"; true when absent.
  [[nodiscard]] virtual bool isFirstConnect() const = 0;
  virtual void clearFirstConnect() = 0;
};

// The floating receiver status window.
class StatusWindow {
 public:
  virtual ~StatusWindow() = default;
  [[nodiscard]] virtual bool isShowing() const = 0;
  // Each expand or collapse of the window reaches onExpandChanged.
  virtual void show(bool expanded, std::function<void(bool)> onExpandChanged) = 0;
  virtual void remove() = 0;
};

// The module's message dialog: a title, a content, cancel and confirm.
class MessageDialogs {
 public:
  virtual ~MessageDialogs() = default;
  virtual void showMessageDialog(const QString& title, const QString& content,
                                 std::function<void()> onConfirm) = 0;
};

// The voice announcements of fix and connection changes.
class Announcer {
 public:
  virtual ~Announcer() = default;
  virtual void init(ReceiverStreams& receiver) = 0;
};

// The device reports to the device cloud; the client follows the test flag.
class DeviceReports {
 public:
  virtual ~DeviceReports() = default;
  virtual void init(bool isTest) = 0;
};

// The services of later parts the module start uses; a missing one is skipped with one
// console line. None is owned.
struct KavoSeams {
  KavoStartConfig* config = nullptr;
  StatusWindow* statusWindow = nullptr;
  MessageDialogs* dialogs = nullptr;
  Announcer* announcer = nullptr;
  DeviceReports* reports = nullptr;
};

}  // namespace kavo
