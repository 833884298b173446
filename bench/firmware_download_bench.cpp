// The firmware package path on a local Apache: a 256 MiB file fetched by byte ranges beside
// one plain GET streamed to a file by a bare QNetworkAccessManager, and getFileMd5 of it beside
// coreutils' md5sum. Prints the throughput ratios (ours / reference) of the download alone, of
// the digest alone, and of the whole proven download (rangeDownload against GET then md5sum),
// and the longest stall of the event loop, seen by a 10 ms timer, while the digest is computed.
#include <chrono>
#include <iostream>
#include <string>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>
#include <qcoro/qcoronetworkreply.h>
#include <qcoro/qcorotask.h>

#include "RatioLines.h"
#include "RunRecorder.h"
#include "common/range_download/Download.h"
#include "common/range_download/RangeDownload.h"
#include "common/webdav/ApacheDav.h"
#include "utils/FileMd5.h"

namespace {

// 268,435,456 bytes, the size every download is checked against and the bytes counted per
// iteration. It has to stay a whole number of MiB, because prepare() writes 1 MiB chunks and would
// overshoot any other size, failing those checks.
constexpr qint64 packageSize = 256LL * 1024 * 1024;
const char* const rateCounter = "bytes_per_second";

// Benchmark functions receive only their State, so their inputs live here. main() points this at
// its own ApacheDav before calling prepare(), which dereferences it and fills the three strings
// below.
veyrun::test::ApacheDav* server = nullptr;
QString packageUrl;
QString packageMd5;
QString localCopy;

// Takes the text before the first space of md5sum's "digest  path" output. If the process cannot
// start, the result is an empty string, which prepare() reports as failure.
QString md5sum(const QString& path) {
  QProcess process;
  process.start(QStringLiteral("md5sum"), {path});
  process.waitForFinished(-1);
  return QString::fromLatin1(process.readAllStandardOutput().split(' ').value(0));
}

bool prepare() {
  const QString name = QStringLiteral("pellar_ota_bench.bin");
  const QString path = QDir(server->publicFolder()).filePath(name);
  QFile big(path);
  if (!big.open(QIODevice::WriteOnly)) return false;
  QByteArray chunk(1024 * 1024, Qt::Uninitialized);
  for (qint64 written = 0; written < packageSize; written += chunk.size()) {
    // The chunk was allocated uninitialized, so every byte is set before it is written.
    for (int i = 0; i < chunk.size(); ++i) chunk[i] = static_cast<char>((written / 4096 + i) * 31);
    if (big.write(chunk) != chunk.size()) return false;
  }
  // Closing flushes the file, so that md5sum and the server both see all of it.
  big.close();
  // Read permission for others lets a server process under another account open the file.
  QFile::setPermissions(path,
                        QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
  packageUrl = server->url() + "public/" + name;
  // The expected digest comes from coreutils, so getFileMd5 is checked against an independent
  // implementation.
  packageMd5 = md5sum(path);
  localCopy = path;
  return !packageMd5.isEmpty();
}

// Called after the timing loop, when iterations() is final. kIsRate divides the byte total by the
// elapsed time: 3 iterations are 768 MiB, so 6 s would give 128 MiB per second.
void setRate(benchmark::State& state) {
  state.counters[rateCounter] =
      benchmark::Counter(static_cast<double>(packageSize) * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate);
}

// The pieces fetched and joined, without the digest that the whole download adds.
void oursDownload(benchmark::State& state) {
  QTemporaryDir local;
  for (auto _ : state) {
    veyrun::RangeDownload job(QUrl(packageUrl), local.filePath("p.bin"), veyrun::CancelToken(), {});
    auto done = QCoro::waitFor(job.downloadWithChunks());
    if (!done || QFileInfo(local.filePath("p.bin")).size() != packageSize) {
      state.SkipWithError("ranged download failed");
    }
    // Removed inside the timed loop, as in the reference, so each iteration starts without a
    // target file and both sides bear the same cost.
    QFile::remove(local.filePath("p.bin"));
  }
  setRate(state);
}

void oursProvenDownload(benchmark::State& state) {
  QTemporaryDir local;
  for (auto _ : state) {
    // Set only by onSuccess. The iteration counts as good only if the task's result holds and this
    // callback has run.
    bool proven = false;
    veyrun::RangeDownloadCallbacks callbacks{
        .onFail = {}, .onProgress = {}, .onSuccess = [&proven] { proven = true; }};
    auto done = QCoro::waitFor(veyrun::rangeDownload(packageUrl, local.filePath("p.bin"),
                                                     veyrun::CancelToken(), callbacks, packageMd5));
    if (!done || !proven) state.SkipWithError("rangeDownload failed");
    QFile::remove(local.filePath("p.bin"));
  }
  setRate(state);
}

// The target is taken by value so that the coroutine frame owns it; the network manager is a
// reference and must outlive the task.
QCoro::Task<bool> plainGet(QNetworkAccessManager& network, QString target) {
  QFile file(target);
  if (!file.open(QIODevice::WriteOnly)) co_return false;
  std::unique_ptr<QNetworkReply> reply(network.get(QNetworkRequest(QUrl(packageUrl))));
  // Writing data as it arrives keeps the reply from buffering the whole package. The reply is
  // declared after the file, so it is destroyed first and its handler never sees a dead file.
  QObject::connect(reply.get(), &QIODevice::readyRead, [&] { file.write(reply->readAll()); });
  co_await qCoro(reply.get()).waitForFinished(std::chrono::minutes(5));
  // Picks up bytes still buffered after the last readyRead.
  file.write(reply->readAll());
  // A wait that times out can leave error() at NoError, so the size check is what catches a
  // partial file.
  co_return reply->error() == QNetworkReply::NoError&& file.size() == packageSize;
}

void referenceDownload(benchmark::State& state) {
  QTemporaryDir local;
  QNetworkAccessManager network;
  // Keeps a configured proxy out of the path to the local server.
  network.setProxy(QNetworkProxy::NoProxy);
  for (auto _ : state) {
    if (!QCoro::waitFor(plainGet(network, local.filePath("p.bin")))) {
      state.SkipWithError("plain GET failed");
    }
    QFile::remove(local.filePath("p.bin"));
  }
  setRate(state);
}

void referenceProvenDownload(benchmark::State& state) {
  QTemporaryDir local;
  QNetworkAccessManager network;
  network.setProxy(QNetworkProxy::NoProxy);
  for (auto _ : state) {
    // md5sum runs only after a successful GET, so download and digest times add up here.
    if (!QCoro::waitFor(plainGet(network, local.filePath("p.bin"))) ||
        md5sum(local.filePath("p.bin")) != packageMd5) {
      state.SkipWithError("plain GET and md5sum failed");
    }
    QFile::remove(local.filePath("p.bin"));
  }
  setRate(state);
}

void oursDigest(benchmark::State& state) {
  for (auto _ : state) {
    auto digest = QCoro::waitFor(veyrun::getFileMd5(localCopy));
    if (!digest || *digest != packageMd5) state.SkipWithError("getFileMd5 failed");
  }
  setRate(state);
}

// Each iteration includes the cost of starting the md5sum process.
void referenceDigest(benchmark::State& state) {
  for (auto _ : state) {
    if (md5sum(localCopy) != packageMd5) state.SkipWithError("md5sum failed");
  }
  setRate(state);
}

// The longest gap between two ticks of a 10 ms timer while one digest is computed.
qint64 longestStallDuringDigest() {
  QElapsedTimer sinceTick;
  qint64 longest = 0;
  QTimer ticker;
  // restart() returns the milliseconds since the previous tick and begins the next gap. An
  // unblocked loop therefore still reports about 10 ms.
  QObject::connect(&ticker, &QTimer::timeout,
                   [&] { longest = std::max(longest, sinceTick.restart()); });
  ticker.start(10);
  sinceTick.start();
  (void)QCoro::waitFor(veyrun::getFileMd5(localCopy));
  // Counts the gap still open when the digest ends. With the last tick at 20 ms and the end at 95
  // ms, this yields 75; without it, a digest that blocked the loop throughout would report 0.
  longest = std::max(longest, sinceTick.elapsed());
  return longest;
}

// Wall time is used because the server and md5sum work in other processes, which this process's
// CPU time omits. main() looks results up by these names, so both must change together.
BENCHMARK(referenceDownload)
    ->Name("reference/download")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);
BENCHMARK(oursDownload)
    ->Name("ours/download")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);
BENCHMARK(referenceProvenDownload)
    ->Name("reference/download+md5sum")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);
BENCHMARK(oursProvenDownload)
    ->Name("ours/download+md5")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);
BENCHMARK(referenceDigest)
    ->Name("reference/md5")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);
BENCHMARK(oursDigest)
    ->Name("ours/md5")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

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
  if (!prepare()) {
    std::cerr << "cannot write the package below Apache's document root\n";
    return 1;
  }
  veyrun::bench::RunRecorder recorder(veyrun::bench::RunRecorder::Key::function, {rateCounter});
  benchmark::RunSpecifiedBenchmarks(&recorder);
  benchmark::Shutdown();
  veyrun::bench::printRatio(recorder, "ours/download", "reference/download", "throughput");
  veyrun::bench::printRatio(recorder, "ours/md5", "reference/md5", "throughput");
  veyrun::bench::printRatio(recorder, "ours/download+md5", "reference/download+md5sum",
                            "throughput");
  // Runs before the removal below, since it reads the package through localCopy.
  std::cout << "longest event-loop stall during getFileMd5: " << longestStallDuringDigest()
            << " ms\n";
  QFile::remove(localCopy);
  return 0;
}
