// Throughput of the log writer's ring against a plain buffered append of the
// same lines to one open file, both counted until the lines are handed to the
// system. Prints ours ÷ reference as a speed ratio.
#include <fstream>
#include <string>

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include "RatioLines.h"
#include "RunRecorder.h"
#include "app/AppFolders.h"
#include "kavo/common/log/OvLogWriter.h"
#include "kavo/common/log/OvLogger.h"
#include "utils/log/LogUtils.h"

namespace {

const QString message =
    QStringLiteral("device SN0001 answered getDeviceInfo in 12 ms, battery 80%");
// A line as LogUtils lays it out, so that every variant writes the same bytes.
const QString line = QStringLiteral("2024-05-01 13:45:12.345 I Bench::append ") + message;

// Points the process folders, and with them the log folder, at a fresh folder.
class BenchFolders {
 public:
  BenchFolders() {
    veyrun::AppFolders folders;
    folders.appSupport = folders.documents = folders.temporary = folders.executableDir = dir.path();
    veyrun::AppFolders::set(folders);
  }
  [[nodiscard]] QString path(const QString& name) const { return dir.filePath(name); }

 private:
  QTemporaryDir dir;
};

// Lines per iteration; each iteration ends once its lines are handed to the
// system, so a queue that only grows is not counted as written.
constexpr int batchLines = 1000;

void finish(benchmark::State& state) {
  state.SetItemsProcessed(state.iterations() * batchLines);
  state.SetBytesProcessed(state.iterations() * batchLines * (line.toUtf8().size() + 2));
}

void referenceAppend(benchmark::State& state) {
  const BenchFolders folders;
  const std::string path = folders.path("reference.txt").toStdString();
  const std::string bytes = line.toStdString() + "\r\n";
  std::ofstream out(path, std::ios::binary | std::ios::app);
  std::size_t written = 0;
  for (auto _ : state) {
    for (int n = 0; n < batchLines; ++n) out.write(bytes.data(), std::streamsize(bytes.size()));
    out.flush();
    // Start over at the ring's file size so the disk use stays bounded.
    if ((written += bytes.size() * batchLines) >= std::size_t(kavo::OvLogger::fullFileSize)) {
      out.close();
      out.open(path, std::ios::binary | std::ios::trunc);
      written = 0;
    }
  }
  finish(state);
}

void writerSave(benchmark::State& state) {
  const BenchFolders folders;
  kavo::OvLogWriter& writer = kavo::OvLogWriter::get(QStringLiteral("app"));
  for (auto _ : state) {
    for (int n = 0; n < batchLines; ++n) writer.save(line);
    if (!writer.flush()) state.SkipWithError("the log writer failed");
  }
  finish(state);
}

void logUtilsInfo(benchmark::State& state) {
  const BenchFolders folders;
  const QString tag = QStringLiteral("Bench");
  const QString operation = QStringLiteral("append");
  kavo::OvLogWriter& writer = kavo::OvLogWriter::get(QStringLiteral("app"));
  for (auto _ : state) {
    for (int n = 0; n < batchLines; ++n) veyrun::LogUtils::i(tag, operation, message);
    if (!writer.flush()) state.SkipWithError("the log writer failed");
  }
  finish(state);
}

BENCHMARK(referenceAppend)->Name("reference/ofstreamAppend")->UseRealTime();
BENCHMARK(writerSave)->Name("ours/OvLogWriter::save")->UseRealTime();
BENCHMARK(logUtilsInfo)->Name("ours/LogUtils::i")->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  veyrun::bench::RunRecorder recorder(veyrun::bench::RunRecorder::Key::function,
                                      {"items_per_second"});
  benchmark::RunSpecifiedBenchmarks(&recorder);
  benchmark::Shutdown();
  for (const std::string& name : recorder.names()) {
    if (name.rfind("ours/", 0) != 0) continue;
    veyrun::bench::printRatio(recorder, name, "reference/ofstreamAppend", "speed");
  }
  return 0;
}
