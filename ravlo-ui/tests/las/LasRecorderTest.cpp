/*
 * Tests the recorder from outside: clouds go in through enqueue, the destructor writes what is
 * still queued, and the file is read back by readLas or by a loaders.gl script. One test kills a
 * recording child process and judges its system call trace instead. Others cover the bounded
 * queue, the log lines and paths that cannot be written. LasSlotTest goes through the C functions,
 * which share the saver slot in ViewerState, so its pushes hold saverSlotMutex.
 */
#include "las/LasRecorder.h"

#include <cjson/cJSON.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cctype>
#include <csignal>
#include <cstring>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "BuildPath.h"
#include "LasFile.h"
#include "TimeFactor.h"
#include "app/ViewerSeams.h"
#include "app/ViewerState.h"
#include "cloud/DataPath.h"
#include "include/ravlo_ui.h"
#include "support/StdoutCapture.h"
#include "support/TempDir.h"

namespace ravlo {
namespace {

using testing::lineCloud;
using testing::readLas;
using testing::StdoutCapture;
using testing::TempDir;

// Polls every 5 ms and looks at the condition before the deadline, so one that turns true during
// the last sleep still counts.
bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) {
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

std::size_t countOf(const std::string& text, const std::string& line) {
  std::size_t n = 0;
  // The search resumes one character past the start of a match, so overlapping matches count too.
  for (auto at = text.find(line); at != std::string::npos; at = text.find(line, at + 1)) {
    ++n;
  }
  return n;
}

// What the loaders.gl script made of a file. Only a reader that is not installed may skip the
// check: one that runs and fails is a failure of the file.
struct ReaderRun {
  bool installed = false;
  // Empty when json holds the reader's answer.
  std::string failure;
  // Owns the whole tree, so items looked up in it must not be used after it is gone.
  std::unique_ptr<cJSON, decltype(&cJSON_Delete)> json{nullptr, cJSON_Delete};
};

ReaderRun readWithLoadersGl(const std::string& path, const TempDir& dir) {
  ReaderRun run;
  run.installed = std::filesystem::exists(LAS_READER_MODULES) &&
                  std::system("command -v node > /dev/null 2>&1") == 0;
  if (!run.installed) {
    return run;
  }
  // popen hands back a single stream, and stdout must hold nothing but the JSON, so the error text
  // goes to a file.
  const std::filesystem::path errors = dir.path() / "reader.err";
  const std::string command =
      std::string("node '") + LAS_READER_SCRIPT + "' '" + path + "' 2> '" + errors.string() + "'";
  std::unique_ptr<FILE, decltype(&pclose)> pipe(popen(command.c_str(), "r"), pclose);
  if (!pipe) {
    run.failure = "cannot start: " + command;
    return run;
  }
  std::string out;
  std::array<char, 65536> chunk{};
  // A count of 0, at the end of the output or on an error, ends the loop. Only n bytes are
  // appended because a chunk may be partly filled.
  while (const std::size_t n = std::fread(chunk.data(), 1, chunk.size(), pipe.get())) {
    out.append(chunk.data(), n);
  }
  // Closed by hand to get the exit status, and released first so that the deleter does not close
  // it again. pclose waits for the reader, so its error file is complete when read below.
  const int status = pclose(pipe.release());
  std::ifstream errorText(errors);
  const std::string stderrText((std::istreambuf_iterator<char>(errorText)),
                               std::istreambuf_iterator<char>());
  if (status != 0) {
    // A reader ended by a signal has no exit code, so WEXITSTATUS is used only where WIFEXITED
    // holds.
    run.failure =
        (WIFEXITED(status) ? "the reader exited with " + std::to_string(WEXITSTATUS(status))
                           : std::string("the reader did not exit normally")) +
        ": " + stderrText;
    return run;
  }
  run.json.reset(cJSON_Parse(out.c_str()));
  // cJSON_Parse returns null for malformed text, so a reader that exits with 0 can still fail
  // here.
  if (!run.json) {
    run.failure = "the reader printed no JSON: " + out + stderrText;
  }
  return run;
}

// A missing name gives an empty vector, as the loop macro passes over a null array; the
// comparisons and size checks of the caller then fail.
std::vector<double> numbers(const cJSON* json, const char* name) {
  std::vector<double> out;
  const cJSON* item = nullptr;
  cJSON_ArrayForEach(item, cJSON_GetObjectItemCaseSensitive(json, name)) {
    out.push_back(item->valuedouble);
  }
  return out;
}

// The name must be present, since the lookup returns null for a missing one.
double number(const cJSON* json, const char* name) {
  return cJSON_GetObjectItemCaseSensitive(json, name)->valuedouble;
}

TEST(LasRecorderTest, IndependentReaderSeesBothClouds) {
  TempDir dir;
  const std::string path = (dir.path() / "cross.las").string();
  const CloudPtr first = lineCloud(100, -2.0f, 0.0373f);
  const CloudPtr second = lineCloud(50, 3.0f, 0.1111f);
  {
    LasRecorder recorder(path);
    recorder.enqueue(first);
    // The file appears once the recorder has started on the first cloud, so the second is added to
    // a recording under way.
    ASSERT_TRUE(waitUntil([&] { return std::filesystem::exists(path); },
                          veyrun_test::scaled(std::chrono::seconds(60))));
    recorder.enqueue(second);
  }
  const ReaderRun read = readWithLoadersGl(path, dir);
  if (!read.installed) {
    GTEST_SKIP() << "node with @loaders.gl/las is not installed (scripts/install-deps)";
  }
  ASSERT_EQ(read.failure, "");
  const auto& json = read.json;
  EXPECT_STREQ(cJSON_GetObjectItem(json.get(), "version")->valuestring, "1.2");
  EXPECT_EQ(number(json.get(), "headerSize"), 227);
  EXPECT_EQ(number(json.get(), "pointsOffset"), 227);
  EXPECT_EQ(number(json.get(), "vlrCount"), 0);
  EXPECT_EQ(number(json.get(), "pointsFormatId"), 1);
  EXPECT_EQ(number(json.get(), "pointsStructSize"), 28);
  EXPECT_EQ(number(json.get(), "pointsCount"), 150);
  // Each point counts as a first return, so the first slot equals the total.
  EXPECT_EQ(numbers(json.get(), "pointsByReturn"), (std::vector<double>{150, 0, 0, 0, 0}));
  EXPECT_EQ(numbers(json.get(), "scale"), (std::vector<double>{0.001, 0.001, 0.001}));
  EXPECT_EQ(numbers(json.get(), "offset"), (std::vector<double>{0, 0, 0}));

  std::vector<double> expected;
  std::array<double, 3> low{1e9, 1e9, 1e9};
  std::array<double, 3> high{-1e9, -1e9, -1e9};
  for (const CloudPtr& cloud : {first, second}) {
    for (const Point& p : cloud->points) {
      const std::array<float, 3> xyz{p.x, p.y, p.z};
      for (std::size_t a = 0; a < 3; ++a) {
        // The file stores whole steps of 0.001, so the expected values and bounds are rounded
        // likewise: the second point's x of -1.9627 is -1962.7 steps, stored as -1963 and read
        // back as -1.963.
        const double rounded = std::round(static_cast<double>(xyz[a]) / 0.001) * 0.001;
        expected.push_back(rounded);
        low[a] = std::min(low[a], rounded);
        high[a] = std::max(high[a], rounded);
      }
    }
  }
  const auto positions = numbers(json.get(), "positions");
  // The positions are flat, x, y, z per point in the order of the clouds, so 150 points give 450
  // values.
  ASSERT_EQ(positions.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_NEAR(positions[i], expected[i], 1e-9) << "value " << i;
  }
  const auto mins = numbers(json.get(), "mins");
  const auto maxs = numbers(json.get(), "maxs");
  ASSERT_EQ(mins.size(), 3u);
  ASSERT_EQ(maxs.size(), 3u);
  for (std::size_t a = 0; a < 3; ++a) {
    EXPECT_NEAR(mins[a], low[a], 1e-9);
    EXPECT_NEAR(maxs[a], high[a], 1e-9);
  }
}

TEST(LasRecorderTest, StopWritesWhatIsStillQueued) {
  TempDir dir;
  const auto path = dir.path() / "drain.las";
  {
    // The inner scope ends the recorder before the file is read, so its destructor must have
    // written all ten clouds.
    LasRecorder recorder(path.string());
    for (int i = 0; i < 10; ++i) {
      recorder.enqueue(lineCloud(7, static_cast<float>(i), 0.001f));
    }
  }
  const auto las = readLas(path);
  ASSERT_TRUE(las);
  EXPECT_EQ(las->count, 70u);
  EXPECT_EQ(las->records.size(), 70u);
}

TEST(LasRecorderTest, FullQueueDropsTheOldestAndSaysHowMany) {
  TempDir dir;
  const auto path = dir.path() / "bound.las";
  StdoutCapture capture;
  {
    LasRecorder recorder(path.string());
    // Well before the first 100 ms pass.
    for (int i = 0; i < 70; ++i) {
      recorder.enqueue(lineCloud(1, static_cast<float>(i), 0.0f));
    }
  }
  const std::string log = capture.stop();
  const auto las = readLas(path);
  ASSERT_TRUE(las);
  // 70 clouds meet room for 65, so clouds 0 to 4 are dropped and the first record comes from cloud
  // 5, whose x of 5.0 is stored as 5000.
  ASSERT_EQ(las->count, 65u);
  EXPECT_EQ(las->xyz(0)[0], 5000);
  EXPECT_NE(log.find("dropped 5 clouds"), std::string::npos) << log;
}

// A recording under pressure says what it dropped while it goes on, not only at a stop that
// may never come.
TEST(LasRecorderTest, DropsAreLoggedWhileTheRecordingGoesOn) {
  TempDir dir;
  const auto path = dir.path() / "pressure.las";
  StdoutCapture capture;
  // Lives until the end of the test, so the line awaited below cannot come from a stop.
  LasRecorder recorder(path.string());
  for (int i = 0; i < 70; ++i) {
    recorder.enqueue(lineCloud(1, static_cast<float>(i), 0.0f));
  }
  const std::string line = "dropped 5 clouds of " + path.string() + " so far";
  EXPECT_TRUE(waitUntil([&] { return capture.text().find(line) != std::string::npos; },
                        veyrun_test::scaled(std::chrono::milliseconds(10000))))
      << capture.text();
  EXPECT_TRUE(recorder.isRunning());
}

// Run as a child by the power-cut test: records clouds until it is killed.
TEST(LasRecorderChild, recordsUntilKilled) {
  // The power-cut test sets this variable in the process it forks; an ordinary run has none and
  // skips.
  const char* file = std::getenv("RAVLO_LAS_CHILD_FILE");
  if (file == nullptr) {
    GTEST_SKIP() << "only run as the power-cut test's child";
  }
  {
    // The parent needs this pid because the process it forked is strace, not this one. The inner
    // scope closes the file, so the pid is written out before the recording starts.
    std::ofstream pid(std::string(file) + ".pid");
    pid << ::getpid() << '\n';
  }
  LasRecorder recorder(file);
  // A limit of its own, so that the child ends even if nobody kills it.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  for (int i = 0; std::chrono::steady_clock::now() < until; ++i) {
    // 20000 points make 560 kB of records, so the parent's 40 MB need at least 72 clouds.
    recorder.enqueue(lineCloud(20000, static_cast<float>(i % 1000), 0.001f));
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

// Bytes of an strace string argument printed with -xx ("\x4c\x41...").
std::vector<std::uint8_t> traceBytes(const std::string& line) {
  std::vector<std::uint8_t> bytes;
  const auto open = line.find('"');
  // A byte takes four characters, so the loop steps by 4: \x4c gives 76. The closing quote, or
  // anything else that is not an escape, ends it.
  for (auto at = open + 1; at + 4 <= line.size() && line.compare(at, 2, "\\x") == 0; at += 4) {
    bytes.push_back(static_cast<std::uint8_t>(std::stoul(line.substr(at + 2, 2), nullptr, 16)));
  }
  return bytes;
}

// A recording killed while it runs, its system calls read as a power cut would judge them:
// the kernel may write any cached page at any moment, so a header rewritten into the cache
// must count only records that a sync before it put on the disk.
TEST(LasRecorderTest, AHeaderNeverCountsRecordsThatWereNotOnDiskBeforeIt) {
  if (std::system("command -v strace > /dev/null 2>&1") != 0) {
    GTEST_FAIL() << "strace is missing (scripts/install-deps)";
  }
  TempDir dir;
  const auto las = dir.path() / "cut.las";
  const auto trace = dir.path() / "cut.strace";
  // Resolved here because in another process /proc/self/exe names that process's own program,
  // which would be strace.
  const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  const pid_t tracer = ::fork();
  ASSERT_GE(tracer, 0);
  // The child turns into strace, which follows threads (-f), shows the path behind a descriptor
  // (-y) and prints strings in hex (-xx). A limit of 256 keeps the 227 header bytes whole. Should
  // the exec fail, _exit leaves without running the parent's cleanup twice.
  if (tracer == 0) {
    ::setenv("RAVLO_LAS_CHILD_FILE", las.c_str(), 1);
    ::execlp("strace", "strace", "-f", "-y", "-xx", "-s", "256", "-o", trace.c_str(), "-e",
             "trace=pwrite64,fdatasync,fsync", self.c_str(),
             "--gtest_filter=LasRecorderChild.recordsUntilKilled", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  const auto pidFile = las.string() + ".pid";
  ASSERT_TRUE(waitUntil(
      [&] {
        std::error_code error;
        // The error_code form keeps a file that does not exist yet from throwing inside the poll.
        const auto size = std::filesystem::file_size(las, error);
        return std::filesystem::exists(pidFile) && !error && size > 40e6;
      },
      veyrun_test::scaled(std::chrono::milliseconds(60000))));
  pid_t recorder = 0;
  std::ifstream(pidFile) >> recorder;
  // kill with pid 0 would signal the test's own process group, so a pid that could not be read
  // must end the test here.
  ASSERT_GT(recorder, 0);
  ::kill(recorder, SIGKILL);
  // strace ends after the process it traces, so the trace is complete once waitpid returns.
  int status = 0;
  ::waitpid(tracer, &status, 0);

  std::ifstream lines(trace);
  // -xx prints the path behind the descriptor hex-escaped too.
  std::string name = "<";
  // The path that strace shows for a descriptor has its links resolved, so the name to look for
  // must be canonical too.
  for (const unsigned char c : std::filesystem::canonical(las).string()) {
    static constexpr char digits[] = "0123456789abcdef";
    name += {'\\', 'x', digits[c >> 4], digits[c & 15]};
  }
  name += ">";
  // writtenEnd is the furthest byte reached by a finished record write, and syncedEnd is that mark
  // at the last successful sync. Only what lies below syncedEnd can be counted on after a power
  // cut.
  std::uint64_t writtenEnd = 0;
  std::uint64_t syncedEnd = 0;
  std::size_t headers = 0;
  std::size_t syncs = 0;
  for (std::string line; std::getline(lines, line);) {
    // An unfinished line carries no result yet, so it proves neither a write nor a sync.
    if (line.find(name) == std::string::npos || line.find("unfinished") != std::string::npos) {
      continue;
    }
    if (line.find("fdatasync(") != std::string::npos || line.find("fsync(") != std::string::npos) {
      if (line.find(") = 0") != std::string::npos) {
        // A sync vouches for what was written before it; records written later stay beyond the
        // mark until the next one.
        syncedEnd = writtenEnd;
        ++syncs;
      }
      continue;
    }
    const auto call = line.find("pwrite64(");
    if (call == std::string::npos) {
      continue;
    }
    // pwrite64(fd<name>, "...", length, offset) = written
    const auto result = line.rfind(") = ");
    // The offset is the last argument, so it is looked for backwards from the result.
    const auto comma = line.rfind(", ", result);
    const std::uint64_t offset = std::stoull(line.substr(comma + 2, result - comma - 2));
    if (offset >= LasWriter::headerSize) {
      // A call the kill cut short ends in "= ?": no sync can follow it.
      const std::string written = line.substr(result + 4);
      if (!written.empty() && std::isdigit(static_cast<unsigned char>(written.front()))) {
        // The result is what was really written, which may be less than the length asked for.
        // 560000 bytes at offset 227 move the mark to 560227.
        writtenEnd = std::max<std::uint64_t>(writtenEnd, offset + std::stoull(written));
      }
      continue;
    }
    const auto header = traceBytes(line.substr(call));
    // The count fills bytes 107 to 110, so at least 111 bytes must have been traced.
    ASSERT_GE(header.size(), 111u) << line;
    std::uint32_t count = 0;
    std::memcpy(&count, header.data() + 107, 4);
    ++headers;
    // A header that counts nothing makes no claim about the disk.
    if (count == 0) {
      continue;
    }
    // A count of 20000 claims 227 + 20000 * 28 = 560227 bytes, so the last sync must have reached
    // at least that far.
    EXPECT_LE(LasWriter::headerSize + std::uint64_t{count} * LasWriter::recordLength, syncedEnd)
        << "header " << headers << " counts " << count << " points; only " << syncedEnd
        << " bytes were synced before it";
    if (::testing::Test::HasFailure()) {
      break;
    }
  }
  // Without these two checks, a trace in which no line matched would pass with nothing tested.
  EXPECT_GT(headers, 1u);
  EXPECT_GT(syncs, 0u);
  // And the killed file as it stands reads whole up to its count.
  const auto kept = readLas(las);
  ASSERT_TRUE(kept);
  EXPECT_GT(kept->count, 0u);
  // Records beyond the count are expected: they were written but not yet committed when the kill
  // came.
  EXPECT_LE(kept->count, kept->records.size());
}

TEST(LasRecorderTest, NoCloudNoFile) {
  TempDir dir;
  const auto path = dir.path() / "none.las";
  {
    LasRecorder recorder(path.string());
    // Running does not mean that a file exists; it is created for the first cloud.
    EXPECT_TRUE(recorder.isRunning());
  }
  EXPECT_FALSE(std::filesystem::exists(path));
}

TEST(LasRecorderTest, EmptyPathWritesOutputLasInTheWorkingFolder) {
  TempDir dir;
  const auto before = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());
  {
    LasRecorder recorder("");
    recorder.enqueue(lineCloud(3, 0.0f, 1.0f));
  }
  // The working folder belongs to the whole process, so a change left in place would reach later
  // tests.
  std::filesystem::current_path(before);
  const auto las = readLas(dir.path() / "output.las");
  ASSERT_TRUE(las);
  EXPECT_EQ(las->count, 3u);
}

TEST(LasRecorderTest, MissingFolderLogsPerCloudAndKeepsRecording) {
  TempDir dir;
  const auto path = dir.path() / "missing" / "a.las";
  StdoutCapture capture;
  {
    LasRecorder recorder(path.string());
    recorder.enqueue(lineCloud(3, 0.0f, 1.0f));
    recorder.enqueue(lineCloud(3, 0.0f, 1.0f));
    EXPECT_TRUE(recorder.isRunning());
  }
  const std::string log = capture.stop();
  // Two lines for two clouds show that opening is tried again for the next cloud and that a
  // failure does not end the recording.
  EXPECT_EQ(countOf(log, "Unable to open or create LAS file.\n"), 2u) << log;
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "missing"));
}

TEST(LasRecorderTest, WriteErrorStopsRecordingWithOneLine) {
  StdoutCapture capture;
  // This device can be opened but refuses writes, so the recorder gets past the open and fails at
  // its first write.
  LasRecorder recorder("/dev/full");
  recorder.enqueue(lineCloud(3, 0.0f, 1.0f));
  EXPECT_TRUE(waitUntil([&] { return !recorder.isRunning(); },
                        veyrun_test::scaled(std::chrono::seconds(60))));
  recorder.enqueue(lineCloud(3, 0.0f, 1.0f));
  EXPECT_FALSE(recorder.isRunning());
  // Leaves time for further passes, in which a second line would show up.
  std::this_thread::sleep_for(std::chrono::milliseconds(250));
  const std::string log = capture.stop();
  EXPECT_EQ(countOf(log, "LAS recording stopped"), 1u) << log;
}

// The C interface's slot: start replaces, stop closes; pushes go to whatever the slot holds.
class LasSlotTest : public ::testing::Test {
 protected:
  LasSlotTest() { installDataPath(); }
  ~LasSlotTest() override {
    // The dir member is destroyed after this body, so the saver must have closed its file by then.
    apiStopSaveLasData();
    setPcManagerFactory({});
    setViewerWorkersFactory({});
    setLasSaverFactory({});
  }
  static void start(const std::filesystem::path& path) {
    // A named string keeps the buffer alive during the call; the length leaves out the terminator.
    const std::string text = path.string();
    apiStartSaveLasData(text.c_str(), static_cast<std::int32_t>(text.size()));
  }
  static void push(std::size_t points) {
    ViewerState& state = viewerState();
    // Held from the check to the end of enqueue, so that the slot cannot change hands in between.
    // With no running saver the cloud is simply not recorded.
    const std::lock_guard lock(state.saverSlotMutex);
    if (state.saver && state.saver->isRunning()) {
      state.saver->enqueue(lineCloud(points, 1.0f, 0.01f));
    }
  }
  TempDir dir;
};

TEST_F(LasSlotTest, StartAgainClosesTheFirstFileAndRestartsTheSamePath) {
  const auto a = dir.path() / "a.las";
  const auto b = dir.path() / "b.las";
  start(a);
  EXPECT_TRUE(apiGetSavaLasDataState());
  push(10);
  start(b);
  push(4);
  // start(b) has already closed the first file, so it reads back whole without a stop.
  auto lasA = readLas(a);
  ASSERT_TRUE(lasA);
  EXPECT_EQ(lasA->count, 10u);
  EXPECT_EQ(lasA->records.size(), 10u);
  apiStopSaveLasData();
  EXPECT_FALSE(apiGetSavaLasDataState());
  EXPECT_EQ(readLas(b)->count, 4u);

  start(a);
  push(2);
  apiStopSaveLasData();
  lasA = readLas(a);
  ASSERT_TRUE(lasA);
  EXPECT_EQ(lasA->count, 2u);
  // Exactly two records: the ten of the earlier recording are gone, not added to or left as a
  // tail.
  EXPECT_EQ(lasA->fileSize, 227u + 2u * 28u);
}

TEST_F(LasSlotTest, StartStopAndPushFromSeveralThreadsLeaveConsistentFiles) {
  std::vector<std::jthread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([this, t] {
      // Fixed seeds repeat each thread's own sequence from run to run, though the interleaving
      // still varies.
      std::mt19937 random(static_cast<unsigned>(t) * 7919u + 1u);
      for (int i = 0; i < 40; ++i) {
        // Two of the four values push, so pushes come about as often as starts and stops together.
        switch (random() % 4) {
          case 0:
            // Four threads share three names, so the same path is opened again and again.
            start(dir.path() / ("f" + std::to_string(random() % 3) + ".las"));
            break;
          case 1:
            apiStopSaveLasData();
            break;
          default:
            push(1 + random() % 50);
            (void)apiGetSavaLasDataState();
        }
      }
    });
  }
  // Destroying a jthread joins it, so no start can follow the final stop below.
  threads.clear();
  apiStopSaveLasData();
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    const auto las = readLas(entry.path());
    ASSERT_TRUE(las) << entry.path();
    // An exact match means that there is no torn record and none that the header fails to count.
    EXPECT_EQ(las->fileSize, 227u + std::uintmax_t{las->count} * 28u) << entry.path();
  }
}

}  // namespace
}  // namespace ravlo
