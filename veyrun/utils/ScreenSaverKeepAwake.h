#pragma once

#include <optional>

#include <QDBusConnection>
#include <QObject>

#include "utils/KeepAwake.h"

namespace veyrun {

// Keeps the display awake through the session bus's "org.freedesktop.ScreenSaver". Without that
// service it does nothing, with one log line. Calls never block the UI thread: a release that
// comes before the inhibit's cookie gives the cookie back as soon as it arrives.
class ScreenSaverKeepAwake final : public QObject, public KeepAwakeBackend {
  Q_OBJECT

 public:
  static constexpr const char* service = "org.freedesktop.ScreenSaver";
  static constexpr const char* path = "/org/freedesktop/ScreenSaver";

  explicit ScreenSaverKeepAwake(QDBusConnection bus = QDBusConnection::sessionBus(),
                                QObject* parent = nullptr);
  ~ScreenSaverKeepAwake() override;

  void inhibit(const QString& reason) override;
  void release() override;

 private:
  void unInhibit(uint cookie);
  void noService(const QString& why);

  QDBusConnection bus;
  std::optional<uint> cookie;
  // An inhibit is on its way; wanted tells whether its cookie is still wanted when it comes.
  bool pending = false;
  bool wanted = false;
  bool reportedMissing = false;
};

}  // namespace veyrun
