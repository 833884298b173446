// The project downloader (getAll plus download) against a bare client that sends the same
// requests to the same local Apache: the sortie and project listings, the identifier files
// (OPTIONS and GET, as the client asks) and one listing per folder of every project's tree.
// The downloader copies no file content, so these requests are its whole traffic. Prints
// projects and listed entries per second for both, and ours ÷ bare as a time ratio.
#include <iostream>
#include <memory>
#include <string>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <benchmark/benchmark.h>
#include <qcoro/qcoronetworkreply.h>
#include <qcoro/qcorotask.h>

#include "RatioLines.h"
#include "RunRecorder.h"
#include "TempFolder.h"
#include "common/database/DatabaseType.h"
#include "common/database/ObjectStore.h"
#include "common/database/RealmDatabase.h"
#include "common/project/ProjectDownloader.h"
#include "common/webdav/ApacheDav.h"

namespace {

// Both sides work on one tree: main starts Apache, stores its address in `server` and calls
// layTree, which writes the tree straight into the document root. The folder constants shape that
// tree and also drive the bare client's walk, so changing one keeps both in step. The downloader
// side fills a fresh store in each iteration and checks the record count, while the bare client
// counts the listed entries. Both benchmarks report rates, and main divides their times, found by
// benchmark name.
constexpr int sorties = 10;
constexpr int projectsPerSortie = 10;
constexpr int topFolders = 4;
constexpr int innerFolders = 2;
constexpr int filesPerFolder = 25;  // 4 x 2 x 25 = 200 files per project
constexpr int projects = sorties * projectsPerSortie;

// Not owned: it points at main's local ApacheDav. It must be set before layTree or either
// benchmark runs, since they use it without a null test.
veyrun::test::ApacheDav* server = nullptr;

// Shared by layTree and BareClient, so the requested paths match the folders on disk. The number
// is padded to two digits: 3 gives "SN_bench_03".
QString sortieName(int s) {
  return QStringLiteral("SN_bench_%1").arg(s, 2, 10, QLatin1Char('0'));
}
QString projectName(int p) {
  return QStringLiteral("project-%1").arg(p, 2, 10, QLatin1Char('0'));
}
QString projectId(int s, int p) {
  // The offset keeps the first group at eight hex digits. Sortie 1, project 2 gives 0x10000000 +
  // 102, so "10000066-1111-...". Ids stay distinct as long as a sortie has at most 100 projects.
  return QStringLiteral("%1-1111-2222-3333-444444444444")
      .arg(QString::number(0x10000000 + s * 100 + p, 16));
}

void layTree() {
  const QDir root(server->documentRoot());
  for (int s = 0; s < sorties; ++s) {
    for (int p = 0; p < projectsPerSortie; ++p) {
      const QString project = sortieName(s) + '/' + projectName(p);
      // Creates the sortie folder as well. It has to come before the identifier file, because
      // opening a QFile for writing does not create parent folders.
      root.mkpath(project);
      QFile id(root.filePath(project + "/task_info.txt"));
      if (id.open(QIODevice::WriteOnly)) id.write(projectId(s, p).toUtf8());
      for (int a = 0; a < topFolders; ++a) {
        for (int b = 0; b < innerFolders; ++b) {
          const QString folder = project + QStringLiteral("/part%1/block%2").arg(a).arg(b);
          root.mkpath(folder);
          for (int f = 0; f < filesPerFolder; ++f) {
            QFile file(root.filePath(folder + QStringLiteral("/scan-%1.bin").arg(f)));
            // Sizes run from 100 to 124 bytes, so the files of one folder differ in length.
            if (file.open(QIODevice::WriteOnly)) file.write(QByteArray(100 + f, 'x'));
          }
        }
      }
    }
    // Called once per sortie, after everything below its folder has been written.
    server->handOver(root.filePath(sortieName(s)));
  }
}

// Reports no connected scanner, so the one scanner this benchmark names is the one passed to
// init().
class NoScanner final : public veyrun::WebDavScannerSource {
 public:
  std::optional<veyrun::WebDavScanner> currentScanner() const override { return std::nullopt; }
};

// The timer is stopped while the store and downloader are built and while the result is checked.
// Each iteration starts with an empty store, so no pass profits from records left by an earlier
// one.
void oursDownloader(benchmark::State& state) {
  NoScanner none;
  veyrun::WebDavSettings settings;
  settings.port = server->port();
  settings.dav.allowRequest = [](const QUrl& url) { return QHostAddress(url.host()).isLoopback(); };
  for (auto _ : state) {
    state.PauseTiming();
    // Declared before the store and the downloader, so it is destroyed after them, when nothing
    // uses its files any longer.
    veyrun::bench::TempFolder folder("project-downloader");
    auto opened = veyrun::ObjectStore::open(
        QString::fromStdString((folder.root() / "default.realm").string()),
        veyrun::RealmDatabase::schemaOf(veyrun::DatabaseType::Local));
    // SkipWithError only marks the run as failed. The return is needed because `*opened` below
    // would read a value that is not there.
    if (!opened) {
      state.SkipWithError("no store");
      return;
    }
    std::shared_ptr<veyrun::ObjectStore> store = *opened;
    veyrun::ProjectDownloader downloader(veyrun::ProjectDownloaderDeps{
        .scanners = none,
        .webDav = settings,
        .store = [store] { return store; },
        .userPhone = [] { return QString(); },
        .cacheFolder = QString::fromStdString(folder.root().string())});
    downloader.init(veyrun::DownloadScanner{.type = veyrun::SlamDeviceType::pellar,
                                            .sn = QStringLiteral("PELLAR220400089"),
                                            .ip = QStringLiteral("127.0.0.1")},
                    QString());
    state.ResumeTiming();
    // waitFor spins the event loop until the task ends, which the network replies need, and it
    // makes download() start only after getAll() has finished.
    const auto found = QCoro::waitFor(downloader.getAll());
    const auto stored = QCoro::waitFor(downloader.download());
    state.PauseTiming();
    const auto records = store->all<veyrun::Project>();
    // Expects 10 x 10 = 100 records. Without this check a pass that failed early would count as a
    // fast one.
    if (!found || !stored || !records || int(records->size()) != projects) {
      state.SkipWithError("the downloader did not store every project");
    }
    state.ResumeTiming();
  }
}

// The same requests, one after another, with no parsing and no store.
class BareClient {
 public:
  // Reads `server`, so a client can only be built once main has set it.
  BareClient() : base(server->url()) {}

  // The first pass lists the root, the 10 sorties and the 100 projects and asks twice for each
  // identifier file: 1 + 10 + 100 x 3 = 311 requests.
  QCoro::Task<int> run() {
    int entries = 0;
    entries += co_await propfind(QStringLiteral("/"));
    for (int s = 0; s < sorties; ++s) {
      const QString sortie = '/' + sortieName(s) + '/';
      entries += co_await propfind(sortie);
      for (int p = 0; p < projectsPerSortie; ++p) {
        const QString project = sortie + projectName(p) + '/';
        entries += co_await propfind(project);
        co_await send("OPTIONS", project + "task_info.txt");
        co_await send("GET", project + "task_info.txt");
      }
    }
    // The second pass lists the root again, then each project with its 4 parts and 8 blocks: 1 +
    // 100 x 13 = 1301 requests, 1612 with the first pass.
    entries += co_await propfind(QStringLiteral("/"));
    for (int s = 0; s < sorties; ++s) {
      for (int p = 0; p < projectsPerSortie; ++p) {
        const QString project = '/' + sortieName(s) + '/' + projectName(p) + '/';
        entries += co_await propfind(project);
        for (int a = 0; a < topFolders; ++a) {
          const QString part = project + QStringLiteral("part%1/").arg(a);
          entries += co_await propfind(part);
          for (int b = 0; b < innerFolders; ++b) {
            entries += co_await propfind(part + QStringLiteral("block%1/").arg(b));
          }
        }
      }
    }
    co_return entries;
  }

 private:
  QNetworkRequest request(const QString& path) const {
    // mid(1) drops the leading slash, so `base` has to end with one; "/" alone gives `base`
    // itself. Slashes inside the path are left unescaped to keep it a path.
    QNetworkRequest request(QUrl(base + QString(QUrl::toPercentEncoding(path.mid(1), "/"))));
    // Sent up front, so no request is spent on a 401 challenge first, which would add to the
    // traffic being compared.
    request.setRawHeader("Authorization", "Basic " + QByteArray("quibex:quibex").toBase64());
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    return request;
  }
  // The parameters are taken by value so that the coroutine frame owns them while it is suspended.
  QCoro::Task<QByteArray> send(QByteArray verb, QString path, QByteArray body = {},
                               bool listing = false) {
    QNetworkRequest outgoing = request(path);
    // Depth 1 asks for the folder and its direct children only, which is why run() needs one
    // listing per folder.
    if (listing) {
      outgoing.setRawHeader("Depth", "1");
      outgoing.setHeader(QNetworkRequest::ContentTypeHeader, "application/xml");
    }
    // The reply is owned here and must live until readAll() has copied its bytes out.
    std::unique_ptr<QNetworkReply> reply(manager.sendCustomRequest(outgoing, verb, body));
    co_await qCoro(reply.get()).waitForFinished();
    co_return reply->readAll();
  }
  // The number of entries below the folder, counted from the answer's responses.
  QCoro::Task<int> propfind(QString path) {
    const QByteArray answer = co_await send(
        "PROPFIND", path,
        R"(<?xml version="1.0"?><D:propfind xmlns:D="DAV:"><D:allprop/></D:propfind>)", true);
    // The folder itself is among the responses, hence the minus one: a block with 25 files answers
    // with 26. Closing tags do not match, as they begin with "</".
    co_return int(answer.count("<D:response")) - 1;
  }

  QString base;
  QNetworkAccessManager manager;
};

void bareClient(benchmark::State& state) {
  BareClient client;
  int entries = 0;
  for (auto _ : state) entries = QCoro::waitFor(client.run());
  // This counter kind multiplies the value by the iterations and divides by the time: 100 projects
  // over 3 iterations in 1.5 s give 200 per second.
  state.counters["projects_per_s"] =
      benchmark::Counter(double(projects), benchmark::Counter::kIsIterationInvariantRate);
  state.counters["entries_per_s"] =
      benchmark::Counter(double(entries), benchmark::Counter::kIsIterationInvariantRate);
}

void oursWithCounters(benchmark::State& state) {
  oursDownloader(state);
  // Apache lists what the bare client counted: the same entries per pass.
  BareClient client;
  // Runs after the timed loop has ended, so this extra pass does not add to the downloader's time.
  const int entries = QCoro::waitFor(client.run());
  state.counters["projects_per_s"] =
      benchmark::Counter(double(projects), benchmark::Counter::kIsIterationInvariantRate);
  state.counters["entries_per_s"] =
      benchmark::Counter(double(entries), benchmark::Counter::kIsIterationInvariantRate);
}

// Real time is used because much of the work happens in Apache, another process, whose CPU time
// would not show here. main looks these names up exactly as written.
BENCHMARK(bareClient)
    ->Name("reference/getAll+download")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();
BENCHMARK(oursWithCounters)
    ->Name("ours/getAll+download")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  // Lives on main's stack, so it outlasts every benchmark that reaches it through `server`.
  veyrun::test::ApacheDav apache;
  if (!apache.isRunning()) {
    std::cerr << "apache2 did not start: " << apache.errorLog().toStdString() << '\n';
    return 1;
  }
  // Must precede layTree, which takes the document root from it.
  server = &apache;
  layTree();
  veyrun::bench::RunRecorder recorder(veyrun::bench::RunRecorder::Key::function);
  benchmark::RunSpecifiedBenchmarks(&recorder);
  benchmark::Shutdown();
  veyrun::bench::printRatio(recorder, "ours/getAll+download", "reference/getAll+download", "time");
  return 0;
}
