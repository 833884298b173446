#pragma once

#include <chrono>
#include <functional>
#include <memory>

#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include "app/LocalStoreProvider.h"
#include "app/Preferences.h"
#include "app/SecureStore.h"

namespace veyrun {

// Service environments; chosen by the preference "localEnv".
enum class Env { DEV, LOCAL, PROD };

// Host names of the deployment. Schemes, the broker port and the paths are
// fixed by the app; only the hosts vary.
struct ServiceHosts {
  // The preferences that override the two service hosts (a deployment of one's own, a fake).
  static constexpr const char* testHostKey = "Cloud.testHost";
  static constexpr const char* prodHostKey = "Cloud.prodHost";

  QString testBrokerHost = QStringLiteral("mqtt-test.orvelrobotics.com");
  QString testHost = QStringLiteral("test.orvelrobotics.com");
  QString prodBrokerHost = QStringLiteral("mqtt.orvelrobotics.com");
  QString prodHost = QStringLiteral("cloud.orvelrobotics.com");
};

// A built-in NTRIP caster preset.
struct RtkAddress {
  QString name;
  QString host;
  int port = 0;
  bool operator==(const RtkAddress&) const = default;
};

// Settings of the global state with their production defaults.
struct GlobalSettings {
  ServiceHosts hosts;
  QStringList ntpList{QStringLiteral("ntp.aliyun.com"), QStringLiteral("ntp.tencent.com"),
                      QStringLiteral("time.windows.com"), QStringLiteral("pool.ntp.org")};
  QString casterHost = QStringLiteral("rtk.ntrip.qxwz.com");
  // Where the reference-system database is copied from; empty is the app's asset
  // "assets/raw/proj_lite.db" beside its executable.
  QString projDbSource;
};

// What the global state is built from. Later parts of the app fill the hooks.
struct GlobalDeps {
  std::unique_ptr<Preferences> prefs;
  std::unique_ptr<SecureStore> secureStore;
  // The local object store; none until the storage layer is linked in.
  std::shared_ptr<LocalStoreProvider> localStore;
  // Opens the ground-control-point database at the given path.
  std::function<QCoro::Task<>(QString)> initGcpDb;
  // Loads the stored Wi-Fi name prefixes of the model table.
  std::function<void()> loadSlamWifi;
  GlobalSettings settings;
};

}  // namespace veyrun
