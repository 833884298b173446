// Source-table rows per second: the app's fetch (NtripSourceGetter: connect, fixed request,
// the whole answer to the caster's close, then rows) against a plain QTcpSocket reading the
// same bytes and splitting the lines, both from the test caster on loopback. The table has
// 5000 "STR" rows, about 1 MB.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <optional>

#include <QCoreApplication>
#include <QHostAddress>
#include <QTcpSocket>

#include "RatioLines.h"
#include "RunRecorder.h"
#include "SpinUntil.h"
#include "TestCaster.h"
#include "kavo/rtk/core/NtripSourceGetter.h"
#include "widgets/dialog/QtTimerSource.h"

namespace {

constexpr int rows = 5000;

// Each row carries its number i twice, in the mountpoint field and in the closing text, so no two
// of the 5000 rows are equal. Rows end in CRLF.
QByteArray table() {
  QByteArray lines;
  for (int i = 1; i <= rows; ++i) {
    lines += "STR;MP" + QByteArray::number(i) +
             ";RTCM32;RTCM 3.2;1004(1),1005(10),1074(1),1084(1),1094(1),1124(1),1230(5);2;"
             "GPS+GLO+GAL+BDS;BENCH;CHN;31.00;121.00;1;0;sNTRIP;none;B;N;9600;"
             "reference station number " +
             QByteArray::number(i) + " of the benchmark caster on loopback\r\n";
  }
  return veyrun::emulator::TestCaster::framed(lines);
}

void ours(benchmark::State& state, quint16 port) {
  for (auto _ : state) {
    std::optional<qsizetype> got;
    // The port and the result arrive as parameters, not captures: the closure is a temporary that
    // is gone at the end of this statement, while the coroutine may still be suspended. Its frame
    // keeps its own copies of parameters, and captures would dangle.
    auto task = [](quint16 at, std::optional<qsizetype>& out) -> QCoro::Task<> {
      veyrun::QtTimerSource timers;
      kavo::NtripSourceGetter getter(timers);
      const auto fetched = co_await getter.get(QStringLiteral("127.0.0.1"), at);
      // A failed fetch stores -1, which can never equal rows, so the wait below ends at once and
      // the run is reported as an error instead of waiting for the timeout.
      out = fetched ? fetched->size() : -1;
    }(port, got);
    // The order of the two tests matters: got is dereferenced only after the wait has reported
    // that it holds a value.
    if (!veyrun::bench::spinUntil([&] { return got.has_value(); }, 10000, 50) || *got != rows) {
      state.SkipWithError("the fetch did not give every row");
      break;
    }
  }
  state.SetItemsProcessed(state.iterations() * rows);
}

void reference(benchmark::State& state, quint16 port) {
  for (auto _ : state) {
    QTcpSocket socket;
    QByteArray answer;
    bool closed = false;
    QObject::connect(&socket, &QTcpSocket::readyRead, [&] { answer += socket.readAll(); });
    // Bytes may still be buffered when the connection closes, so they are taken here before closed
    // is set; the count below then sees the whole answer.
    QObject::connect(&socket, &QTcpSocket::disconnected, [&] {
      answer += socket.readAll();
      closed = true;
    });
    QObject::connect(&socket, &QTcpSocket::connected,
                     [&] { socket.write(kavo::NtripSourceGetter::request); });
    socket.connectToHost(QHostAddress::LocalHost, port);
    if (!veyrun::bench::spinUntil([&] { return closed; }, 10000, 50)) {
      state.SkipWithError("the caster did not close");
      break;
    }
    qsizetype found = 0;
    // Splitting at '\n' leaves a '\r' at the end of each row, which does no harm because only the
    // start is compared. Lines without the "STR" prefix, including an empty last piece, are not
    // counted.
    for (const QByteArray& line : answer.split('\n')) {
      if (line.startsWith("STR")) ++found;
    }
    if (found != rows) state.SkipWithError("not every row read");
    benchmark::DoNotOptimize(found);
  }
  state.SetItemsProcessed(state.iterations() * rows);
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  veyrun::emulator::TestCaster caster;
  if (!caster.listen()) {
    std::fprintf(stderr, "test caster: cannot listen on 127.0.0.1\n");
    return 1;
  }
  caster.setAnswer(table());
  const quint16 port = caster.port();
  benchmark::RegisterBenchmark("ours/source_table",
                               [port](benchmark::State& state) { ours(state, port); })
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime();
  benchmark::RegisterBenchmark("reference/source_table",
                               [port](benchmark::State& state) { reference(state, port); })
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime();
  // This counter comes from SetItemsProcessed in both functions, so the medians below are rates,
  // not times. The names passed to median must match the registered ones.
  veyrun::bench::RunRecorder recorder(veyrun::bench::RunRecorder::Key::function,
                                      {"items_per_second"});
  benchmark::RunSpecifiedBenchmarks(&recorder);
  benchmark::Shutdown();
  const auto oursRate = recorder.median("ours/source_table");
  const auto referenceRate = recorder.median("reference/source_table");
  if (oursRate && referenceRate) {
    std::printf("source-table rows per second: ours %.0f, plain socket and split %.0f\n", *oursRate,
                *referenceRate);
  }
  veyrun::bench::printMatchingRatios(recorder, "speed");
  return 0;
}
