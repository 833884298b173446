// DClient against curl on a local Apache with mod_dav: listing a folder of
// 2,000 entries and downloading a 100 MB file. Prints ours ÷ curl as a time
// ratio per pair.
#include <iostream>
#include <map>
#include <string>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <qcoro/qcorotask.h>

#include "common/webdav/ApacheDav.h"
#include "common/webdav/DClient.h"

namespace {

veyrun::test::ApacheDav* server = nullptr;
QString folder;

void prepare() {
  folder = server->makeTestFolder();
  const QDir root(QDir(server->documentRoot()).filePath(folder));
  root.mkpath("many");
  for (int i = 0; i < 2000; ++i) {
    QFile file(root.filePath(QStringLiteral("many/entry-%1.txt").arg(i)));
    if (file.open(QIODevice::WriteOnly)) file.write("x");
  }
  QFile big(root.filePath("big.bin"));
  if (big.open(QIODevice::WriteOnly)) {
    const QByteArray chunk(1024 * 1024, 'b');
    for (int i = 0; i < 100; ++i) big.write(chunk);
  }
  server->handOver(root.path());
}

veyrun::DClient client() {
  return veyrun::DClient(server->url() + folder + "/", "quibex", "quibex");
}

int curl(const QStringList& arguments) {
  return QProcess::execute("curl", QStringList{"-s", "-f", "-u", "quibex:quibex"} + arguments);
}

void oursList(benchmark::State& state) {
  auto dav = client();
  for (auto _ : state) {
    auto listed = QCoro::waitFor(dav.ls("/many"));
    if (!listed || listed->size() != 2000) state.SkipWithError("listing failed");
  }
}

void curlList(benchmark::State& state) {
  for (auto _ : state) {
    if (curl({"-o", "/dev/null", "-X", "PROPFIND", "-H", "Depth: 1",
              server->url() + folder + "/many/"}) != 0) {
      state.SkipWithError("curl failed");
    }
  }
}

void oursDownload(benchmark::State& state) {
  QTemporaryDir local;
  auto dav = client();
  for (auto _ : state) {
    if (!QCoro::waitFor(dav.download("/big.bin", local.filePath("big.bin")))) {
      state.SkipWithError("download failed");
    }
  }
}

void curlDownload(benchmark::State& state) {
  QTemporaryDir local;
  for (auto _ : state) {
    if (curl({"-o", local.filePath("big.bin"), server->url() + folder + "/big.bin"}) != 0) {
      state.SkipWithError("curl failed");
    }
  }
}

BENCHMARK(curlList)->Name("reference/list")->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(oursList)->Name("ours/list")->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(curlDownload)->Name("reference/download")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(oursDownload)->Name("ours/download")->Unit(benchmark::kMillisecond)->Iterations(3);

class TimeReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& reports) override {
    for (const Run& run : reports) {
      if (run.run_type == Run::RT_Iteration) {
        times[run.run_name.function_name] = run.GetAdjustedRealTime();
      }
    }
    ConsoleReporter::ReportRuns(reports);
  }
  std::map<std::string, double> times;
};

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  veyrun::test::ApacheDav apache;
  if (!apache.isRunning()) {
    std::cerr << "apache2 did not start: " << apache.errorLog().toStdString() << '\n';
    return 1;
  }
  server = &apache;
  prepare();
  TimeReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  for (const char* pair : {"list", "download"}) {
    const auto ours = reporter.times.find(std::string("ours/") + pair);
    const auto reference = reporter.times.find(std::string("reference/") + pair);
    if (ours == reporter.times.end() || reference == reporter.times.end()) continue;
    std::cout << "ratio ours/" << pair << " / reference/" << pair
              << " (time): " << ours->second / reference->second << '\n';
  }
  return 0;
}
