/*
 * Passes the debug page's commands to a proxy and keeps that proxy paired with one connection:
 * bind() makes the pair and stop() undoes it, leaving a proxy without a connection. Outcomes of
 * the plain commands are dropped here, while connecting and mount points hand theirs back to the
 * caller.
 */
#include "kavo/rtk/RtkHelper.h"

#include "utils/AppInstance.h"

namespace kavo {
namespace {

// Starts a command and drops its outcome: the page reads the receiver's answer elsewhere.
template <class T>
void fireAndForget(QCoro::Task<T> task) {
  // The task is a parameter, not a capture, so it lives in the coroutine frame and outlasts this
  // temporary lambda.
  [](QCoro::Task<T> running) -> QCoro::Task<> {
    (void)co_await std::move(running);
  }(std::move(task));
}

}  // namespace

RtkHelper::RtkHelper(RtkHelperDeps deps)
    : repository(deps.repository),
      casterHost(std::move(deps.casterHost)),
      proxy(std::make_unique<RtkProxy>(repository.proxyDeps())) {}

RtkHelper& RtkHelper::instance() {
  return veyrun::AppInstance<RtkHelper>::get();
}

RtkHelper& RtkHelper::getInstance(Connection& connection, std::function<void(bool)> onResult) {
  RtkHelper& helper = instance();
  helper.bind(connection, std::move(onResult));
  return helper;
}

void RtkHelper::bind(Connection& connection, std::function<void(bool)> onResult) {
  bound = &connection;
  [](QCoro::Task<bool> connecting, std::function<void(bool)> report) -> QCoro::Task<> {
    const bool connected = co_await std::move(connecting);
    if (report) report(connected);
  }(proxy->init(connection), std::move(onResult));
}

void RtkHelper::recover() {
  fireAndForget(proxy->recover());
}
void RtkHelper::setPPK(const PPKInfo& info) {
  fireAndForget(proxy->setPPK(info));
}
void RtkHelper::getNTrip() {
  fireAndForget(proxy->getNTrip());
}
void RtkHelper::setNTrip(const NTripInfo& info) {
  fireAndForget(proxy->setNTrip(info));
}

QCoro::Task<QList<MountPointInfo>> RtkHelper::getMountPoint(QString port) {
  return proxy->getMountPoint(casterHost(), std::move(port));
}

QCoro::Task<> RtkHelper::stop() {
  // Cleared before the wait, so a second stop() during the disconnect finds null and does not
  // disconnect again.
  Connection* closing = std::exchange(bound, nullptr);
  // The fresh proxy first: the old one and its subscriptions go before anything awaits.
  proxy = std::make_unique<RtkProxy>(repository.proxyDeps());
  // No member is touched after this wait, so a bind() made meanwhile keeps its connection.
  if (closing) co_await closing->disconnect();
}

KavoDevice* RtkHelper::currentDevice() {
  return KavoRepository::instance().device();
}

void RtkHelper::connectTestDevice() {
  fireAndForget(KavoRepository::instance().newTestDevice().connect());
}

}  // namespace kavo
