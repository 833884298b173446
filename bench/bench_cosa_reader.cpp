// Parse time of the APN database reader (COSAReader::parse: the document, the selection of
// targets and profiles, the table) on a synthetic database of 1,000 targets of about 1.5 MB,
// against pugixml loading the same text and nothing else, the floor of any reader.
#include <benchmark/benchmark.h>

#include <cstdio>

#include <QByteArray>
#include <QCoreApplication>
#include <QLoggingCategory>
#include <pugixml.hpp>

#include "RatioLines.h"
#include "RunRecorder.h"
#include "cosa_reading/res/COSAReader.h"

namespace {

// Must be a multiple of ten: the shared profiles are written for targets / 10 networks of ten, and
// a remainder would get none. It is also the table size that ours() expects.
constexpr int targets = 1000;

// Targets of 100 networks (ten targets each), one profile of two connections per target and
// one shared profile per network.
QByteArray database() {
  QByteArray xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Customization>\n<Targets>\n";
  for (int i = 0; i < targets; ++i) {
    const QByteArray id = "target_" + QByteArray::number(i);
    xml += "  <Target Id=\"" + id + "\">\n    <TargetState>\n";
    // Target 347 gets Mcc 234 and Mnc 7. Ten neighbouring targets share an Mcc, while the pair of
    // Mcc and Mnc is different for each target.
    xml += "      <Condition Name=\"Mcc\" Value=\"" + QByteArray::number(200 + i / 10) + "\"/>\n";
    xml += "      <Condition Name=\"Mnc\" Value=\"" + QByteArray::number(i % 10) + "\"/>\n";
    xml += "      <Condition Name=\"uiname\" Value=\"Operator " + QByteArray::number(i) + "\"/>\n";
    // The order cycles through 0, 1 and 2, so many targets have equal values; target 347 gets 2.
    xml += "      <Condition Name=\"uiorder\" Value=\"" + QByteArray::number(i % 3) + "\"/>\n";
    xml += "      <Condition Name=\"IMSI\" Value=\"" + QByteArray::number(20000 + i) + "\"/>\n";
    xml += "      <Condition Name=\"SPN\" Value=\"SPN " + QByteArray::number(i) + "\"/>\n";
    xml += "    </TargetState>\n  </Target>\n";
  }
  xml += "</Targets>\n<Profiles>\n";
  // Writes one connection element; both profile loops below use it, so their connections differ in
  // the access point name and the friendly name made from it.
  const auto connection = [](const QByteArray& apn) {
    return "      <Connection>\n        <AccessPointName>" + apn +
           "</AccessPointName>\n        <FriendlyName>Internet of " + apn +
           "</FriendlyName>\n        <IPType>IPv4v6</IPType>\n"
           "        <AlwaysOn>Enabled</AlwaysOn>\n      </Connection>\n";
  };
  for (int i = 0; i < targets; ++i) {
    const QByteArray n = QByteArray::number(i);
    // The reference must spell the id exactly as the target loop wrote it. These two connections
    // sit inside a Connections element.
    xml += "  <Profile>\n    <TargetRefs><TargetRef Id=\"target_" + n +
           "\"/></TargetRefs>\n    <Connections>\n" + connection("internet." + n + ".example") +
           connection("iot." + n + ".example") + "    </Connections>\n  </Profile>\n";
  }
  for (int network = 0; network < targets / 10; ++network) {
    xml += "  <Profile>\n    <TargetRefs>\n";
    // Network 34 refers to target_340 up to target_349. With its own profile, each target is named
    // by two profiles and reaches three connections.
    for (int i = network * 10; i < network * 10 + 10; ++i) {
      xml += "      <TargetRef Id=\"target_" + QByteArray::number(i) + "\"/>\n";
    }
    // Here the connection stands directly under Profile, so the text holds both layouts.
    xml += "    </TargetRefs>\n" +
           connection("shared." + QByteArray::number(network) + ".example") + "  </Profile>\n";
  }
  xml += "</Profiles>\n</Customization>\n";
  return xml;
}

void ours(benchmark::State& state, const QByteArray& xml) {
  for (auto _ : state) {
    auto reader = cosa::COSAReader::parse(xml);
    // Checks the result in each iteration, so a parse that lost rows is reported as an error and
    // not as a good time.
    if (!reader || reader->table().size() != targets) {
      state.SkipWithError("the reader did not give every network");
      // SkipWithError marks the run as failed but does not leave the loop.
      break;
    }
    benchmark::DoNotOptimize(reader);
  }
  // Gives the library the total bytes, from which it works out the rate beside the time.
  state.SetBytesProcessed(state.iterations() * xml.size());
}

void reference(benchmark::State& state, const QByteArray& xml) {
  for (auto _ : state) {
    pugi::xml_document document;
    // load_buffer parses a private copy, so the shared text stays unchanged for the next
    // iteration. Naming the encoding spares pugixml from detecting it.
    const auto parsed = document.load_buffer(xml.constData(), static_cast<size_t>(xml.size()),
                                             pugi::parse_default, pugi::encoding_utf8);
    if (!parsed) {
      state.SkipWithError("pugixml refused the text");
      break;
    }
    benchmark::DoNotOptimize(document);
  }
  state.SetBytesProcessed(state.iterations() * xml.size());
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  // The reader prints its parse time each run; the table below is the figure.
  QLoggingCategory::setFilterRules(QStringLiteral("veyrun.cosa.debug=false"));
  benchmark::Initialize(&argc, argv);
  // Built once, outside the timing. The lambdas registered below hold it by reference, so it has
  // to live until RunSpecifiedBenchmarks returns.
  const QByteArray xml = database();
  std::printf("synthetic APN database: %d targets, %lld bytes\n", targets,
              static_cast<long long>(xml.size()));
  benchmark::RegisterBenchmark("ours/cosa_parse", [&xml](benchmark::State& state) {
    ours(state, xml);
  })->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("reference/cosa_parse", [&xml](benchmark::State& state) {
    reference(state, xml);
  })->Unit(benchmark::kMillisecond);
  veyrun::bench::RunRecorder recorder(veyrun::bench::RunRecorder::Key::function);
  benchmark::RunSpecifiedBenchmarks(&recorder);
  benchmark::Shutdown();
  veyrun::bench::printMatchingRatios(recorder, "time");
  return 0;
}
