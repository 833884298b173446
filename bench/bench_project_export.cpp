// The project export: one project of 2,000 points and 600 photos of 1 MB exported by
// ProjectExportHelper (pauses set to zero), against a plain libzip program that zips the same
// files (the JSON, the coordinate-system file, the CSV and the photos) at the same level.
// Prints the medians and the speed ratio (reference time / our time: above 1 is faster).
#include <zip.h>

#include <random>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLoggingCategory>

#include <benchmark/benchmark.h>
#include <qcoro/qcorotask.h>

#include "RepeatedRuns.h"
#include "RunRecorder.h"
#include "TempFolder.h"
#include "kavo/ui/file/ProjectArchiveContent.h"
#include "kavo/ui/file/ProjectExportHelper.h"

namespace {

constexpr int pointCount = 2000;
// Must not exceed pointCount, because photo i is attached to point i.
constexpr int photoCount = 600;
constexpr qsizetype photoBytes = 1024 * 1024;
constexpr int level = 6;
constexpr int repetitions = 3;

// Builds all input on disk once and holds it for both benchmarks. The folder is the first member
// because path() needs it for everything the constructor writes, and members are destroyed in
// reverse order, so it goes last.
struct Fixture {
  veyrun::bench::TempFolder root{"bench-project-export"};
  kavo::RtkProject project;
  QString documents;
  QString temporary;
  QStringList referenceFiles;  // the archive's sources in entry order
  QStringList referenceNames;

  QString path(const QString& name) const {
    return QDir(QString::fromStdString(root.root().string())).filePath(name);
  }

  Fixture() {
    documents = path("documents");
    temporary = path("temp");
    QDir().mkpath(documents);
    QDir().mkpath(temporary);
    project.projectId = "bench";
    project.name = "bench";
    project.createdAt = QDateTime::fromMSecsSinceEpoch(1710482709123, Qt::UTC);
    const QString cs = path("project/bench/default.cs");
    write(cs, QByteArray(4096, 'c'));
    project.coordinateSystem = kavo::CoordinateSystem{"cs", "default", cs};
    std::mt19937_64 random(58);  // fixed seed: the same photos every run
    // The buffer can start uninitialized because each photo overwrites all of it: 1,048,576 / 8 =
    // 131,072 words of 8 bytes.
    QByteArray photo(photoBytes, Qt::Uninitialized);
    for (int i = 0; i < pointCount; ++i) {
      kavo::CoordPoint p;
      p.id = QStringLiteral("point-%1").arg(i);
      p.name = p.id;
      p.blh = kavo::BlhCoord{30.5 + i * 1e-6, 120.25 + i * 1e-6, 12.5};
      p.enu = kavo::EnuCoord{500000.0 + i, 3380000.0 + i, 12.5};
      project.points.push_back(p);
    }
    for (int i = 0; i < photoCount; ++i) {
      auto* words = reinterpret_cast<std::uint64_t*>(photo.data());
      // Random words leave deflate almost nothing to shrink, so the archive stays close to the 600
      // MB of photos.
      for (qsizetype w = 0; w < photoBytes / 8; ++w) words[w] = random();
      const QString file = path(QStringLiteral("photos/%1/%2.jpg").arg(i).arg(i));
      write(file, photo);
      // Points 0 to 599 get one photo each and the other 1,400 get none. The points must already
      // be in the project here.
      project.points[size_t(i)].imagePaths = {file};
    }
    // The JSON and CSV are made with the app's own functions, and only after the photo paths are
    // set, so they describe the finished project.
    const QString json = path("reference/project_info.json");
    write(json, kavo::ProjectInfo::from(project).toJson().text());
    const QString csv = path("reference/coordinate.csv");
    write(csv, kavo::coordinateTable(project.points, kavo::ExportFormat::all));
    referenceFiles = {json, cs, csv};
    referenceNames = {"project_info.json", "config", "coordinate.csv"};
    // The two lists are parallel: index i in one belongs to index i in the other. With the three
    // files above they reach 603 entries.
    for (const auto& p : project.points) {
      for (const QString& file : p.imagePaths) {
        referenceFiles.append(file);
        referenceNames.append(kavo::photoEntry(p.id, file));
      }
    }
  }

  // Creates missing parent folders first, since QFile does not. A failed open or a short write
  // aborts the program, so no benchmark runs on incomplete input.
  static void write(const QString& file, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(file).path());
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size()) std::abort();
  }
};

// Built on the first call and kept until the program exits. main calls it before any benchmark
// runs, which keeps the costly setup out of the measured time.
Fixture& fixture() {
  static Fixture made;
  return made;
}

void oursExport(benchmark::State& state) {
  Fixture& f = fixture();
  kavo::ProjectExportSettings settings{.documents = f.documents,
                                       .temporary = f.temporary,
                                       .timings = {.afterStart = std::chrono::microseconds(0),
                                                   .afterCreate = std::chrono::milliseconds(0),
                                                   .beforeError = std::chrono::milliseconds(0)},
                                       .compressionLevel = level};
  for (auto _ : state) {
    kavo::ProjectExportHelper helper(f.project, settings);
    std::optional<kavo::ExportInfo> last;
    // Each report overwrites the one before, so after the export last holds the final state, or
    // nothing if no report came.
    QObject::connect(&helper, &kavo::ProjectExportHelper::info,
                     [&](const kavo::ExportInfo& info) { last = info; });
    // Runs the event loop until the export coroutine finishes, so the iteration covers the whole
    // export.
    QCoro::waitFor(helper.start(kavo::ExportFormat::all));
    if (!last || last->state != kavo::ExportState::end) {
      state.SkipWithError("export failed");
      return;
    }
    state.PauseTiming();
    // The finished archive is deleted with the clock stopped; otherwise every iteration would
    // leave another large file in the folder.
    QFile::remove(*last->data);
    state.ResumeTiming();
  }
}

void referenceZip(benchmark::State& state) {
  Fixture& f = fixture();
  const QByteArray archivePath = QFile::encodeName(f.path("reference.zip"));
  for (auto _ : state) {
    int code = 0;
    zip_t* archive = zip_open(archivePath.constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!archive) {
      state.SkipWithError("zip_open failed");
      return;
    }
    // Adding an entry only registers its source, and the archive then owns that source. libzip
    // reads and compresses the files in zip_close, so that call holds nearly all of the measured
    // work and must stay inside the timed part.
    for (qsizetype i = 0; i < f.referenceFiles.size(); ++i) {
      zip_source_t* source =
          zip_source_file(archive, QFile::encodeName(f.referenceFiles[i]).constData(), 0, 0);
      const zip_int64_t index =
          zip_file_add(archive, f.referenceNames[i].toUtf8().constData(), source, ZIP_FL_ENC_UTF_8);
      zip_set_file_compression(archive, zip_uint64_t(index), ZIP_CM_DEFLATE, level);
    }
    if (zip_close(archive) != 0) {
      state.SkipWithError("zip_close failed");
      // A failed zip_close leaves the archive open, so it has to be released by zip_discard, which
      // drops the changes.
      zip_discard(archive);
      return;
    }
    state.PauseTiming();
    QFile::remove(QFile::decodeName(archivePath));
    state.ResumeTiming();
  }
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  // Silences the debug messages of this category, so that logging does not count towards the
  // export time.
  QLoggingCategory::setFilterRules(QStringLiteral("veyrun.kavo.export.debug=false"));
  fixture();
  veyrun::bench::registerRepeated("ours/project export", oursExport, repetitions)
      ->Unit(benchmark::kMillisecond);
  veyrun::bench::registerRepeated("reference/libzip archive", referenceZip, repetitions)
      ->Unit(benchmark::kMillisecond);
  veyrun::bench::initializeInterleaved(argc, argv);
  veyrun::bench::RunRecorder recorder(veyrun::bench::RunRecorder::Key::function);
  benchmark::RunSpecifiedBenchmarks(&recorder);
  benchmark::Shutdown();
  const auto ours = recorder.median("ours/project export");
  const auto reference = recorder.median("reference/libzip archive");
  // Guards against missing results and a division by zero. The medians are times, so the reference
  // is divided by ours: 15,000 ms against 10,000 ms prints 1.500, meaning ours is faster.
  if (ours && reference && *ours > 0) {
    std::printf("median ours %.0f ms, reference %.0f ms\n", *ours, *reference);
    std::printf("ratio ours/project export / reference/libzip archive (speed): %.3f\n",
                *reference / *ours);
  } else {
    std::printf("ratio ours/project export / reference/libzip archive: not measured\n");
  }
  return 0;
}
