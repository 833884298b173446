/*
 * Builds a working project synchroniser for tests and gives them ways to stage both sides and
 * inspect the outcome. SetUp installs a Global and an HTTP client pointed at the fake cloud, opens
 * the store, then makes a helper that reaches them through callbacks. A test seeds the cloud with
 * serveList and the store with putLocal, drives a sync with run, then checks the store rows, the
 * logged requests or the pending preference. Global and the HTTP client are installed
 * process-wide, so TearDown has to uninstall them.
 */
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <vector>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

#include <gtest/gtest.h>

#include "api/FakeCloud.h"
#include "api/HttpManager.h"
#include "app/Global.h"
#include "common/database/DatabaseType.h"
#include "common/database/ObjectStore.h"
#include "common/database/RealmDatabase.h"
#include "common/project/ProjectSyncHelper.h"
#include "common/support/SqliteShell.h"
#include "support/TestGlobal.h"
#include "support/TestTimeout.h"

namespace veyrun::test {

// requestsTo compares paths by exact equality and serveList scripts listPath, so a change here
// affects both what is answered and what is counted.
inline constexpr const char* listPath = "/aiot/api/project/slam/list";
inline constexpr const char* savePath = "/aiot/api/project/slam/syncSave";
inline constexpr const char* deletePath = "/aiot/api/project/slam/syncDel";

// A project identifier of the scanners' form, distinct for every n.
inline QString projectUuid(int n) {
  // For n = 10 this gives 0000000a-1111-2222-3333-00000000000a; the cast makes a negative n wrap
  // to a large hex value.
  return QString::asprintf("%08x-1111-2222-3333-%012x", unsigned(n), unsigned(n));
}

// One record of the cloud list, every key present.
inline QJsonObject cloudRecord(const QString& projectId, const QString& name,
                               const QJsonValue& updatedAt, int status = 0) {
  // updatedAt is a QJsonValue, so a test can pass null or a number as well as a string.
  return {{"project_id", projectId},
          {"sortie_id", "SN_CLOUD"},
          {"serial_no", "SN-CLOUD-1"},
          {"project_created_at", "2024-04-01 08:00:00"},
          {"project_updated_at", "2024-04-02 08:00:00"},
          {"size", 2048},
          {"name", name},
          {"updated_at", updatedAt},
          {"status", status}};
}

// The synchroniser over the app's cloud client on the fake cloud, the global state's
// preference file and a store file, both in a temporary folder, for one signed-in phone.
class SyncFixture : public ::testing::Test {
 protected:
  // phoneA is both the signed-in user and the default owner in local(); phoneB serves for records
  // of somebody else.
  static constexpr const char* phoneA = "13800000001";
  static constexpr const char* phoneB = "13800000002";

  void SetUp() override {
    ASSERT_TRUE(cloud.isListening());
    // The host and environment text go in before the move into Global, because deps is moved-from
    // afterwards and loadEnv and setUrls run on the Global built from it.
    GlobalDeps deps = globalDeps(folders, secrets);
    deps.settings.hosts.testHost = cloud.host();
    deps.prefs->setText("localEnv", "dev");
    auto global = std::make_unique<Global>(std::move(deps));
    global->loadEnv();
    global->setUrls();
    Global::install(std::move(global));
    // Needs the install above, since the token is set through Global::instance().
    await(Global::instance().setToken(QStringLiteral("dc-token-41")));
    api::HttpManager::install(&http);
    auto opened = ObjectStore::open(storePath(), RealmDatabase::schemaOf(DatabaseType::Local));
    ASSERT_TRUE(opened);
    store = *opened;
    helper = makeHelper();
  }
  void TearDown() override {
    // The helper goes first because its callbacks use Global; the client pointer is cleared before
    // the http member it points to is destroyed.
    helper.reset();
    api::HttpManager::install(nullptr);
    Global::install(nullptr);
  }

  [[nodiscard]] std::unique_ptr<ProjectSyncHelper> makeHelper() {
    // The callbacks capture the fixture and read store and user when called, so a test may change
    // either after the helper exists, but the helper must not outlive the fixture. The clock
    // stands still at 2024-05-02 09:00 UTC.
    return std::make_unique<ProjectSyncHelper>(
        ProjectSyncDeps{.cloud = ProjectSyncCloud::airport(),
                        .store = [this] { return store; },
                        .prefs = []() -> Preferences& { return Global::instance().prefs(); },
                        .userPhone = [this] { return user; },
                        .now = [] { return QDateTime(QDate(2024, 5, 2), QTime(9, 0), Qt::UTC); }});
  }
  [[nodiscard]] QString storePath() const { return folders.path("default.realm"); }

  // The cloud list from now on, paged as the cloud pages it.
  void serveList(const QJsonArray& records, std::optional<int> total = {},
                 QJsonArray before = {}) const {
    // Without a total the key is absent, not null. Entries in before precede the list entry in the
    // script.
    QJsonObject pages{{"records", records}};
    if (total) pages.insert("total", *total);
    before.append(QJsonObject{{"path", listPath}, {"pages", pages}});
    cloud.script(before);
  }

  [[nodiscard]] Project local(int n, std::optional<QString> updatedAt, bool isUploaded,
                              bool isDeleted = false, const QString& owner = phoneA) const {
    // Values differ from cloudRecord's so a test can see which side won: local(3) has size 103
    // against 2048, and its info text has no counterpart key in the cloud record.
    Project project(n, projectUuid(n), "SN_A", "SN-EMU-1", "2024-04-01 00:00:00", owner,
                    QStringLiteral("local %1").arg(n), QString("2024-04-01 01:00:00"));
    project.setSize(100 + n);
    project.setFileNum(1);
    project.setFileList(QStringLiteral(
        R"([{"fileName":"a.las","fileSize":"7","fileCreatedAt":"2024-04-01 00:00:00",)"
        R"("fileUpdatedAt":"2024-04-01 00:00:01","isDirectory":false}])"));
    project.setIsUploaded(isUploaded);
    project.setIsDeleted(isDeleted);
    project.setUpdatedAt(std::move(updatedAt));
    project.setInfo(QStringLiteral("local only"));
    return project;
  }
  void putLocal(const std::vector<Project>& projects) const {
    // The first failed put ends the loop and becomes the write's result. A failed ASSERT leaves
    // only this helper, so the calling test carries on.
    ASSERT_TRUE(store->write([&](StoreWriter& writer) -> StoreResult<void> {
      for (const Project& project : projects) {
        auto put = writer.put(project);
        if (!put) return put;
      }
      return {};
    }));
  }

  void clearStore() const {
    ASSERT_TRUE(store->write([](StoreWriter& writer) -> StoreResult<void> {
      // The records are copied into a vector first, so removing them does not disturb the loop.
      const std::vector<Project> all = writer.reader().all<Project>().value();
      for (const Project& project : all) {
        auto removed = writer.remove<Project>(project.id());
        if (!removed) return tl::unexpected(removed.error());
      }
      return {};
    }));
  }

  // The store's records as the sqlite3 tool reads them, by projectId.
  [[nodiscard]] std::map<QString, QJsonObject> storedRows() const {
    // JSON escapes newlines inside strings, so each output line is one whole row. SQLite has no
    // boolean type, so flags do not arrive as JSON true or false; a NULL column becomes JSON null.
    const auto shell = sqliteShell(
        storePath(),
        "SELECT json_object('id', id, 'projectId', projectId, 'name', name, 'userPhone', "
        "userPhone, 'size', size, 'isUploaded', isUploaded, 'isDeleted', isDeleted, "
        "'updatedAt', updatedAt) FROM Project;");
    std::map<QString, QJsonObject> rows;
    for (const QString& line : shell.out.split('\n', Qt::SkipEmptyParts)) {
      const QJsonObject row = QJsonDocument::fromJson(line.toUtf8()).object();
      // Rows sharing a projectId collapse to the last one read, so the map's size does not reveal
      // duplicates.
      rows[row["projectId"].toString()] = row;
    }
    return rows;
  }

  [[nodiscard]] std::vector<QJsonObject> requestsTo(const QString& path) const {
    std::vector<QJsonObject> found;
    for (const QJsonObject& request : cloud.requests()) {
      // Log entries with method CLOSED are left out, so they do not inflate request counts.
      if (request["path"] == path && request["method"] != "CLOSED") found.push_back(request);
    }
    return found;
  }
  [[nodiscard]] static QByteArray rawBody(const QJsonObject& request) {
    return QByteArray::fromBase64(request["body"].toString().toLatin1());
  }
  // The "page" query value of every list request so far.
  [[nodiscard]] QStringList pagesAsked() const {
    // A request without a page parameter adds nothing, so this can be shorter than the list of
    // requests.
    QStringList pages;
    for (const QJsonObject& request : requestsTo(listPath)) {
      for (const auto& [key, value] : FakeCloud::query(request)) {
        if (key == "page") pages << value;
      }
    }
    return pages;
  }

  void setPendingText(const QString& text) const {
    Global::instance().prefs().setText("unSyncProjectList", text);
  }
  [[nodiscard]] QJsonObject pendingObject() const {
    // A missing preference, malformed text and a JSON array all come back as an empty object.
    return QJsonDocument::fromJson(
               Global::instance().prefs().text("unSyncProjectList").value_or("").toUtf8())
        .object();
  }

  // One whole run as the progress dialog drives it.
  [[nodiscard]] SyncResult run(std::vector<Project> toUpload = {}) {
    // A failed fetch is returned at once and nothing is uploaded; with a syncTotal below 1 the
    // upload is skipped and a default result returned.
    helper->init();
    await(helper->setUnUploadProjects(std::move(toUpload)));
    const SyncResult fetched = await(helper->fetch());
    if (!fetched) return fetched;
    if (helper->syncTotal() >= 1) return await(helper->startUploading());
    return {};
  }

  // Members are destroyed in reverse order, so the helper and the store go before the folder
  // holding the store file.
  TempFolders folders;
  std::map<QString, QString> secrets;
  FakeCloud cloud;
  std::optional<QString> user = QString(phoneA);
  // This initialiser runs before SetUp installs a Global, so the callbacks look it up at call
  // time. Toasts and log-outs are swallowed.
  api::HttpManager http{api::CloudDeps{
      .airportUrl = [] { return Global::instance().airportUrl(); },
      .token = [] { return Global::instance().token(); },
      .locale = [] { return Global::instance().locale(); },
      .toast = [](const QString&) {},
      .logOut = [] {},
      .slam = {},
      .timeouts = {.cloudConnect = std::chrono::milliseconds(5000),
                   .slamConnect = std::chrono::milliseconds(5000),
                   .slamDirectory = std::chrono::milliseconds(5000),
                   .formatStorage = std::chrono::milliseconds(5000),
                   .receive = std::chrono::milliseconds(3000)},
  }};
  std::shared_ptr<ObjectStore> store;
  std::unique_ptr<ProjectSyncHelper> helper;
};

}  // namespace veyrun::test
