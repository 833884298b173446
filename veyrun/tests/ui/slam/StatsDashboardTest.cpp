// The statistics dashboard's figures: the memory rows as written, Linux's memory files read
// from test copies once at once and then every second, and the live hub's counters.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "support/ManualTimerSource.h"
#include "support/TestTimeout.h"
#include "ui/slam/ProcSystemMemory.h"
#include "ui/slam/StatsDashboardController.h"

namespace veyrun {
namespace {

using namespace std::chrono_literals;

// The used figure is total minus free, and both shares are taken of the total: 1000 - 500 gives
// 500.00MB and 50.0%. Amounts always show two decimals, while shares drop a trailing zero but keep
// one decimal. A total of zero gives a share of 0.0% instead of a division by zero.
TEST(LimitMemoryInfoTest, rowsAreWrittenWithTwoDecimalsAndShortestShares) {
  struct Case {
    LimitMemoryInfo info;
    const char* app;
    const char* used;
    const char* total;
  } cases[] = {
      {{.usedByApp = 123.456, .free = 500, .total = 1000},
       "123.46MB, 12.35%",
       "500.00MB, 50.0%",
       "1000.00MB"},
      {{.usedByApp = 0, .free = 2000, .total = 8000},
       "0.00MB, 0.0%",
       "6000.00MB, 75.0%",
       "8000.00MB"},
      {{.usedByApp = 50, .free = 0, .total = 0}, "50.00MB, 0.0%", "0.00MB, 0.0%", "0.00MB"},
      {{.usedByApp = 100, .free = 0, .total = 100},
       "100.00MB, 100.0%",
       "100.00MB, 100.0%",
       "100.00MB"},
      // round(7999.6 - 0.4): the used figure is rounded before its share.
      {{.usedByApp = 1, .free = 2000.4, .total = 8000},
       "1.00MB, 0.01%",
       "6000.00MB, 75.0%",
       "8000.00MB"},
      {{.usedByApp = 1, .free = 1, .total = 3}, "1.00MB, 33.33%", "2.00MB, 66.67%", "3.00MB"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.info.appText(), c.app);
    EXPECT_EQ(c.info.usedText(), c.used);
    EXPECT_EQ(c.info.totalText(), c.total);
  }
  const LimitMemoryInfo kept{.usedByApp = 1, .free = 2, .total = 3};
  // nullopt keeps the old value, so only the middle figure changes, from 2 to 5.
  EXPECT_EQ(kept.copyWith(std::nullopt, 5, std::nullopt),
            (LimitMemoryInfo{.usedByApp = 1, .free = 5, .total = 3}));
}

// Points the reader at files in a temporary folder, so each test decides what the memory files
// say, or that they are missing.
class ProcSystemMemoryTest : public ::testing::Test {
 protected:
  void write(const QString& name, const QByteArray& bytes) {
    QFile file(dir.filePath(name));
    // Truncate lets a test replace a file with shorter content without leaving the old tail
    // behind.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
  }
  ProcSystemMemory::Paths paths() const {
    return {.meminfo = dir.filePath("meminfo"), .statm = dir.filePath("statm")};
  }
  // Only the total and the available memory vary. MemFree stays at 1024 kB on purpose for the
  // checks: a reader taking that line as the free figure would report 1 MB.
  void writeMeminfo(int totalKib, int availableKib) {
    write("meminfo", QStringLiteral("MemTotal:       %1 kB\nMemFree:          1024 kB\n"
                                    "MemAvailable:   %2 kB\nBuffers:          2048 kB\n")
                         .arg(totalKib)
                         .arg(availableKib)
                         .toLatin1());
  }

  QTemporaryDir dir;
};

TEST_F(ProcSystemMemoryTest, readsTotalAvailableAndResidentSetInMegabytes) {
  // 8192000 / 1024 gives 8000 MB and 2048000 / 1024 gives 2000 MB.
  writeMeminfo(8192000, 2048000);
  // statm counts pages and not bytes, so the page size of the running machine is needed; with 4096
  // bytes, 50 MB are 12800 pages.
  const long pageSize = sysconf(_SC_PAGESIZE);
  const long pages = 50 * 1024 * 1024 / pageSize;
  // The resident set is the second field. The first is three times as large, so a reader using the
  // wrong one would report about 150 MB.
  write("statm", QByteArray::number(static_cast<qlonglong>(pages) * 3) + " " +
                     QByteArray::number(static_cast<qlonglong>(pages)) + " 300 4 0 900 0\n");
  ProcSystemMemory memory(paths());
  const SystemMemoryReading reading = memory.read();
  EXPECT_EQ(reading.total, std::optional<double>(8000.0));
  EXPECT_EQ(reading.free, std::optional<double>(2000.0));
  ASSERT_TRUE(reading.usedByApp);
  EXPECT_NEAR(*reading.usedByApp, 50.0, 0.01);
}

TEST_F(ProcSystemMemoryTest, missingFilesOrKeysGiveNoFigures) {
  ProcSystemMemory missing(paths());
  const SystemMemoryReading none = missing.read();
  EXPECT_FALSE(none.total || none.free || none.usedByApp);
  // The same object reads the files written after it was made. MemTotal is absent and MemAvailable
  // is no number, and the valid MemFree must not stand in for either.
  write("meminfo", "MemFree: 1024 kB\nMemAvailable: notanumber kB\n");
  write("statm", "garbage");
  const SystemMemoryReading broken = missing.read();
  EXPECT_FALSE(broken.total || broken.free || broken.usedByApp);
}

TEST_F(ProcSystemMemoryTest, theRealFilesOfThisMachineRead) {
  // Without paths it reads the system's own files, so this test needs Linux.
  ProcSystemMemory memory;
  const SystemMemoryReading reading = memory.read();
  ASSERT_TRUE(reading.total && reading.free && reading.usedByApp);
  EXPECT_GT(*reading.total, *reading.usedByApp);
  EXPECT_GT(*reading.usedByApp, 1.0);
}

TEST_F(ProcSystemMemoryTest, theDashboardReadsAtOnceThenEverySecondAndKeepsItsLastValues) {
  test::ManualTimerSource timers;
  ProcSystemMemory memory(paths());
  Broadcast<LossRateEvent> lossRates;
  StatsDashboardController dashboard({.timers = timers,
                                      .memory = memory,
                                      .lossRates = [&](auto fn) { return lossRates.listen(fn); },
                                      .showMemory = true});
  // Nothing is read before onInit, so the rows start from zeros.
  EXPECT_EQ(dashboard.appMemory(), "0.00MB, 0.0%");
  EXPECT_EQ(dashboard.usedMemory(), "0.00MB, 0.0%");
  writeMeminfo(8192000, 2048000);
  dashboard.onInit();
  EXPECT_EQ(dashboard.usedMemory(), "6000.00MB, 75.0%");
  EXPECT_EQ(dashboard.totalMemory(), "8000.00MB");
  writeMeminfo(8192000, 4096000);
  // One millisecond short of the period, so the changed file must not show yet.
  timers.advance(999ms);
  EXPECT_EQ(dashboard.usedMemory(), "6000.00MB, 75.0%");
  timers.advance(1ms);
  EXPECT_EQ(dashboard.usedMemory(), "4000.00MB, 50.0%");
  // Unreadable, then without a total: the last figures stay.
  QFile::remove(dir.filePath("meminfo"));
  timers.advance(1s);
  write("meminfo", "MemAvailable: 1024000 kB\n");
  timers.advance(1s);
  EXPECT_EQ(dashboard.totalMemory(), "8000.00MB");
  // 1024000 kB are 1000 MB available. Against the kept total of 8000 that leaves 7000 used, or
  // 87.5%: a missing figure keeps its last value while the others go on changing.
  EXPECT_EQ(dashboard.usedMemory(), "7000.00MB, 87.5%");

  EXPECT_EQ(dashboard.receivedPackages(), "0");
  LossRateEvent event;
  // Each update counts one package, so two of them make the dashboard show "2".
  event.update();
  event.update();
  lossRates.add(event);
  ASSERT_TRUE(test::waitUntil([&] { return dashboard.receivedPackages() == "2"; }));
  EXPECT_EQ(dashboard.receivedData(), "0");
  dashboard.onClose();
  EXPECT_EQ(timers.pendingCount(), 0u);
  event.update();
  lossRates.add(event);
  // Gives a listener left behind by onClose the chance to run; the counter has to stay at 2
  // although the event now holds three.
  QCoreApplication::processEvents();
  EXPECT_EQ(dashboard.receivedPackages(), "2");
}

}  // namespace
}  // namespace veyrun
