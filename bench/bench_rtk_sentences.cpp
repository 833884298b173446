// Receiver sentences decoded per second through the assembly, the checksum, decodeToCommand
// and the decoder registry, against a plain split of the same lines into texts at the line ends
// and then at ","; the stream is 10 Hz bursts (GGA, GSA, GST, four GSV, ECODE) cut into 20- to
// 244-byte chunks. Also feeds 1 MiB and 4 MiB of text that never brings a checksum, to show the
// work grows linearly.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <random>
#include <vector>

#include <QString>
#include <QStringList>

#include "RatioLines.h"
#include "RunRecorder.h"
#include "kavo/rtk/core/Command.h"
#include "kavo/rtk/core/ReceiveAssembly.h"
#include "kavo/rtk/core/RtkFraming.h"
#include "kavo/rtk/core/decoder/DecodeManager.h"

namespace {

using kavo::fieldsOf;

QString nmea(const char* address, const QStringList& fields) {
  return kavo::toRtkCmd(
      kavo::Command{.name = QStringLiteral("$") + address, .body = fieldsOf(fields)}, false);
}

// One burst a tenth of a second, as a receiver sends it, with its line endings.
QString burst(int tenth) {
  const QString time = QStringLiteral("0656%1.%2")
                           .arg(tenth / 10 % 60, 2, 10, QLatin1Char('0'))
                           .arg(tenth % 10 * 10, 2, 10, QLatin1Char('0'));
  QStringList lines = {
      nmea("GNGGA", {time, "2233.16980787", "N", "11354.15179804", "E", "4", "24", "0.6", "22.6301",
                     "M", "-3.8591", "M", "1.0", "0001"}),
      nmea("GNGSA", {"M", "3", "30", "21", "01", "07", "08", "11", "13", "", "", "", "", "", "1.4",
                     "0.6", "1.3"}),
      nmea("GPGST", {time, "2.000", "1.037", "0.839", "276.812", "0.842", "1.034", "2.192"})};
  for (int message = 1; message <= 4; ++message) {
    QStringList fields = {"4", QString::number(message), "16"};
    for (int satellite = 0; satellite < 4; ++satellite) {
      fields << QString::number(message * 4 + satellite) << "45"
             << "120"
             << "40";
    }
    lines << nmea("GPGSV", fields);
  }
  lines << kavo::toRtkCmd(kavo::Command{
      .name = "ECODE",
      .body = fieldsOf({"19436.4", "64", "0", "27", "0.00392", "0.00638", "0.00703", "1"})});
  return lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

// A minute of bursts and the chunks a link delivers them in (fixed seed).
struct Recording {
  QString stream;
  std::vector<qsizetype> chunks;
  qsizetype sentences = 0;
};

const Recording& recording() {
  static const Recording recorded = [] {
    Recording r;
    for (int tenth = 0; tenth < 600; ++tenth) r.stream += burst(tenth);
    r.sentences = r.stream.count(QStringLiteral("\r\n"));
    std::mt19937 random(48);
    std::uniform_int_distribution<qsizetype> size(20, 244);
    for (qsizetype at = 0; at < r.stream.size();) {
      const qsizetype next = std::min(size(random), r.stream.size() - at);
      r.chunks.push_back(next);
      at += next;
    }
    return r;
  }();
  return recorded;
}

void ours(benchmark::State& state) {
  const Recording& r = recording();
  const auto& registry = kavo::DecodeManager::instance();
  for (auto _ : state) {
    kavo::ReceiveAssembly assembly;
    qsizetype decoded = 0;
    qsizetype at = 0;
    for (const qsizetype length : r.chunks) {
      for (const QString& piece : assembly.feed(QStringView(r.stream).sliced(at, length))) {
        const auto command = kavo::decodeToCommand(piece);
        if (command && registry.tryDecode(*command)) ++decoded;
      }
      at += length;
    }
    if (decoded != r.sentences) state.SkipWithError("not every sentence decoded");
    benchmark::DoNotOptimize(decoded);
  }
  state.SetItemsProcessed(state.iterations() * r.sentences);
}

void reference(benchmark::State& state) {
  const Recording& r = recording();
  for (auto _ : state) {
    qsizetype fields = 0;
    for (const QString& line : r.stream.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) {
      fields += line.split(QLatin1Char(',')).size();
    }
    benchmark::DoNotOptimize(fields);
  }
  state.SetItemsProcessed(state.iterations() * r.sentences);
}

// Text that never brings a checksum, fed in 244-byte chunks: the buffer stays at its cap.
void withoutChecksum(benchmark::State& state) {
  const qsizetype total = state.range(0) * 1024 * 1024;
  const QString chunk = QStringLiteral("$GPGGA,") + QString(237, QLatin1Char('1'));
  for (auto _ : state) {
    kavo::ReceiveAssembly assembly;
    for (qsizetype fed = 0; fed < total; fed += chunk.size()) {
      benchmark::DoNotOptimize(
          assembly.feed(fed == 0 ? QStringView(chunk) : QStringView(chunk).sliced(1)));
    }
  }
  state.SetBytesProcessed(state.iterations() * total);
  // Seconds per feed of the whole text, for the growth line.
  state.counters["feed_seconds"] = benchmark::Counter(
      double(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

BENCHMARK(ours)->Name("ours/decode")->Unit(benchmark::kMillisecond);
BENCHMARK(reference)->Name("reference/decode")->Unit(benchmark::kMillisecond);
BENCHMARK(withoutChecksum)
    ->Name("growth/without_checksum_MiB")
    ->Arg(1)
    ->Arg(4)
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  veyrun::bench::RunRecorder recorder(veyrun::bench::RunRecorder::Key::full,
                                      {"items_per_second", "feed_seconds"});
  benchmark::RunSpecifiedBenchmarks(&recorder);
  benchmark::Shutdown();
  const auto oursRate = recorder.median("ours/decode");
  const auto referenceRate = recorder.median("reference/decode");
  if (oursRate && referenceRate) {
    std::printf("sentences per second: ours %.0f, plain split %.0f\n", *oursRate, *referenceRate);
  }
  veyrun::bench::printMatchingRatios(recorder, "speed");
  const auto one = recorder.median("growth/without_checksum_MiB/1");
  const auto four = recorder.median("growth/without_checksum_MiB/4");
  if (one && four) {
    std::printf("feeding text without a checksum: 1 MiB %.1f ms, 4 MiB %.1f ms (%.2f times)\n",
                *one * 1e3, *four * 1e3, *four / *one);
  }
  return 0;
}
