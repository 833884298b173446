// DClient against curl on a local Apache with mod_dav: listing a folder of
// 2,000 entries and downloading a 100 MB file. Prints ours ÷ curl as a time
// ratio per pair.
#include <iostream>
#include <string>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <qcoro/qcorotask.h>

#include "RatioLines.h"
#include "RunRecorder.h"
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
  veyrun::bench::RunRecorder recorder(veyrun::bench::RunRecorder::Key::function);
  benchmark::RunSpecifiedBenchmarks(&recorder);
  benchmark::Shutdown();
  for (const std::string pair : {"list", "download"}) {
    veyrun::bench::printRatio(recorder, "ours/" + pair, "reference/" + pair, "time");
  }
  return 0;
}
