#pragma once

#include <map>
#include <memory>
#include <optional>

#include <QDateTime>
#include <QString>

#include "app/GlobalConfig.h"
#include "app/SupportedLocale.h"
#include "model/User.h"
#include "utils/AsyncMutex.h"
#include "utils/Observable.h"

namespace veyrun {

struct PackageInfo {
  QString appName;
  QString version;
  QString buildNumber;
};

// This computer as a client device.
struct PhoneDevice {
  QString id;
};

// The app-wide state: preferences, the signed-in user and token, environment and
// service addresses, data folder, local object store, locale and device id.
// UI thread only. The production instance is installed once by the entry.
class Global {
 public:
  explicit Global(GlobalDeps deps);
  ~Global();
  Global(const Global&) = delete;
  Global& operator=(const Global&) = delete;

  // The installed instance; the production one is built on first use.
  [[nodiscard]] static Global& instance();
  static void install(std::unique_ptr<Global> global);
  // localStore: the storage layer's project store; none runs without one.
  [[nodiscard]] static std::unique_ptr<Global> makeProduction(
      std::shared_ptr<LocalStoreProvider> localStore = {}, std::function<void()> loadSlamWifi = {},
      std::function<QCoro::Task<>(QString)> initGcpDb = {});

  // The start-up sequence; runs once.
  QCoro::Task<> init();

  // Preferences and boxes.
  [[nodiscard]] Preferences& prefs() { return *prefStore; }
  // The key-value box "defConfig" in the folder "config" of application support.
  [[nodiscard]] Preferences& getConfig();
  // A named key-value box: one file "<name>.ini" beside "defConfig", made on first use.
  [[nodiscard]] Preferences& box(const QString& name);
  [[nodiscard]] const QString& dataPath() const { return dataFolder; }

  // User and login.
  [[nodiscard]] const std::optional<User>& user() const { return currentUser; }
  [[nodiscard]] AccountType accountType() const { return account; }
  void setUser(User user);
  QCoro::Task<> saveUser();
  QCoro::Task<> logOut();
  [[nodiscard]] bool isLogin() const;
  [[nodiscard]] std::optional<QString> token() const { return tokenCopy; }
  QCoro::Task<> setToken(std::optional<QString> token);
  [[nodiscard]] Broadcast<LoginStatus>& loginStatus() { return loginEvents; }

  // Consent and device identity.
  [[nodiscard]] bool isAgreedPolicy() const;
  void setAgreedPolicy(bool agreed);
  void setDeviceId();
  [[nodiscard]] const std::optional<PhoneDevice>& phoneDevice() const { return device; }

  // Locale.
  [[nodiscard]] const std::optional<SupportedLocale>& locale() const { return currentLocale; }
  std::optional<SupportedLocale> initLocale();
  void setLocale(const SupportedLocale& locale);
  [[nodiscard]] bool isZh() const;

  // Environment and services.
  [[nodiscard]] Env env() const { return environment; }
  void loadEnv();
  void setUrls();
  [[nodiscard]] const QString& iotUrl() const { return iot; }
  [[nodiscard]] const QString& airportUrl() const { return airport; }
  [[nodiscard]] const QString& cloudUrl() const { return cloud; }
  [[nodiscard]] const PackageInfo& packageInfo() const { return package; }
  [[nodiscard]] const QStringList& ntpList() const { return settings.ntpList; }
  [[nodiscard]] const std::vector<RtkAddress>& rtkList() const { return rtkPresets; }
  [[nodiscard]] const ServiceHosts& serviceHosts() const { return settings.hosts; }
  [[nodiscard]] QCoro::Task<std::optional<QDateTime>> getNetworkTime(
      std::chrono::milliseconds timeout);

  // The local object store, once opened.
  [[nodiscard]] std::shared_ptr<LocalStore> realm() const { return store; }
  [[nodiscard]] int realmRetries() const { return failedOpenings; }
  // Queues one opening of the store behind any running one and returns.
  void initRealm();
  // Completes when no opening is running or queued (tests, shutdown).
  QCoro::Task<> realmSettled();

  // The start-up summary written to the app log; never carries the token.
  [[nodiscard]] QString toMapText() const;

 private:
  QCoro::Task<> loadSecrets();
  void initUser();
  void initDataPath();
  QCoro::Task<> openRealmOnce();
  QCoro::Task<> prepareProjDb();
  QCoro::Task<> writeSecret(QString key, std::optional<QString> value);

  std::unique_ptr<Preferences> prefStore;
  std::unique_ptr<SecureStore> secureStore;
  std::shared_ptr<LocalStoreProvider> storeProvider;
  std::function<QCoro::Task<>(QString)> initGcpDb;
  std::function<void()> loadSlamWifi;
  GlobalSettings settings;

  QString dataFolder;
  std::shared_ptr<LocalStore> store;
  AsyncMutex realmLock;
  int failedOpenings = 0;
  int queuedOpenings = 0;

  std::optional<QString> userDataCopy;
  std::optional<QString> tokenCopy;
  std::optional<User> currentUser;
  AccountType account = AccountType::phone;
  Broadcast<LoginStatus> loginEvents;

  Env environment = Env::PROD;
  QString iot;
  QString airport;
  QString cloud;
  PackageInfo package;
  std::optional<SupportedLocale> currentLocale;
  std::optional<PhoneDevice> device;
  std::vector<RtkAddress> rtkPresets;
  std::map<QString, std::unique_ptr<Preferences>> boxes;
};

[[nodiscard]] QString envName(Env env);

}  // namespace veyrun
