/*
 * Builds the surroundings of the project screen tests and offers helpers to seed and inspect them.
 * SetUp installs the global state and signs in, opens the store, then creates the synchroniser and
 * downloader, which reach the store through callbacks. Tests describe records with Fixture, save
 * them with put and lay out matching folders with putFolder. The code under test receives the
 * shared parts through deps(), and column, onDisk and appLogCount read back what it did. TearDown
 * removes the process-wide registrations, so one test's state doesn't reach the next.
 */
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <vector>

#include <QDir>
#include <QFile>
#include <QHostAddress>

#include <gtest/gtest.h>

#include "api/FakeCloud.h"
#include "api/HttpManager.h"
#include "app/Global.h"
#include "common/database/DatabaseType.h"
#include "common/database/ObjectStore.h"
#include "common/database/RealmDatabase.h"
#include "common/project/ProjectDownloader.h"
#include "common/project/ProjectSyncHelper.h"
#include "common/support/SqliteShell.h"
#include "common/webdav/ApacheDav.h"
#include "route/Navigator.h"
#include "route/Routes.h"
#include "slam/controllers/ConnectionController.h"
#include "slam/controllers/ControllerFixture.h"
#include "slam/controllers/FakeWifiState.h"
#include "slam/controllers/SlamDevice.h"
#include "support/ManualTimerSource.h"
#include "support/TestGlobal.h"
#include "ui/projectList/MultiProjectSelectController.h"
#include "ui/projectList/ProjectScreenDeps.h"
#include "utils/Throttle.h"
#include "widgets/dialog/OvDialog.h"
#include "widgets/overlay/ToastService.h"

namespace veyrun::test {

// The phone signIn uses and the default owner of a Fixture, so a record belongs to the signed-in
// account unless of() says otherwise.
inline constexpr const char* accountPhone = "13800000011";
inline constexpr const char* otherPhone = "13800000022";
inline constexpr const char* otherSn = "TORMUND000777";

// A record of the fixture store: the account's, not uploaded, not deleted, without a size
// unless told.
struct Fixture {
  // Passing nullopt as the name makes a record without one, which is stored as null.
  Fixture(QString projectId, std::optional<QString> name, QString sortieId, QString deviceSn,
          QString createdAt)
      : projectId(std::move(projectId)),
        name(std::move(name)),
        sortieId(std::move(sortieId)),
        deviceSn(std::move(deviceSn)),
        createdAt(std::move(createdAt)) {}
  // The modifiers change the object and return it, so they can be chained on a temporary inside
  // the list given to put.
  Fixture& uploaded() {
    isUploaded = true;
    return *this;
  }
  Fixture& deleted() {
    isDeleted = true;
    return *this;
  }
  Fixture& of(QString owner) {
    phone = std::move(owner);
    return *this;
  }
  Fixture& sized(qint64 bytes) {
    size = bytes;
    return *this;
  }

  QString projectId;
  std::optional<QString> name;
  QString sortieId;
  QString deviceSn;
  QString createdAt;
  QString phone = QString::fromLatin1(accountPhone);
  bool isUploaded = false;
  bool isDeleted = false;
  std::optional<qint64> size;
};

// The project screens over real parts: the pellar emulator as the current scanner (its file
// service is this process's Apache), a store file in a temporary folder, the global state with
// a signed-in account in front of the fake cloud, the synchroniser and its preference file,
// the connection controller over a Wi-Fi double, the dialog queue, toasts and a manual clock.
class ProjectScreenFixture : public ControllerFixture {
 protected:
  void SetUp() override {
    ControllerFixture::SetUp();
    ASSERT_TRUE(cloud.isListening());
    ASSERT_TRUE(dav.isRunning()) << dav.errorLog().toStdString();
    GlobalDeps globalParts = globalDeps(folders, secrets);
    // The host and the preference are set while the parts are still in hand, because the move
    // below gives them to Global.
    globalParts.settings.hosts.testHost = cloud.host();
    globalParts.prefs->setText("localEnv", "dev");
    auto global = std::make_unique<Global>(std::move(globalParts));
    global->loadEnv();
    global->setUrls();
    // From here on Global::instance() is usable; signIn and the callbacks below rely on it.
    Global::install(std::move(global));
    signIn();
    api::HttpManager::install(&http);
    auto opened = ObjectStore::open(storePath(), RealmDatabase::schemaOf(DatabaseType::Local));
    ASSERT_TRUE(opened);
    store = *opened;
    // The parts are given as callbacks, so store and user are looked up at each call and not fixed
    // at construction.
    sync = std::make_unique<ProjectSyncHelper>(
        ProjectSyncDeps{.cloud = ProjectSyncCloud::airport(),
                        .store = [this] { return store; },
                        .prefs = []() -> Preferences& { return Global::instance().prefs(); },
                        .userPhone = []() -> std::optional<QString> {
                          const auto& user = Global::instance().user();
                          return user ? std::optional<QString>(user->phone) : std::nullopt;
                        },
                        .now = [] { return QDateTime::currentDateTimeUtc(); }});
    makeDownloader(dav.port());
    // The file service is shared by the tests of this process, so folders left by an earlier test
    // are removed before this one adds its own.
    clearDav();
    // Registrations are process-wide too. They are cleared first, and the pages are registered
    // before the navigator is sent to the first of them.
    Routes::clearRegistrations();
    Routes::registerPage("/", {QUrl("qrc:/home.qml"), {}});
    Routes::registerPage("/login", {QUrl("qrc:/login.qml"), {}});
    Routes::registerPage("/searchProject", {QUrl("qrc:/search.qml"), {}});
    navigator.pushNamed("/");
  }
  // The scanner, synchroniser and downloader go while the global state they may ask for is still
  // installed. The HTTP manager is a member of this fixture, so its installed pointer has to be
  // withdrawn before the fixture is destroyed.
  void TearDown() override {
    device.reset();
    sync.reset();
    downloader.reset();
    api::HttpManager::install(nullptr);
    Global::install(nullptr);
    Routes::clearRegistrations();
  }

  // Needs an installed Global. Waiting for the token means that it is in place before SetUp goes
  // on.
  void signIn() {
    User user;
    user.id = QStringLiteral("7");
    user.phone = QString::fromLatin1(accountPhone);
    Global::instance().setUser(user);
    await(Global::instance().setToken(QStringLiteral("screen-token")));
  }
  void makeDownloader(int port) {
    WebDavSettings settings;
    settings.port = port;
    settings.dav.transferTimeout = std::chrono::seconds(5);
    settings.dav.allowRequest = [](const QUrl& url) {
      return QHostAddress(url.host()).isLoopback();
    };
    // The downloader's own scanner source reports none; a test's scanner comes through device
    // instead.
    downloader = std::make_unique<ProjectDownloader>(
        ProjectDownloaderDeps{.scanners = noScanner,
                              .webDav = std::move(settings),
                              .store = [this] { return store; },
                              .userPhone = [] { return QString::fromLatin1(accountPhone); },
                              .cacheFolder = folders.get().temporary});
  }
  // The pellar emulator made current; `connected` as the repository's checks would leave it.
  void makeCurrent(bool connected = true) {
    auto made = SlamControllerFactory::createController(withSerial(), context);
    ASSERT_TRUE(made);
    // A loopback address, as the downloader's request filter demands.
    made->setIp(QStringLiteral("127.0.0.1"));
    made->setConnectState(connected ? SlamConnectErrorState::connected
                                    : SlamConnectErrorState::disconnected);
    // Takes over ownership from the factory's pointer. The callback in deps() reads device at each
    // call, so this also takes effect for operations built earlier, as in tests that call
    // makeCurrent after their SetUp.
    device = SlamDevicePtr(made.release());
  }

  [[nodiscard]] static QString serialText() { return QString::fromLatin1(serial); }

  // Call it only after SetUp, since downloader and sync are dereferenced here. What is built from
  // the result must be destroyed before TearDown resets them.
  [[nodiscard]] ProjectScreenDeps deps() {
    return ProjectScreenDeps{
        .store = [this] { return store; },
        .currentDevice = [this] { return device; },
        .userPhone =
            [] {
              const auto& user = Global::instance().user();
              return user ? user->phone : QString();
            },
        .isLogin = [] { return Global::instance().isLogin(); },
        .downloader = *downloader,
        .syncHelper = *sync,
        .connection = connection,
        .toasts = toastService,
        .timers = timers,
        .throttle = throttle,
        .navigator = navigator,
        .dialogs = dialogs,
        .showBottomBar = [this](bool visible) { bottomBar.push_back(visible); },
    };
  }

  [[nodiscard]] QString storePath() const { return folders.path("default.realm"); }
  void put(const std::vector<Fixture>& records) {
    std::vector<Project> made;
    // Numbering carries on across calls: if a first call stores five records as 1 to 5, the next
    // starts at 6 and overwrites none of them.
    qint64 id = nextId;
    for (const Fixture& each : records) {
      Project project(id++, each.projectId, each.sortieId, each.deviceSn, each.createdAt,
                      each.phone, each.name);
      project.setIsUploaded(each.isUploaded);
      project.setIsDeleted(each.isDeleted);
      project.setSize(each.size);
      made.push_back(project);
    }
    nextId = id;
    // The records go in through a single write, which stops at the first failure and hands that
    // error to the assertion.
    ASSERT_TRUE(store->write([&](StoreWriter& writer) -> StoreResult<void> {
      for (const Project& project : made) {
        if (auto written = writer.put(project); !written) return written;
      }
      return {};
    }));
  }
  // One column of a record as the sqlite3 tool reads it.
  [[nodiscard]] QString column(const QString& projectId, const QString& field) const {
    return sqliteShell(storePath(), "SELECT ifnull(" + field + ", 'null') FROM Project WHERE " +
                                        "projectId = '" + projectId + "';")
        .out;
  }
  // A project folder on the scanner's file service, with its identifier file.
  void putFolder(const QString& sortie, const QString& name, const QString& projectId) {
    const QString folder = QDir(dav.documentRoot()).filePath(sortie + "/" + name);
    ASSERT_TRUE(QDir().mkpath(folder));
    QFile id(QDir(folder).filePath("task_info.txt"));
    ASSERT_TRUE(id.open(QIODevice::WriteOnly));
    id.write(projectId.toUtf8());
    id.close();
    // Comes last and takes the sortie folder, so that the new project folder and its closed file
    // are already inside.
    dav.handOver(QDir(dav.documentRoot()).filePath(sortie));
  }
  // The path is relative to the document root, and a file counts as well as a folder.
  [[nodiscard]] bool onDisk(const QString& path) const {
    return QFileInfo::exists(QDir(dav.documentRoot()).filePath(path));
  }
  // Only folders whose names start with SN_ are removed, so sorties created by tests should keep
  // that prefix.
  void clearDav() const {
    for (const QString& entry : QDir(dav.documentRoot()).entryList({"SN_*"}, QDir::Dirs)) {
      QDir(QDir(dav.documentRoot()).filePath(entry)).removeRecursively();
    }
  }
  // Counts the log entries that contain the text, so an entry holding it twice counts once.
  [[nodiscard]] int appLogCount(const QString& text) const {
    return int(appLog().filter(text).size());
  }

  struct NoScanner final : WebDavScannerSource {
    std::optional<WebDavScanner> currentScanner() const override { return std::nullopt; }
  };

  ApacheDav& dav = ApacheDav::shared();
  std::map<QString, QString> secrets;
  FakeCloud cloud;
  // Messages from the cloud layer are gathered here and don't pass through toastService.
  QStringList cloudToasts;
  // Built with the fixture, before SetUp installs Global. That works because the callbacks ask for
  // the instance only when they are called.
  api::HttpManager http{api::CloudDeps{
      .airportUrl = [] { return Global::instance().airportUrl(); },
      .token = [] { return Global::instance().token(); },
      .locale = [] { return Global::instance().locale(); },
      .toast = [this](const QString& text) { cloudToasts << text; },
      .logOut = [] {},
      .slam = {},
      .timeouts = {},
  }};
  std::shared_ptr<ObjectStore> store;
  std::unique_ptr<ProjectSyncHelper> sync;
  NoScanner noScanner;
  std::unique_ptr<ProjectDownloader> downloader;
  FakeWifiState wifiState;
  ConnectionController connection{wifiState, [](Receiver&) {}};
  // Must stay above the toasts, throttle and dialogs: members are initialised in the order of
  // declaration, and all three are constructed with this clock. Time moves for them only when a
  // test advances it.
  ManualTimerSource timers;
  ToastService toastService{timers};
  Throttle throttle{timers};
  Navigator navigator;
  OvDialog dialogs{timers};
  MultiProjectSelectController select;
  SlamDevicePtr device;
  // Holds each visibility passed to showBottomBar, in call order.
  std::vector<bool> bottomBar;
  qint64 nextId = 1;
};

}  // namespace veyrun::test
