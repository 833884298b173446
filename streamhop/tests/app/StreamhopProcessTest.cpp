// The built relay run as a child process in a temporary working folder.
#include <signal.h>

#include <optional>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include "BuildPath.h"
#include "RelayDeployment.h"
#include "TimeFactor.h"

namespace streamhop {
namespace {

// Never printed or logged: every output is searched for it.
constexpr const char* linkCode = "Qx9k123456";

// The smallest settings the cmd rows start with: no ports, no destinations and no protocol type.
// The row that uses it gives the protocol type on the command line with
// -protocol_connection_type=tcp.
constexpr const char* validConfig =
    "server:\n  deviceSn: FILE-SN\n  secret: file-code\nrelay:\n"
    "  videoConnectionType: udp\n";

// Both connection types, all four ports and both destinations are set; only the local addresses
// are left out. The bad-setting row below replaces the exact text "videoConnectionType: udp" in
// it, so rewording that part would turn the replacement into a no-op and the row would run with
// good settings.
constexpr const char* fullConfig =
    "server:\n  deviceSn: FILE-SN\n  secret: file-code\nrelay:\n"
    "  videoConnectionType: udp\n  videoLocalPort: 5000\n  videoDesIp: 127.0.0.1\n"
    "  videoDesPort: 6000\n  protocolConnectionType: tcp\n  protocolLocalPort: 5001\n"
    "  protocolDesIp: 127.0.0.1\n  protocolDesPort: 6001\n";

// run() writes this text to a file and names that file in the child's environment. The address
// inside it is on the loopback interface.
const std::string testDeployment = veyrun_test::loopbackRelayDeployment("tcp://127.0.0.1:1");

// One row of the table below. The rows are brace-initialised by position, so a new field or a
// changed order must be carried through every row, and two neighbours of the same type can be
// swapped without a compiler error.
struct ProcessCase {
  const char* name;
  QStringList arguments;
  // Unset and empty differ: {} writes no file at all, while QByteArray("") creates an empty
  // config.yaml, which the relay accepts.
  std::optional<QByteArray> config;  // "config.yaml" in the working folder
  std::optional<QByteArray> environmentSecret;
  int stopSignal;  // 0: the relay ends by itself
  // Compared with RunResult::status, where -1 stands for an abnormal end. A relay that crashes
  // therefore fails a row that expects 0.
  int status;
  QStringList outLines;       // plain (non-record) standard output lines, in order
  // Each text is looked for on its own, so neither their order nor what stands between them is
  // checked.
  QStringList errContains;    // texts that standard error holds
  // Compared as a complete list, so an extra dated line fails the row. An empty list skips the
  // check and does not demand that there are no dated lines.
  QStringList errDatedLines;  // lines after the date-and-time prefix, in order
  // True demands exactly one file in log/log; false demands that the log folder was not even
  // created.
  bool logFile;
};

// Status starts at -1, which no normal exit gives, so a result that was never filled in cannot
// pass for success.
struct RunResult {
  int status = -1;
  QString out;
  QString err;
};

// GoogleTest builds a new fixture object for each row, so each relay run gets two new temporary
// folders. No configuration or log of one row can reach another, and the folders are removed with
// the fixture.
class StreamhopProcessTest : public ::testing::TestWithParam<ProcessCase> {
 protected:
  // Prepares both folders, starts the relay, optionally waits for its start message and signals
  // it, then collects status and output. The checks inside are EXPECT and not ASSERT because
  // GoogleTest's ASSERT macros return without a value, which does not compile in a function that
  // returns a RunResult.
  RunResult run(const ProcessCase& row) {
    QFile deployment(home.filePath("deploy.yaml"));
    EXPECT_TRUE(deployment.open(QIODevice::WriteOnly));
    deployment.write(testDeployment.c_str());
    // This QFile lives until the function ends, so it must be closed here: the bytes still in its
    // buffer would otherwise not be on disk when the child reads them. fileName() below still
    // works after the close.
    deployment.close();
    if (row.config) {
      // The enclosing block ends this QFile before the relay starts, and its destructor closes and
      // flushes it. Moving the declaration out of the block would need an explicit close.
      QFile config(work.filePath("config.yaml"));
      EXPECT_TRUE(config.open(QIODevice::WriteOnly));
      config.write(*row.config);
    }
    // Starts from the caller's environment and not from an empty one, so that settings the child
    // needs to load and run, such as library search paths, are kept.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("STREAMHOP_DEPLOYMENT", deployment.fileName());
    // Points the per-user folders into the temporary home, so that what the child looks up through
    // these variables does not depend on the account that runs the tests.
    environment.insert("HOME", home.path());
    environment.insert("XDG_CONFIG_HOME", home.filePath("config"));
    // Removed before the optional insert: a value set in the developer's own shell would otherwise
    // reach rows that expect the missing-parameter message.
    environment.remove("STREAMHOP_SECRET");
    if (row.environmentSecret) environment.insert("STREAMHOP_SECRET", *row.environmentSecret);

    QProcess relay;
    relay.setProcessEnvironment(environment);
    relay.setWorkingDirectory(work.path());
    relay.start(STREAMHOP_EXE, row.arguments);
    EXPECT_TRUE(relay.waitForStarted(veyrun_test::scaledMs(5000)));
    QByteArray out;
    if (row.stopSignal != 0) {
      const QDeadlineTimer deadline(15000);
      // Ends at the first of three events: the start message, the deadline, or the relay's exit.
      // Output is gathered in one buffer because the message can arrive split over several reads,
      // and the newline in the searched text makes sure the whole line is there. The 100 ms wait
      // only bounds how long one pass blocks.
      while (!out.contains("启动成功\n") && !deadline.hasExpired() &&
             relay.state() == QProcess::Running) {
        relay.waitForReadyRead(100);
        out += relay.readAllStandardOutput();
      }
      EXPECT_TRUE(out.contains("启动成功\n")) << out.toStdString();
      ::kill(static_cast<pid_t>(relay.processId()), row.stopSignal);
    }
    if (!relay.waitForFinished(veyrun_test::scaledMs(15000))) relay.kill();
    // Appends and does not assign, because the loop above has already taken the earlier part of
    // the output out of QProcess.
    out += relay.readAllStandardOutput();
    RunResult result;
    // exitCode() has a meaning only after a normal exit, so a relay ended by a signal it did not
    // handle is reported as -1. The rows with a stop signal expect 0, which means the relay must
    // catch the signal and return by itself.
    result.status = relay.exitStatus() == QProcess::NormalExit ? relay.exitCode() : -1;
    result.out = QString::fromUtf8(out);
    result.err = QString::fromUtf8(relay.readAllStandardError());
    return result;
  }

  // Returns bare names, not paths, and an empty list when the folder does not exist, so it can be
  // called for rows that expect no log.
  QStringList logFiles() const { return QDir(work.filePath("log/log")).entryList(QDir::Files); }
  // Joins the text of the log files for the secret search. Without a log the result is empty and
  // the search passes trivially.
  QString logs() const {
    QString text;
    for (const QString& name : logFiles()) {
      QFile file(QDir(work.filePath("log/log")).filePath(name));
      if (file.open(QIODevice::ReadOnly)) text += QString::fromUtf8(file.readAll());
    }
    return text;
  }

  QTemporaryDir work;
  QTemporaryDir home;
};

// Keeps the lines a person reads and drops the structured ones. A line counts as a record only if
// it parses as a JSON object, so a bare number or a JSON array stays in the list and would fail
// the exact comparison.
QStringList plainLines(const QString& out) {
  QStringList lines;
  for (const QString& line : out.split('\n', Qt::SkipEmptyParts)) {
    // The link's progress lines race the stop signal; their own tests read them.
    if (line.startsWith("link_trouble=")) continue;
    if (!QJsonDocument::fromJson(line.toUtf8()).isObject()) lines << line;
  }
  return lines;
}

// One body serves all rows: it runs the relay, compares status and output, checks the log folder,
// and last searches everything the relay produced for secrets.
TEST_P(StreamhopProcessTest, ExitStatusOutputAndLog) {
  const ProcessCase& row = GetParam();
  const RunResult result = run(row);
  // Both streams are attached to the failure messages, since the temporary folders are gone by the
  // time somebody reads the report.
  const std::string seen =
      "stdout:\n" + result.out.toStdString() + "stderr:\n" + result.err.toStdString();

  EXPECT_EQ(result.status, row.status) << seen;
  EXPECT_EQ(plainLines(result.out), row.outLines) << seen;
  for (const QString& part : row.errContains) EXPECT_TRUE(result.err.contains(part)) << seen;
  if (!row.errDatedLines.isEmpty()) {
    QStringList dated;
    // The group holds what follows the timestamp, so "finished" is compared without a time that
    // changes from run to run. Standard error lines without the prefix are left out of the list.
    const QRegularExpression prefix("^\\d{4}/\\d\\d/\\d\\d \\d\\d:\\d\\d:\\d\\d (.*)$");
    for (const QString& line : result.err.split('\n', Qt::SkipEmptyParts)) {
      const auto match = prefix.match(line);
      if (match.hasMatch()) dated << match.captured(1);
    }
    EXPECT_EQ(dated, row.errDatedLines) << seen;
  }

  const QStringList files = logFiles();
  if (row.logFile) {
    // This must be an ASSERT: files.first() below is not allowed on an empty list.
    ASSERT_EQ(files.size(), 1) << seen;
    EXPECT_TRUE(QRegularExpression("^\\d{14}\\.log$").match(files.first()).hasMatch());
  } else {
    // Looks for the parent folder, which is stricter than an empty file list: a folder created and
    // left empty fails too.
    EXPECT_FALSE(QDir(work.filePath("log")).exists()) << seen;
  }
  // Runs for every row, also for those that refuse the code, because an error message that quotes
  // the rejected value would leak it.
  for (const QString& text : {result.out, result.err, logs()}) {
    EXPECT_FALSE(text.contains(linkCode)) << seen;
    EXPECT_FALSE(text.contains("Tp0ssw0rd")) << seen;
  }
}

const QString code = linkCode;
// Expected together with status 0, both when a value is absent and when it is given but empty, as
// in "-sn=".
const QString missing = "启动参数缺失，sn和secret必须提供";
// Fragments of the usage text and not the whole of it. The help rows expect them alone; rows with
// a malformed command line put their own error text in front with operator+.
const QStringList usage{"Usage of streamhop:",
                        "  -video_local_port int",
                        "video_local_port default 5000 (default 5000)",
                        "provide the ServerType (default \"cmd\")",
                        "video_des_port default 6000 (default 6000)",
                        "protocol_des_port default 6001 (default 6001)",
                        "  STREAMHOP_SECRET\n    \tthe link code when -secret is not given"};
const QString strayText = "unexpected argument \"stray\"";
const QString shortCode = "a link code has at least 4 characters";
// A whole dated line, compared exactly; the raw string keeps the inner quotes readable.
const QString badType =
    R"(./config.yaml: relay.videoConnectionType "bogus" must be "tcp" or "udp")";

// The rows fall into groups by status: 0 for help, missing parameters, an unsupported mode and a
// stop by signal; 2 for a refused option, argument or link code; 1 when config.yaml is absent or
// malformed. A log is expected in just those rows that print the current mode, so the relay must
// refuse the others before it opens one. The row name becomes part of the test name, so it must be
// unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    CommandLine, StreamhopProcessTest,
    ::testing::Values(
        ProcessCase{"no_arguments", {}, {}, {}, 0, 0, {missing}, {}, {}, false},
        ProcessCase{"unsupported_mode",
                    {"-ServerType=rest", "-sn=A1", "-secret=" + code},
                    {},
                    {},
                    0,
                    0,
                    {"不支持的启动模式"},
                    {},
                    {},
                    false},
        ProcessCase{"mode_checked_before_serial",
                    {"-ServerType=rest"},
                    {},
                    {},
                    0,
                    0,
                    {"不支持的启动模式"},
                    {},
                    {},
                    false},
        ProcessCase{"unknown_option",
                    {"-bogus"},
                    {},
                    {},
                    0,
                    2,
                    {},
                    QStringList{"flag provided but not defined: -bogus"} + usage,
                    {},
                    false},
        ProcessCase{"stray_argument_first",
                    {"stray", "-sn=A1", "-secret=" + code},
                    {},
                    {},
                    0,
                    2,
                    {},
                    QStringList{strayText} + usage,
                    {},
                    false},
        ProcessCase{"stray_argument_between_options",
                    {"-sn=A1", "stray", "-secret=" + code},
                    {},
                    {},
                    0,
                    2,
                    {},
                    QStringList{strayText} + usage,
                    {},
                    false},
        ProcessCase{"stray_argument_after_the_end_of_options",
                    {"-sn=A1", "-secret=" + code, "--", "stray"},
                    {},
                    {},
                    0,
                    2,
                    {},
                    {strayText},
                    {},
                    false},
        ProcessCase{"short_code",
                    {"-sn=A1", "-secret=abc"},
                    {},
                    {},
                    0,
                    2,
                    {},
                    {"invalid value for flag -secret: " + shortCode},
                    {},
                    false},
        ProcessCase{"short_code_from_environment",
                    {"-sn=A1"},
                    {},
                    QByteArray("abc"),
                    0,
                    2,
                    {},
                    {"invalid value for STREAMHOP_SECRET: " + shortCode},
                    {},
                    false},
        ProcessCase{"malformed_integer",
                    {"-video_local_port=abc", "-sn=A1"},
                    {},
                    {},
                    0,
                    2,
                    {},
                    QStringList{"invalid value \"abc\" for flag -video_local_port"} + usage,
                    {},
                    false},
        ProcessCase{"port_out_of_range",
                    {"-protocol_local_port", "70000"},
                    {},
                    {},
                    0,
                    2,
                    {},
                    QStringList{"value out of range"} + usage,
                    {},
                    false},
        ProcessCase{"option_without_value",
                    {"-sn"},
                    {},
                    {},
                    0,
                    2,
                    {},
                    QStringList{"flag needs an argument: -sn"} + usage,
                    {},
                    false},
        ProcessCase{"help", {"-h"}, {}, {}, 0, 0, {}, usage, {}, false},
        ProcessCase{"help_long", {"-help"}, {}, {}, 0, 0, {}, usage, {}, false},
        ProcessCase{
            "empty_serial", {"-sn=", "-secret=" + code}, {}, {}, 0, 0, {missing}, {}, {}, false},
        ProcessCase{"empty_code", {"-sn=A1", "-secret="}, {}, {}, 0, 0, {missing}, {}, {}, false},
        ProcessCase{"serial_with_separator",
                    {"-sn=A/1", "-secret=" + code},
                    {},
                    {},
                    0,
                    2,
                    {},
                    {"invalid value for flag -sn"},
                    {},
                    false},
        ProcessCase{"code_with_wildcard",
                    {"-sn=A1", "-secret=" + code + "#"},
                    {},
                    {},
                    0,
                    2,
                    {},
                    {"invalid value for flag -secret"},
                    {},
                    false},
        ProcessCase{"no_config_file",
                    {"-sn=A1", "-secret=" + code},
                    {},
                    {},
                    0,
                    1,
                    {"当前启动模式 cmd"},
                    {"cannot read ./config.yaml"},
                    {},
                    true},
        ProcessCase{"relay_section_as_list",
                    {"-sn=A1", "-secret=" + code},
                    QByteArray("relay:\n  - 1\n"),
                    {},
                    0,
                    1,
                    {"当前启动模式 cmd"},
                    {"relay (line 2) must be a mapping"},
                    {},
                    true},
        ProcessCase{"runs_until_terminated",
                    {"-sn", "A1", "-secret", code, "-protocol_connection_type=tcp"},
                    QByteArray(validConfig),
                    {},
                    SIGTERM,
                    0,
                    {"当前启动模式 cmd", "模式 cmd 启动成功"},
                    {},
                    {"caught signal, stopping...", "finished"},
                    true},
        ProcessCase{"code_from_environment_until_interrupted",
                    {"-sn=A1"},
                    QByteArray(""),
                    QByteArray(linkCode),
                    SIGINT,
                    0,
                    {"当前启动模式 cmd", "模式 cmd 启动成功"},
                    {},
                    {"caught signal, stopping...", "finished"},
                    true},
        ProcessCase{"environment_does_not_replace_an_empty_option",
                    {"-sn=A1", "-secret="},
                    {},
                    QByteArray(linkCode),
                    0,
                    0,
                    {missing},
                    {},
                    {},
                    false},
        ProcessCase{"web_mode",
                    {"-ServerType", "web", "-sn=A1", "-secret=" + code},
                    QByteArray(fullConfig),
                    {},
                    SIGTERM,
                    0,
                    {"当前启动模式 web", "WebSocket server is running on ws://localhost127.0.0.1:0",
                     "模式 web 启动成功"},
                    {},
                    {"caught signal, stopping...", "finished"},
                    true},
        ProcessCase{"web_mode_names_a_bad_setting_and_serves_on",
                    {"-ServerType", "web", "-sn=A1", "-secret=" + code},
                    QByteArray(fullConfig)
                        .replace("videoConnectionType: udp", "videoConnectionType: bogus"),
                    {},
                    SIGTERM,
                    0,
                    {"当前启动模式 web", "WebSocket server is running on ws://localhost127.0.0.1:0",
                     "模式 web 启动成功"},
                    {},
                    {badType, "caught signal, stopping...", "finished"},
                    true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace streamhop
