/*
 * Ties the inherited receiver API to a connection the device owns: connecting hands that
 * connection to the base's init, while disconnecting goes straight to the connection.
 */
#include "kavo/rtk/device/KavoDevice.h"

#include <exception>

#include "kavo/rtk/core/RtkConsole.h"

namespace kavo {

KavoDevice::KavoDevice(QString name, std::unique_ptr<Connection> connection, RtkProxyDeps deps)
    : RtkProxy(deps), deviceName(std::move(name)), link(std::move(connection)) {}

KavoDevice::~KavoDevice() = default;

QCoro::Task<bool> KavoDevice::connect() {
  return init(*link);
}

QCoro::Task<> KavoDevice::disconnect() {
  try {
    // Awaited inside the try, because a failure of the task surfaces at the co_await.
    co_await link->disconnect();
  } catch (const std::exception& error) {
    qCWarning(rtkConsole).noquote() << QStringLiteral("KavoDevice:disconnect:") + error.what();
  }
}

}  // namespace kavo
