// One synchronisation of the project records against the fake cloud: a store of 3,000 records
// (1,000 listed in the cloud, 200 of them changed there later, 25 never uploaded, 1,975 of
// another account) and a cloud list of 1,234 records in three pages. Times the fetch with the
// merge, and the upload of the 25 records (batches of 10, 10 and 5), each beside a plain client
// that sends the same requests with no merge and no store. Prints ours ÷ plain for both.
#include <iostream>
#include <memory>
#include <string>

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <benchmark/benchmark.h>
#include <qcoro/qcoronetworkreply.h>
#include <qcoro/qcorotask.h>

#include "RatioLines.h"
#include "RunRecorder.h"
#include "api/FakeCloud.h"
#include "api/HttpManager.h"
#include "app/Global.h"
#include "common/database/DatabaseType.h"
#include "common/database/ObjectStore.h"
#include "common/database/RealmDatabase.h"
#include "common/project/ProjectSyncHelper.h"
#include "model/project/ProjectExt.h"
#include "support/TestGlobal.h"

namespace {

// The signed-in account: makeHelper hands it out as the user's phone, and the 1,000 listed and 25
// pending records belong to it. The 1,975 others get a different number.
constexpr const char* phone = "13800000001";
constexpr int listed = 1000;
constexpr int changedInCloud = 200;
// Cloud entries with no record in the store. Together with `listed` they make 1,234 entries, which
// at 500 a page is 500, 500 and 234.
constexpr int cloudOnly = 234;
constexpr int toUpload = 25;
constexpr int otherAccount = 1975;

// Points at a local of main, set before any benchmark runs; makeStore uses it without a null
// check.
veyrun::test::TempFolders* folders = nullptr;

QString uuid(int n) {
  // The id depends on n alone, so store record n and cloud entry n match. For n = 10 it is
  // 0000000a-1111-2222-3333-00000000000a.
  return QString::asprintf("%08x-1111-2222-3333-%012x", unsigned(n), unsigned(n));
}

veyrun::Project localRecord(int n, const QString& owner, bool uploaded) {
  veyrun::Project project(n, uuid(n), "SN_A", "SN-BENCH", "2024-04-01 00:00:00", owner,
                          QStringLiteral("local %1").arg(n), QString("2024-04-01 01:00:00"));
  // For the listed records this gives 1001 to 2000, so none of them has the 2048 that the cloud
  // list states.
  project.setSize(1000 + n);
  project.setFileNum(1);
  project.setFileList(
      QStringLiteral(R"([{"fileName":"a.las","fileSize":"7","fileCreatedAt":"2024-04-01 00:00:00",)"
                     R"("fileUpdatedAt":"2024-04-01 00:00:01","isDirectory":false}])"));
  project.setIsUploaded(uploaded);
  project.setUpdatedAt(QString("2024-05-01 10:00:00"));
  return project;
}

QJsonArray cloudList() {
  QJsonArray records;
  // Entries 1 to 200 are the changed ones, 201 to 1,000 are listed and unchanged, and 1,001 to
  // 1,234 have no local counterpart. Unchanged entries carry a time exactly eight hours after
  // localRecord's 10:00:00, the same distance as between the two creation times; changed entries
  // are one hour later still.
  for (int n = 1; n <= listed + cloudOnly; ++n) {
    const bool changed = n <= changedInCloud;
    records.append(
        QJsonObject{{"project_id", uuid(n)},
                    {"sortie_id", "SN_A"},
                    {"serial_no", "SN-BENCH"},
                    {"project_created_at", "2024-04-01 08:00:00"},
                    {"project_updated_at", "2024-04-02 08:00:00"},
                    {"size", 2048},
                    {"name", changed ? "renamed in the cloud" : "cloud"},
                    {"updated_at", changed ? "2024-05-01 19:00:00" : "2024-05-01 18:00:00"},
                    {"status", 0}});
  }
  return records;
}

// A fresh store file of the 3,000 records, and the records to upload.
struct Fixture {
  std::shared_ptr<veyrun::ObjectStore> store;
  std::vector<veyrun::Project> uploads;
};

Fixture makeStore(int run) {
  // The run number goes into the file name, so each timed run that passes a new number starts from
  // a store no earlier upload has altered.
  const QString path = folders->path(QStringLiteral("sync-%1.realm").arg(run));
  auto opened =
      veyrun::ObjectStore::open(path, veyrun::RealmDatabase::schemaOf(veyrun::DatabaseType::Local));
  Fixture fixture{.store = *opened, .uploads = {}};
  // The three id ranges, 1 to 1000, 5001 to 5025 and 10001 to 11975, do not overlap, so no put
  // replaces another record: 1,000 + 25 + 1,975 = 3,000. The pending records are also kept in the
  // fixture, because the helper and the plain client need them as objects.
  for (int n = 5001; n < 5001 + toUpload; ++n)
    fixture.uploads.push_back(localRecord(n, phone, false));
  const auto written =
      fixture.store->write([&](veyrun::StoreWriter& writer) -> veyrun::StoreResult<void> {
        for (int n = 1; n <= listed; ++n) {
          if (auto put = writer.put(localRecord(n, phone, true)); !put) return put;
        }
        for (const auto& project : fixture.uploads) {
          if (auto put = writer.put(project); !put) return put;
        }
        for (int n = 10001; n < 10001 + otherAccount; ++n) {
          if (auto put = writer.put(localRecord(n, "13800000002", true)); !put) return put;
        }
        return {};
      });
  // A failed put ends the callback early, and a partly filled store would make the timings
  // meaningless.
  if (!written) std::abort();
  return fixture;
}

std::unique_ptr<veyrun::ProjectSyncHelper> makeHelper(const Fixture& fixture) {
  // The lambda below captures this copy of the shared pointer, so the helper shares ownership of
  // the store instead of referring to the fixture.
  auto store = fixture.store;
  return std::make_unique<veyrun::ProjectSyncHelper>(veyrun::ProjectSyncDeps{
      .cloud = veyrun::ProjectSyncCloud::airport(),
      .store = [store] { return store; },
      .prefs = []() -> veyrun::Preferences& { return veyrun::Global::instance().prefs(); },
      .userPhone = [] { return std::optional<QString>(phone); },
      .now = [] { return QDateTime::currentDateTimeUtc(); }});
}

int runs = 0;

void oursFetch(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    const Fixture fixture = makeStore(++runs);
    auto helper = makeHelper(fixture);
    state.ResumeTiming();
    // init and the hand-over of the pending records are timed with the fetch; only building the
    // store and the helper is left out.
    helper->init();
    QCoro::waitFor(helper->setUnUploadProjects(fixture.uploads));
    const auto fetched = QCoro::waitFor(helper->fetch());
    state.PauseTiming();
    // Checked with the clock stopped. The recorder drops a run marked with an error, so a failed
    // fetch yields no ratio. After a good fetch all 25 pending records must still be waiting.
    if (!fetched || helper->syncTotal() != toUpload) state.SkipWithError("the fetch failed");
    state.ResumeTiming();
  }
}

void oursUpload(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    const Fixture fixture = makeStore(++runs);
    auto helper = makeHelper(fixture);
    // Same preparation as in oursFetch, but the clock stays stopped through the fetch, so
    // startUploading alone is measured.
    helper->init();
    QCoro::waitFor(helper->setUnUploadProjects(fixture.uploads));
    const auto fetched = QCoro::waitFor(helper->fetch());
    state.ResumeTiming();
    const auto uploaded = QCoro::waitFor(helper->startUploading());
    state.PauseTiming();
    // Success means no pending id is left. That is also why every iteration needs a new store and
    // helper: a second upload would have nothing to send.
    if (!fetched || !uploaded || !helper->unUploadProjectIds().empty()) {
      state.SkipWithError("the upload failed");
    }
    state.ResumeTiming();
  }
}

// The same requests, one after another, with no reading, merging or store.
class PlainClient {
 public:
  PlainClient() {
    const Fixture fixture = makeStore(0);
    // Batches start at 0, 10 and 20, and std::min cuts the last one to 5 records. The bodies are
    // built once in the constructor, so turning records into JSON is not part of the plain
    // client's time.
    for (int b = 0; b < toUpload; b += 10) {
      QByteArray list = "{\"project\":[";
      for (int i = b; i < std::min(b + 10, toUpload); ++i) {
        if (i > b) list += ',';
        list += veyrun::ProjectExt::toJsonText(fixture.uploads[std::size_t(i)]);
      }
      bodies.push_back(list + "]}");
    }
  }
  QCoro::Task<> fetch() {
    // Each page is awaited before the next is asked for, so the three requests never overlap.
    for (int page = 1; page <= 3; ++page) {
      co_await send(QStringLiteral("/api/project/slam/list?per_page=500&page=%1").arg(page), {});
    }
  }
  QCoro::Task<> upload() {
    for (const QByteArray& body : bodies)
      co_await send(QStringLiteral("/api/project/slam/syncSave"), body);
  }

 private:
  // Path and body are taken by value so that the coroutine owns them while it is suspended.
  QCoro::Task<> send(QString path, QByteArray body) {
    QNetworkRequest request(QUrl(veyrun::Global::instance().airportUrl() + path));
    request.setRawHeader("token", "bench-token");
    std::unique_ptr<QNetworkReply> reply;
    // An empty body selects GET, which is how fetch uses it with {}; anything else is posted as
    // JSON.
    if (body.isEmpty()) {
      reply.reset(manager.get(request));
    } else {
      request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json; charset=utf-8");
      reply.reset(manager.post(request, body));
    }
    co_await qCoro(reply.get()).waitForFinished();
    // The answer is read and dropped, so the transfer is paid for but no parsing is.
    reply->readAll();
  }

  std::vector<QByteArray> bodies;
  QNetworkAccessManager manager;
};

void plainFetch(benchmark::State& state) {
  PlainClient client;
  for (auto _ : state) QCoro::waitFor(client.fetch());
}

void plainUpload(benchmark::State& state) {
  PlainClient client;
  for (auto _ : state) QCoro::waitFor(client.upload());
}

// The names must equal those main passes to printRatio. Real time is used because most of a
// request is waiting, which CPU time would not show. The fixed count keeps the number of store
// files small.
BENCHMARK(plainFetch)
    ->Name("reference/fetch")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->UseRealTime();
BENCHMARK(oursFetch)
    ->Name("ours/fetch")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->UseRealTime();
BENCHMARK(plainUpload)
    ->Name("reference/upload")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->UseRealTime();
BENCHMARK(oursUpload)
    ->Name("ours/upload")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  // Must exist before the network classes and QCoro::waitFor, which need Qt's event loop.
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  veyrun::test::TempFolders temp;
  folders = &temp;
  veyrun::test::FakeCloud fake;
  if (!fake.isListening()) {
    std::cerr << "the fake cloud did not start\n";
    return 1;
  }
  fake.script({QJsonObject{{"path", "/aiot/api/project/slam/list"},
                           {"pages", QJsonObject{{"records", cloudList()}}}}});
  std::map<QString, QString> secrets;
  veyrun::GlobalDeps deps = veyrun::test::globalDeps(temp, secrets);
  // Host and environment are put into deps before it is moved away, and loadEnv and setUrls run
  // before install, so whatever asks Global::instance() finds the addresses already set up.
  deps.settings.hosts.testHost = fake.host();
  deps.prefs->setText("localEnv", "dev");
  auto global = std::make_unique<veyrun::Global>(std::move(deps));
  global->loadEnv();
  global->setUrls();
  veyrun::Global::install(std::move(global));
  QCoro::waitFor(veyrun::Global::instance().setToken(QStringLiteral("bench-token")));
  // The callbacks look Global up at each call instead of copying its values, so Global has to be
  // installed before the first request.
  veyrun::api::HttpManager http{
      veyrun::api::CloudDeps{.airportUrl = [] { return veyrun::Global::instance().airportUrl(); },
                             .token = [] { return veyrun::Global::instance().token(); },
                             .locale = [] { return veyrun::Global::instance().locale(); },
                             .toast = [](const QString&) {},
                             .logOut = [] {},
                             .slam = {},
                             .timeouts = {}}};
  veyrun::api::HttpManager::install(&http);

  // Key::function records plain names such as "ours/fetch"; the full name would also carry the
  // iteration count and the real-time suffix and would not match below.
  veyrun::bench::RunRecorder recorder(veyrun::bench::RunRecorder::Key::function);
  benchmark::RunSpecifiedBenchmarks(&recorder);
  benchmark::Shutdown();
  veyrun::bench::printRatio(recorder, "ours/fetch", "reference/fetch", "time");
  veyrun::bench::printRatio(recorder, "ours/upload", "reference/upload", "time");
  // Taken down in reverse order, because the manager's callbacks read from Global.
  veyrun::api::HttpManager::install(nullptr);
  veyrun::Global::install(nullptr);
  return 0;
}
