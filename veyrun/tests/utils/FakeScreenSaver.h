#pragma once

#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QObject>
#include <QStringList>

namespace veyrun::test {

// "org.freedesktop.ScreenSaver" on a test bus: hands out cookies and writes down every call.
class FakeScreenSaver : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")

 public:
  explicit FakeScreenSaver(QDBusConnection connection) : bus(std::move(connection)) {
    registered = bus.registerObject(QStringLiteral("/org/freedesktop/ScreenSaver"), this,
                                    QDBusConnection::ExportAllSlots) &&
                 bus.registerService(QStringLiteral("org.freedesktop.ScreenSaver"));
  }
  ~FakeScreenSaver() override {
    bus.unregisterService(QStringLiteral("org.freedesktop.ScreenSaver"));
    bus.unregisterObject(QStringLiteral("/org/freedesktop/ScreenSaver"));
  }

  [[nodiscard]] bool isRegistered() const { return registered; }
  // "Inhibit" and "UnInhibit <cookie>" in call order.
  QStringList calls;
  // Cookies handed out and not given back.
  QList<uint> held;

 public slots:
  uint Inhibit(const QString& application, const QString& reason) {
    Q_UNUSED(application);
    Q_UNUSED(reason);
    calls << QStringLiteral("Inhibit");
    held << ++lastCookie;
    return lastCookie;
  }
  void UnInhibit(uint cookie) {
    calls << QStringLiteral("UnInhibit %1").arg(cookie);
    held.removeAll(cookie);
  }

 private:
  QDBusConnection bus;
  bool registered = false;
  uint lastCookie = 40;
};

}  // namespace veyrun::test
