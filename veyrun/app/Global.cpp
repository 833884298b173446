/*
 * Drives the app's start-up and keeps the state it yields: the signed-in user, service addresses,
 * data folder and object store. The steps of init() depend on their order: the user is parsed from
 * secrets loaded before, the database copy needs the data folder, and the addresses need the
 * environment. Secrets live in memory and in the secure store; the memory copy changes first, and
 * a failed write is logged but not passed on. The object store opens in the background, one
 * attempt at a time under a lock, so realm() can still be null when init() completes.
 */
#include "app/Global.h"

#include <filesystem>
#include <system_error>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QScopeGuard>

#include "app/AppFolders.h"
#include "app/KeychainSecureStore.h"
#include "app/NtpClient.h"
#include "utils/Detached.h"
#include "utils/DeviceInfoTool.h"
#include "utils/PrivatePaths.h"
#include "utils/log/LogUtils.h"

namespace veyrun {
namespace {

// Whether the data folder's copy holds the same bytes as the asset it was copied from.
bool projCopyMatches(const QString& source, const QString& copy) {
  QFile a(source);
  QFile b(copy);
  // A file that cannot be opened counts as different, which makes prepareProjDb() try a fresh
  // copy.
  if (!a.open(QIODevice::ReadOnly) || !b.open(QIODevice::ReadOnly)) return false;
  if (a.size() != b.size()) return false;
  // Compares in chunks of 64 KiB, so a large database is not held whole in memory: 150000 bytes
  // take three rounds of 65536, 65536 and 18928.
  constexpr qint64 chunk = 1 << 16;
  while (!a.atEnd()) {
    if (a.read(chunk) != b.read(chunk)) return false;
  }
  return true;
}

// Moves the finished copy over the old one in one step (QFile::rename never replaces).
bool replaceProjCopy(const QString& partial, const QString& path) {
  std::error_code failed;
  std::filesystem::rename(QFile::encodeName(partial).toStdString(),
                          QFile::encodeName(path).toStdString(), failed);
  return !failed;
}

Q_LOGGING_CATEGORY(globalLog, "veyrun.app.global")

const QString tag = QStringLiteral("Global");
const QString keyAgreedPolicy = QStringLiteral("isAgreedPolicy");
const QString keyLanguageCode = QStringLiteral("languageCode");
const QString keyDeviceId = QStringLiteral("deviceId");
const QString keyLocalEnv = QStringLiteral("localEnv");
const QString secretUserData = QStringLiteral("userData");
const QString secretToken = QStringLiteral("airPortToken");
constexpr int maxRealmRetries = 2;

std::unique_ptr<Global>& installed() {
  static std::unique_ptr<Global> global;
  return global;
}

QString textOrNull(const std::optional<QString>& text) {
  return text ? *text : QStringLiteral("null");
}

// The usual map text: "{key: value, ...}", keys in the given order.
QString mapText(const std::vector<std::pair<QString, QString>>& entries) {
  QStringList parts;
  for (const auto& [key, value] : entries) parts << key + QStringLiteral(": ") + value;
  return '{' + parts.join(QStringLiteral(", ")) + '}';
}

QString userText(const User& user) {
  return mapText({{"id", user.id},
                  {"phone", user.phone},
                  {"nickname", textOrNull(user.nickname)},
                  {"permission", textOrNull(user.permission)},
                  {"dialCode", textOrNull(user.dialCode)},
                  {"email", textOrNull(user.email)}});
}

}  // namespace

QString envName(Env env) {
  switch (env) {
    case Env::DEV:
      return QStringLiteral("Env.DEV");
    case Env::LOCAL:
      return QStringLiteral("Env.LOCAL");
    case Env::PROD:
      return QStringLiteral("Env.PROD");
  }
  return {};
}

// prefs and secureStore must be set, since they are used without a null check; the object store
// and both hooks may be empty.
Global::Global(GlobalDeps deps)
    : prefStore(std::move(deps.prefs)),
      secureStore(std::move(deps.secureStore)),
      storeProvider(std::move(deps.localStore)),
      initGcpDb(std::move(deps.initGcpDb)),
      loadSlamWifi(std::move(deps.loadSlamWifi)),
      settings(std::move(deps.settings)) {
  rtkPresets = {{QStringLiteral("千寻定位"), settings.casterHost, 8002},
                {QStringLiteral("自定义"), settings.casterHost, 8002}};
}

Global::~Global() = default;

Global& Global::instance() {
  // Built without arguments, so this instance has no object store and no hooks; an entry that
  // wants them has to call install() before the first use.
  if (!installed()) installed() = makeProduction();
  return *installed();
}

void Global::install(std::unique_ptr<Global> global) {
  // Destroys the instance held before, so references obtained earlier from instance() no longer
  // hold.
  installed() = std::move(global);
}

std::unique_ptr<Global> Global::makeProduction(std::shared_ptr<LocalStoreProvider> localStore,
                                               std::function<void()> loadSlamWifi,
                                               std::function<QCoro::Task<>(QString)> initGcpDb) {
  GlobalDeps deps;
  deps.localStore = std::move(localStore);
  deps.loadSlamWifi = std::move(loadSlamWifi);
  deps.initGcpDb = std::move(initGcpDb);
  deps.prefs = std::make_unique<Preferences>();
  ServiceHosts& hosts = deps.settings.hosts;
  // A stored preference replaces the built-in host and a missing one keeps it. This has to happen
  // before setUrls() builds the addresses.
  hosts.testHost = deps.prefs->text(ServiceHosts::testHostKey).value_or(hosts.testHost);
  hosts.prodHost = deps.prefs->text(ServiceHosts::prodHostKey).value_or(hosts.prodHost);
  // The MQTT broker of the live preview, like the service hosts (its port stays 2883).
  hosts.testBrokerHost =
      deps.prefs->text(QStringLiteral("Cloud.testBrokerHost")).value_or(hosts.testBrokerHost);
  hosts.prodBrokerHost =
      deps.prefs->text(QStringLiteral("Cloud.prodBrokerHost")).value_or(hosts.prodBrokerHost);
  deps.secureStore = std::make_unique<KeychainSecureStore>();
  return std::make_unique<Global>(std::move(deps));
}

QCoro::Task<> Global::init() {
  co_await loadSecrets();
  initUser();
  initDataPath();
  initRealm();
  co_await prepareProjDb();
  if (loadSlamWifi) loadSlamWifi();
  initLocale();
  // At start-up the device id is obtained and stored only after consent; without it phoneDevice()
  // stays empty.
  if (isAgreedPolicy()) setDeviceId();
  loadEnv();
  package = {QCoreApplication::applicationName(), QCoreApplication::applicationVersion(),
             QCoreApplication::applicationVersion()};
  setUrls();
  LogUtils::i(tag, QStringLiteral("init"), QStringLiteral("APP初始化成功, ") + toMapText());
}

QCoro::Task<> Global::loadSecrets() {
  // Without a secret service the app starts signed out; it never falls back to
  // keeping the credentials elsewhere.
  for (const auto& [key, copy] :
       {std::pair{secretUserData, &userDataCopy}, std::pair{secretToken, &tokenCopy}}) {
    // With KeychainSecureStore a missing entry is a successful read of an empty optional, so a
    // first start logs no error and leaves the copy null.
    const auto value = co_await secureStore->read(key);
    if (value) {
      *copy = *value;
    } else {
      LogUtils::e(
          tag, QStringLiteral("init"),
          QStringLiteral("secure store unavailable for %1: %2").arg(key, value.error().detail));
    }
  }
}

void Global::initUser() {
  if (!userDataCopy) return;
  QJsonParseError error{};
  const QJsonDocument doc = QJsonDocument::fromJson(userDataCopy->toUtf8(), &error);
  if (error.error != QJsonParseError::NoError || !doc.isObject()) {
    qCWarning(globalLog) << "stored user record is not a JSON object:" << error.errorString();
    LogUtils::e(
        tag, QStringLiteral("initUser"),
        QStringLiteral("stored user record unreadable, signed out: ") + error.errorString());
    // The text stays in userDataCopy and in the secure store; only currentUser remains empty,
    // which is enough for isLogin() to be false.
    return;
  }
  // Goes through setUser(), so a stored record without phone and e-mail is signed out here too and
  // its secrets are removed.
  setUser(User::fromJson(doc.object()));
}

void Global::initDataPath() {
  Q_ASSERT_X(dataFolder.isEmpty(), "Global", "the data folder is set once");
  const QString support = AppFolders::current().appSupport;
  dataFolder = QDir(support).filePath(QStringLiteral("slam"));
  // The application-support folder holds the object store and the logs, the data folder the
  // scanners' files: both the owner's only, also when an earlier run made them open.
  for (const QString& folder : {support, dataFolder}) {
    if (auto made = PrivatePaths::makeFolder(folder); !made) {
      LogUtils::e(tag, QStringLiteral("init"),
                  QStringLiteral("cannot create a private folder: ") + made.error().detail);
    }
  }
}

QCoro::Task<> Global::prepareProjDb() {
  const QString path = QDir(dataFolder).filePath(QStringLiteral("proj.db"));
  const QString source = settings.projDbSource.isEmpty()
                             ? QDir(AppFolders::current().executableDir)
                                   .filePath(QStringLiteral("assets/raw/proj_lite.db"))
                             : settings.projDbSource;
  // The copy is only ever the asset's: one that differs (an earlier run's copy of another
  // database) is replaced, and nothing of the user's is lost.
  if (!QFile::exists(path) || (QFile::exists(source) && !projCopyMatches(source, path))) {
    // Copy to a temporary name first, so a failed copy never leaves half a database.
    const QString partial = path + QStringLiteral(".part");
    // QFile::copy refuses to overwrite, so a partial file left by an interrupted run has to go
    // first.
    QFile::remove(partial);
    // Each step runs only if the one before succeeded. Permissions are narrowed on the partial
    // file before it takes the final name, so the new database appears there already limited to
    // its owner.
    if (!QFile::copy(source, partial) ||
        !QFile::setPermissions(partial, QFile::ReadOwner | QFile::WriteOwner) ||
        !replaceProjCopy(partial, path)) {
      QFile::remove(partial);
      LogUtils::e(tag, QStringLiteral("init"),
                  QStringLiteral("cannot copy the coordinate-reference database from ") + source);
      // After a failed update an older copy is still there and goes on to the hook; without one
      // there is nothing to open, so the hook is not called.
      if (!QFile::exists(path)) co_return;
    }
  }
  if (auto made = PrivatePaths::makeFile(path); !made) {
    LogUtils::e(tag, QStringLiteral("init"),
                QStringLiteral("cannot make a database private: ") + made.error().detail);
  }
  if (initGcpDb) co_await initGcpDb(path);
}

Preferences& Global::getConfig() {
  return box(QStringLiteral("defConfig"));
}

Preferences& Global::box(const QString& name) {
  // operator[] puts in an empty slot for a new name. Each box sits behind its own unique_ptr and
  // slots are not removed, so returned references stay valid as long as this object lives.
  auto& slot = boxes[name];
  if (!slot) {
    const QDir folder(QDir(AppFolders::current().appSupport).filePath(QStringLiteral("config")));
    QDir().mkpath(folder.path());
    slot = std::make_unique<Preferences>(folder.filePath(name + QStringLiteral(".ini")));
  }
  return *slot;
}

void Global::setUser(User user) {
  // The phone decides first: a user with both a phone and an e-mail is a phone account. Nothing is
  // written here; saveUser() does that.
  if (!user.phone.isEmpty()) {
    account = AccountType::phone;
  } else if (user.email && !user.email->isEmpty()) {
    account = AccountType::email;
  } else {
    currentUser = std::move(user);
    detach(logOut());  // a record without phone and e-mail cannot be a signed-in user
    return;
  }
  currentUser = std::move(user);
}

QCoro::Task<> Global::saveUser() {
  Q_ASSERT_X(currentUser, "Global::saveUser", "requires a user");
  if (!currentUser) co_return;
  const QString json =
      QString::fromUtf8(QJsonDocument(currentUser->toJson()).toJson(QJsonDocument::Compact));
  userDataCopy = json;
  co_await writeSecret(secretUserData, json);
  // Sent after the write attempt even when that failed, since writeSecret() only logs the failure.
  loginEvents.add(LoginStatus::login);
}

QCoro::Task<> Global::logOut() {
  const QString phone = currentUser ? currentUser->phone : QString();
  LogUtils::i(tag, QStringLiteral("logOut"), phone + QStringLiteral(" 退出登录"));
  // Memory is cleared before the first suspension, so isLogin() is already false while the secure
  // store is still being updated.
  currentUser.reset();
  userDataCopy.reset();
  tokenCopy.reset();
  co_await writeSecret(secretUserData, std::nullopt);
  co_await writeSecret(secretToken, std::nullopt);
  loginEvents.add(LoginStatus::logout);
}

bool Global::isLogin() const {
  return currentUser && tokenCopy && !tokenCopy->isEmpty();
}

QCoro::Task<> Global::setToken(std::optional<QString> token) {
  // Copied first because the argument is moved into the write below; token() returns the new value
  // even if that write fails.
  tokenCopy = token;
  co_await writeSecret(secretToken, std::move(token));
}

// Takes key and value by copy, since references could dangle while the coroutine is suspended. No
// value means that the entry is removed.
QCoro::Task<> Global::writeSecret(QString key, std::optional<QString> value) {
  const auto written =
      value ? co_await secureStore->write(key, *value) : co_await secureStore->remove(key);
  if (!written) {
    // The value itself is never logged.
    LogUtils::e(tag, QStringLiteral("secureStore"),
                QStringLiteral("cannot update %1: %2").arg(key, written.error().detail));
  }
}

bool Global::isAgreedPolicy() const {
  return prefStore->text(keyAgreedPolicy) == QStringLiteral("1");
}

void Global::setAgreedPolicy(bool agreed) {
  prefStore->setText(keyAgreedPolicy, agreed ? QStringLiteral("1") : QStringLiteral("0"));
}

void Global::setDeviceId() {
  auto id = prefStore->text(keyDeviceId);
  if (!id || id->isEmpty()) {
    id = DeviceInfoTool::getDeviceId();
    prefStore->setText(keyDeviceId, *id);
  }
  device = PhoneDevice{*id};
}

std::optional<SupportedLocale> Global::initLocale() {
  if (const auto tagText = prefStore->text(keyLanguageCode); tagText && !tagText->isEmpty()) {
    currentLocale = toSupportedLocale(*tagText);
  }
  return currentLocale;
}

void Global::setLocale(const SupportedLocale& locale) {
  // Stores the tag of the locale that toSupportedLocale() returned, not of the argument, so
  // initLocale() later reads the tag of the locale in use.
  currentLocale = toSupportedLocale(locale.languageTag());
  prefStore->setText(keyLanguageCode, currentLocale->languageTag());
  (void)prefStore->sync();
}

bool Global::isZh() const {
  // Chinese without a country or with CN counts; with another country, such as TW, it does not.
  return currentLocale && currentLocale->languageCode == QStringLiteral("zh") &&
         (currentLocale->countryCode.isEmpty() || currentLocale->countryCode == "CN");
}

void Global::loadEnv() {
  // Values are matched exactly, in lower case; a missing or other text leaves environment
  // unchanged, so it stays PROD at start-up.
  const QString value = prefStore->text(keyLocalEnv).value_or(QString());
  if (value == QStringLiteral("dev")) {
    environment = Env::DEV;
  } else if (value == QStringLiteral("local")) {
    environment = Env::LOCAL;
  } else if (value == QStringLiteral("prod")) {
    environment = Env::PROD;
  }
}

void Global::setUrls() {
  // DEV and LOCAL share the test hosts and plain http; only PROD uses https. After the scheme, a
  // host h gives h/aiot for airport and h/v2 for cloud.
  const bool test = environment != Env::PROD;
  const ServiceHosts& hosts = settings.hosts;
  const QString broker = test ? hosts.testBrokerHost : hosts.prodBrokerHost;
  const QString host = test ? hosts.testHost : hosts.prodHost;
  const QString scheme = test ? QStringLiteral("http://") : QStringLiteral("https://");
  iot = QStringLiteral("mqtt://") + broker + QStringLiteral(":2883");
  airport = scheme + host + QStringLiteral("/aiot");
  cloud = scheme + host + QStringLiteral("/v2");
}

QCoro::Task<std::optional<QDateTime>> Global::getNetworkTime(std::chrono::milliseconds timeout) {
  return NtpClient::firstAnswer(settings.ntpList, timeout);
}

void Global::initRealm() {
  // Counted before the coroutine starts, so realmSettled() also waits for an opening that has not
  // got the lock yet.
  ++queuedOpenings;
  detach(openRealmOnce());  // runs under the lock; its outcome is the state it leaves
}

QCoro::Task<> Global::openRealmOnce() {
  auto guard = co_await realmLock.lock();
  // Runs on every exit and, being declared after guard, before the lock is released: whoever gets
  // the lock next sees the count without this opening.
  const auto done = qScopeGuard([this] { --queuedOpenings; });
  if (!storeProvider) {
    qCInfo(globalLog) << "no local object store in this build";
    co_return;
  }
  auto opened = co_await storeProvider->open();
  if (opened) {
    store = *opened;
    if (failedOpenings > 0) {
      LogUtils::i(tag, QStringLiteral("initRealm"),
                  QStringLiteral("数据库打开成功 (attempt %1)").arg(failedOpenings + 1));
    }
    co_return;
  }
  const auto& error = opened.error();
  LogUtils::e(
      tag, QStringLiteral("initRealm"),
      QStringLiteral("初始化数据库失败:{") + error.detail + QStringLiteral("}，准备迁移..."));
  if (error.code == StoreOpenCode::Damaged) {
    // Only a store recognised as damaged is set aside, and never deleted.
    const auto moved = storeProvider->setDamagedAside();
    if (moved) {
      LogUtils::i(tag, QStringLiteral("initRealm"),
                  QStringLiteral("damaged store set aside: ") + moved->join(", "));
    } else {
      LogUtils::e(tag, QStringLiteral("initRealm"),
                  QStringLiteral("damaged store could not be set aside: ") + moved.error().detail);
    }
  } else {
    LogUtils::i(tag, QStringLiteral("initRealm"),
                QStringLiteral("store file kept: the failure is not a damaged store"));
  }
  // Also counts when the damaged store could not be set aside. Failures 1 and 2 queue another
  // opening and the third gives up, so one call at start-up leads to at most three attempts.
  ++failedOpenings;
  if (failedOpenings <= maxRealmRetries) {
    initRealm();  // queued behind this opening
    LogUtils::i(tag, QStringLiteral("initRealm"),
                QStringLiteral("retry %1 of %2 queued").arg(failedOpenings).arg(maxRealmRetries));
  } else {
    LogUtils::e(tag, QStringLiteral("initRealm"),
                QStringLiteral("giving up after %1 attempts; running without the local store")
                    .arg(failedOpenings));
  }
}

QCoro::Task<> Global::realmSettled() {
  // Taking the lock waits for the running opening. The count is checked again afterwards because a
  // failed opening has queued its retry by then: it goes from 1 to 2 and back to 1, so the loop
  // continues.
  while (queuedOpenings > 0) {
    auto guard = co_await realmLock.lock();
  }
}

QString Global::toMapText() const {
  // A nested map, so the summary shows the three addresses as one entry. They are empty until
  // setUrls() has run.
  const QString urls = mapText({{"iot", iot}, {"airport", airport}, {"cloud", cloud}});
  return mapText({
      {"isAgreedPolicy", isAgreedPolicy() ? QStringLiteral("true") : QStringLiteral("false")},
      {"user", currentUser ? userText(*currentUser) : QStringLiteral("null")},
      {"accountType", accountTypeName(account)},
      {"env", envName(environment)},
      {"urls", urls},
      {"locale", currentLocale ? currentLocale->languageCode : QStringLiteral("null")},
      {"device", QStringLiteral("null")},
  });
}

}  // namespace veyrun
