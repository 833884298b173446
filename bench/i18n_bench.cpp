// Message look-ups through the two-family lookup against a plain
// QHash<QString, QString> look-up of the same texts, and the first registration
// of a whole catalogue. Prints ours ÷ reference as a time ratio.
#include <iostream>
#include <string>

#include <QCoreApplication>
#include <QHash>

#include <qcoro/qcorotask.h>

#include <benchmark/benchmark.h>

#include "RunRecorder.h"
#include "generated/l10n/S.h"
#include "generated/runtime/CatalogueFamily.h"
#include "generated/runtime/MessageRegistry.h"
#include "kavo/generated/l10n/S.h"

namespace {

using AppS = veyrun::l10n::S;
using ModuleS = kavo::l10n::S;
using veyrun::l10n::LocaleId;

const QString getterKey = QStringLiteral("cancel");
const QString methodKey = QStringLiteral("homePageSyncProjectGettingSorties");
const QString sortie = QStringLiteral("SN_001");
const QString done = QStringLiteral("2");
const QString total = QStringLiteral("5");

// Both families loaded in simplified Chinese, as a Chinese user runs the app.
void loadChinese() {
  static const bool loaded = [] {
    const LocaleId locale = LocaleId::fromCodes("zh", {}, QStringLiteral("CN"));
    QCoro::waitFor(AppS::load(locale));
    QCoro::waitFor(ModuleS::load(locale));
    return true;
  }();
  (void)loaded;
}

// The same texts, already filled in, in a plain hash.
const QHash<QString, QString>& referenceTexts() {
  static const QHash<QString, QString> texts = [] {
    loadChinese();
    QHash<QString, QString> hash;
    hash.insert(getterKey, AppS().cancel());
    hash.insert(methodKey, AppS().homePageSyncProjectGettingSorties(sortie, done, total));
    return hash;
  }();
  return texts;
}

void BM_GetterLookup(benchmark::State& state) {
  loadChinese();
  const AppS s;
  for (auto _ : state) benchmark::DoNotOptimize(s.cancel());
}
BENCHMARK(BM_GetterLookup);

void BM_GetterReferenceHash(benchmark::State& state) {
  const auto& texts = referenceTexts();
  for (auto _ : state) benchmark::DoNotOptimize(texts.value(getterKey));
}
BENCHMARK(BM_GetterReferenceHash);

void BM_ThreeArgumentLookup(benchmark::State& state) {
  loadChinese();
  const AppS s;
  for (auto _ : state) {
    benchmark::DoNotOptimize(s.homePageSyncProjectGettingSorties(sortie, done, total));
  }
}
BENCHMARK(BM_ThreeArgumentLookup);

void BM_ThreeArgumentReferenceHash(benchmark::State& state) {
  const auto& texts = referenceTexts();
  for (auto _ : state) benchmark::DoNotOptimize(texts.value(methodKey));
}
BENCHMARK(BM_ThreeArgumentReferenceHash);

// A catalogue is built once per run, on its first registration, so only one
// iteration can measure it: the English one, whole (every key), which nothing
// before this touches.
void BM_FirstRegistration(benchmark::State& state) {
  std::size_t keys = 0;
  for (auto _ : state) {
    veyrun::l10n::MessageRegistry registry;
    veyrun::l10n::CatalogueFamily family(registry, 0, AppS::catalogueTable());
    benchmark::DoNotOptimize(QCoro::waitFor(family.initializeMessages(QStringLiteral("en"))));
    keys = family.findExact(QStringLiteral("en"))->messages().size();
  }
  state.counters["keys"] = static_cast<double>(keys);
}
BENCHMARK(BM_FirstRegistration)->Iterations(1)->Unit(benchmark::kMicrosecond);

// The Spanish catalogue's first registration, whole, and beside it a plain hash
// filled with the same 811 keys and texts: the table build against the least a
// first look-up could cost.
void BM_FirstRegistrationSpanish(benchmark::State& state) {
  std::size_t keys = 0;
  for (auto _ : state) {
    veyrun::l10n::MessageRegistry registry;
    veyrun::l10n::CatalogueFamily family(registry, 0, AppS::catalogueTable());
    benchmark::DoNotOptimize(QCoro::waitFor(family.initializeMessages(QStringLiteral("es"))));
    keys = family.findExact(QStringLiteral("es"))->messages().size();
  }
  state.counters["keys"] = static_cast<double>(keys);
}
BENCHMARK(BM_FirstRegistrationSpanish)->Iterations(1)->Unit(benchmark::kMicrosecond);

void BM_SpanishReferenceHash(benchmark::State& state) {
  QList<std::pair<QString, QString>> pairs;
  {
    veyrun::l10n::MessageRegistry registry;
    veyrun::l10n::CatalogueFamily family(registry, 0, AppS::catalogueTable());
    QCoro::waitFor(family.initializeMessages(QStringLiteral("es")));
    const auto& messages = family.findExact(QStringLiteral("es"))->messages();
    for (auto it = messages.begin(); it != messages.end(); ++it) {
      pairs.append({it.key(), it.key() + QStringLiteral(" text")});
    }
  }
  for (auto _ : state) {
    QHash<QString, QString> hash;
    for (const auto& [key, text] : pairs) hash.insert(key, text);
    benchmark::DoNotOptimize(hash);
  }
  state.counters["keys"] = static_cast<double>(pairs.size());
}
BENCHMARK(BM_SpanishReferenceHash)->Unit(benchmark::kMicrosecond);

// Registration once the catalogue exists: what every later language change costs.
void BM_LaterRegistration(benchmark::State& state) {
  for (auto _ : state) {
    veyrun::l10n::MessageRegistry registry;
    veyrun::l10n::CatalogueFamily family(registry, 0, AppS::catalogueTable());
    benchmark::DoNotOptimize(QCoro::waitFor(family.initializeMessages(QStringLiteral("en"))));
  }
}
BENCHMARK(BM_LaterRegistration)->Unit(benchmark::kMicrosecond);

void printRatio(const veyrun::bench::RunRecorder& recorder, const std::string& ours,
                const std::string& reference) {
  if (const auto ratio = recorder.ratio(ours, reference)) {
    std::cout << ours << " / " << reference << " = " << *ratio << "\n";
  }
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  veyrun::bench::RunRecorder recorder(veyrun::bench::RunRecorder::Key::full);
  benchmark::RunSpecifiedBenchmarks(&recorder);
  printRatio(recorder, "BM_GetterLookup", "BM_GetterReferenceHash");
  printRatio(recorder, "BM_ThreeArgumentLookup", "BM_ThreeArgumentReferenceHash");
  printRatio(recorder, "BM_FirstRegistrationSpanish/iterations:1", "BM_SpanishReferenceHash");
  benchmark::Shutdown();
  return 0;
}
