/*
 * Passes the platform's reachability changes on to subscribers as bare notifications. The
 * constructor makes one connection to Qt, and listen() adds callbacks to the shared list that this
 * connection walks.
 */
#include "app/ConnectivityChanges.h"

#include <QLoggingCategory>
#include <QNetworkInformation>

namespace veyrun {

Q_LOGGING_CATEGORY(connectivityLog, "veyrun.connectivity")

struct SystemConnectivityChanges::Backend {
  QMetaObject::Connection connection;
  std::shared_ptr<detail::Listeners<bool>> listeners = std::make_shared<detail::Listeners<bool>>();
};

SystemConnectivityChanges::SystemConnectivityChanges() : backend(std::make_unique<Backend>()) {
  if (!QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability)) {
    qCInfo(connectivityLog) << "no reachability backend: connectivity changes are not reported";
    return;
  }
  backend->connection =
      QObject::connect(QNetworkInformation::instance(), &QNetworkInformation::reachabilityChanged,
                       [weak = std::weak_ptr(backend->listeners)](auto) {
                         auto alive = weak.lock();
                         if (!alive) return;
                         // Callbacks may add or remove listeners, so the loop runs over a copy,
                         // and the look-up by id skips those removed by an earlier callback in the
                         // same round.
                         const auto snapshot = alive->byId;
                         for (const auto& [id, fn] : snapshot) {
                           if (alive->byId.contains(id)) fn(true);
                         }
                       });
}

SystemConnectivityChanges::~SystemConnectivityChanges() {
  // Without a backend the connection is still default-made, and disconnecting it does nothing.
  QObject::disconnect(backend->connection);
}

Subscription SystemConnectivityChanges::listen(std::function<void()> onChange) {
  return backend->listeners->add(backend->listeners,
                                 [fn = std::move(onChange)](const bool&) { fn(); });
}

}  // namespace veyrun
