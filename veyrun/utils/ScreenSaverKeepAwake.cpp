/*
 * Keeps the display awake through the screen saver's D-Bus service, without blocking on the reply.
 * Inhibit asks for a cookie, and giving that cookie back ends the inhibition. Since release may
 * come before the reply, wanted holds the latest wish and the reply handler acts on it.
 */
#include "utils/ScreenSaverKeepAwake.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

#include "utils/log/LogUtils.h"

namespace veyrun {

namespace {
const QString keepAwakeTag = QStringLiteral("KeepAwake");

QDBusMessage screenSaverCall(const QString& method) {
  return QDBusMessage::createMethodCall(QString::fromLatin1(ScreenSaverKeepAwake::service),
                                        QString::fromLatin1(ScreenSaverKeepAwake::path),
                                        QString::fromLatin1(ScreenSaverKeepAwake::service), method);
}
}  // namespace

ScreenSaverKeepAwake::ScreenSaverKeepAwake(QDBusConnection bus, QObject* parent)
    : QObject(parent), bus(std::move(bus)) {}

ScreenSaverKeepAwake::~ScreenSaverKeepAwake() {
  if (cookie) unInhibit(*cookie);
}

void ScreenSaverKeepAwake::inhibit(const QString& reason) {
  wanted = true;
  // One request or cookie is enough: inhibit, release, inhibit before the reply sends a single
  // call and keeps its cookie.
  if (cookie || pending) return;
  if (!bus.isConnected()) {
    noService(QStringLiteral("no session bus"));
    return;
  }
  auto message = screenSaverCall(QStringLiteral("Inhibit"));
  message << QCoreApplication::applicationName() << reason;
  pending = true;
  auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(message), this);
  connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* call) {
    call->deleteLater();
    // Cleared before the error check, so a later inhibit can try again after a failure.
    pending = false;
    const QDBusPendingReply<uint> reply = *call;
    if (reply.isError()) {
      noService(reply.error().message());
      return;
    }
    if (wanted) {
      cookie = reply.value();
    } else {
      // Released while the request was out, so the cookie goes straight back.
      unInhibit(reply.value());
    }
  });
}

void ScreenSaverKeepAwake::release() {
  wanted = false;
  // While a request is still pending there is no cookie, and the reply handler gives it back
  // instead.
  if (auto held = std::exchange(cookie, std::nullopt)) unInhibit(*held);
}

void ScreenSaverKeepAwake::unInhibit(uint held) {
  auto message = screenSaverCall(QStringLiteral("UnInhibit"));
  message << held;
  bus.call(message, QDBus::NoBlock);
}

void ScreenSaverKeepAwake::noService(const QString& why) {
  // Logged once per object, however often inhibit fails.
  if (std::exchange(reportedMissing, true)) return;
  LogUtils::i(keepAwakeTag, QStringLiteral("inhibit"),
              QStringLiteral("the display cannot be kept awake: ") + why);
}

}  // namespace veyrun
