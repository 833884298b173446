// DClient against curl on a local Apache with mod_dav: listing a folder of
// 2,000 entries, downloading a 100 MB file and uploading a 256 MiB package
// (with its progress going into the loading overlay's state, as the upgrade
// page does). Prints ours ÷ curl as a time ratio per pair, and the listing beside curl's
// answer read through as XML too.
#include <iostream>
#include <string>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <benchmark/benchmark.h>
#include <qcoro/qcorotask.h>

#include "RatioLines.h"
#include "RunRecorder.h"
#include "common/webdav/ApacheDav.h"
#include "common/webdav/DClient.h"
#include "support/ManualTimerSource.h"
#include "widgets/overlay/ToastService.h"

namespace {

// Both are set before the benchmarks run, the server by main and the folder by prepare; client()
// and the curl addresses are built from them.
veyrun::test::ApacheDav* server = nullptr;
QString folder;
QTemporaryDir packages;

QString packagePath() {
  return packages.filePath("package.bin");
}

// Runs once, before any benchmark, and writes straight into the document root, so making the test
// data involves no WebDAV request.
void prepare() {
  folder = server->makeTestFolder();
  const QDir root(QDir(server->documentRoot()).filePath(folder));
  root.mkpath("many");
  root.mkpath("OTA");
  for (int i = 0; i < 2000; ++i) {
    QFile file(root.filePath(QStringLiteral("many/entry-%1.txt").arg(i)));
    if (file.open(QIODevice::WriteOnly)) file.write("x");
  }
  QFile big(root.filePath("big.bin"));
  if (big.open(QIODevice::WriteOnly)) {
    const QByteArray chunk(1024 * 1024, 'b');
    for (int i = 0; i < 100; ++i) big.write(chunk);
  }
  // Called once everything in the folder has been written. The upload package lies in a separate
  // temporary folder, because it is only read from there.
  server->handOver(root.path());
  QFile package(packagePath());
  if (package.open(QIODevice::WriteOnly)) {
    QByteArray chunk(1024 * 1024, '\0');
    // 256 chunks of 1 MiB, each filled with its own byte value from 0 to 255.
    for (int i = 0; i < 256; ++i) {
      chunk.fill(static_cast<char>(i));
      package.write(chunk);
    }
  }
}

veyrun::DClient client() {
  return veyrun::DClient(server->url() + folder + "/", "quibex", "quibex");
}

int curl(const QStringList& arguments) {
  // With -f curl exits with an error on an HTTP failure, which is what the callers' checks for 0
  // rely on. execute waits for the process to end, so starting curl is part of each measured time.
  return QProcess::execute("curl", QStringList{"-s", "-f", "-u", "quibex:quibex"} + arguments);
}

void oursList(benchmark::State& state) {
  auto dav = client();
  for (auto _ : state) {
    auto listed = QCoro::waitFor(dav.ls("/many"));
    // Exactly the files made by prepare. A Depth 1 answer also describes the folder itself, which
    // must not be counted here.
    if (!listed || listed->size() != 2000) state.SkipWithError("listing failed");
  }
}

void curlList(benchmark::State& state) {
  for (auto _ : state) {
    // Depth 1 asks for the folder and its direct members only.
    if (curl({"-o", "/dev/null", "-X", "PROPFIND", "-H", "Depth: 1",
              server->url() + folder + "/many/"}) != 0) {
      state.SkipWithError("curl failed");
    }
  }
}

// curl's listing then read through as XML, element texts taken: the least a client that
// lists the folder must do with the answer.
void curlListReadThrough(benchmark::State& state) {
  QTemporaryDir local;
  const QString answer = local.filePath("listing.xml");
  for (auto _ : state) {
    if (curl({"-o", answer, "-X", "PROPFIND", "-H", "Depth: 1",
              server->url() + folder + "/many/"}) != 0) {
      state.SkipWithError("curl failed");
    }
    QFile file(answer);
    if (!file.open(QIODevice::ReadOnly)) state.SkipWithError("no answer");
    QXmlStreamReader xml(file.readAll());
    qsizetype texts = 0;
    // atEnd also becomes true on a parse error, so broken XML ends the loop and is caught by
    // hasError afterwards.
    while (!xml.atEnd()) {
      if (xml.readNext() == QXmlStreamReader::Characters) texts += xml.text().toString().size();
    }
    if (xml.hasError()) state.SkipWithError("not XML");
    benchmark::DoNotOptimize(texts);
  }
}

void oursDownload(benchmark::State& state) {
  QTemporaryDir local;
  auto dav = client();
  for (auto _ : state) {
    // Every iteration writes to the same local path, as the curl download does, so both sides
    // include writing the file to disk.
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

void oursUpload(benchmark::State& state) {
  auto dav = client();
  veyrun::test::ManualTimerSource timers;
  veyrun::ToastService overlay(timers);
  // Held for the whole benchmark and captured by reference in the callback. That works because
  // each upload is waited for before the iteration ends.
  veyrun::BusyHold busy = overlay.holdBusy();
  for (auto _ : state) {
    veyrun::DavProgress onProgress = [&busy](qint64 done, qint64 total) {
      // Avoids dividing by zero when no total is known. With 64 of 256 MiB done the share is 0.25
      // and the text "25.00%".
      if (total <= 0) return;
      const double share = static_cast<double>(done) / static_cast<double>(total);
      busy.update(QString::number(share * 100.0, 'f', 2) + QStringLiteral("%"), share);
    };
    // The callback is moved into the call, which is why it is built anew in each iteration.
    if (!QCoro::waitFor(dav.uploadFile(packagePath(), "/OTA/package.bin", std::move(onProgress)))) {
      state.SkipWithError("upload failed");
    }
  }
}

void curlUpload(benchmark::State& state) {
  for (auto _ : state) {
    // A target name of its own, so curl and DClient do not overwrite each other's upload.
    if (curl({"-o", "/dev/null", "-T", packagePath(),
              server->url() + folder + "/OTA/curl-package.bin"}) != 0) {
      state.SkipWithError("curl failed");
    }
  }
}

// The counts are fixed because curl works in a child process, whose CPU time is not counted here;
// a count chosen from CPU time would be far too high. The recorder compares real time, which does
// include the child.
BENCHMARK(curlList)->Name("reference/list")->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(curlListReadThrough)
    ->Name("reference/list, read through")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);
BENCHMARK(oursList)->Name("ours/list")->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(curlDownload)->Name("reference/download")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(oursDownload)->Name("ours/download")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(curlUpload)->Name("reference/upload")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(oursUpload)->Name("ours/upload")->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  veyrun::test::ApacheDav apache;
  if (!apache.isRunning()) {
    std::cerr << "apache2 did not start: " << apache.errorLog().toStdString() << '\n';
    return 1;
  }
  // The benchmarks reach Apache through this pointer, so the local must stay alive until they have
  // all run.
  server = &apache;
  prepare();
  veyrun::bench::RunRecorder recorder(veyrun::bench::RunRecorder::Key::function);
  benchmark::RunSpecifiedBenchmarks(&recorder);
  benchmark::Shutdown();
  for (const std::string pair : {"list", "download", "upload"}) {
    veyrun::bench::printRatio(recorder, "ours/" + pair, "reference/" + pair, "time");
  }
  // The second reference for the listing: curl plus parsing, closer to what DClient has to do than
  // the bare transfer.
  veyrun::bench::printRatio(recorder, "ours/list", "reference/list, read through", "time");
  return 0;
}
