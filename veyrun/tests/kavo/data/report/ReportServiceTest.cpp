// Device reports: the box "kavo_report" sent to a fake device cloud on each connectivity
// change, with only accepted entries removed.
#include "kavo/data/report/ReportService.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QSettings>
#include <QTcpServer>
#include <QTest>

#include "app/Global.h"
#include "orvel_aiot/FakeAiotCloud.h"
#include "support/TestGlobal.h"
#include "support/TestTimeout.h"
#include "utils/Detached.h"
#include "utils/LogCapture.h"

namespace kavo::test {
namespace {

using orvel_aiot::test::FakeAiotCloud;
using veyrun::emulator::ScriptedReply;
using namespace std::chrono_literals;

// Connectivity changes on cue.
class FakeConnectivity final : public veyrun::ConnectivityChanges {
 public:
  // The shared list is typed for a bool, which this interface does not pass on, so the wrapper
  // drops it.
  veyrun::Subscription listen(std::function<void()> onChange) override {
    return listeners->add(listeners, [fn = std::move(onChange)](const bool&) { fn(); });
  }
  void change() {
    // Iterates over a copy, because a callback may add or remove a listener, and changing the map
    // during the loop could invalidate the iterator.
    const auto snapshot = listeners->byId;
    for (const auto& [id, fn] : snapshot) fn(true);
  }

 private:
  std::shared_ptr<veyrun::detail::Listeners<bool>> listeners =
      std::make_shared<veyrun::detail::Listeners<bool>>();
};

class ReportServiceTest : public ::testing::Test {
 protected:
  ReportServiceTest() {
    // The handler is process-wide and points into this fixture. Errors that escape an asynchronous
    // task are collected here so that tests can require that there were none.
    veyrun::setAsyncErrorHandler(
        [this](const QString& error, const QString&) { uncaught.append(error); });
  }
  // Runs before the members are destroyed, so the handler is gone before the list it appends to.
  ~ReportServiceTest() override { veyrun::setAsyncErrorHandler({}); }

  // Builds the service in place and leaves init to the test, which picks testHost with true and
  // prodHost with false. A second call would destroy the earlier service and leave its reference
  // dangling. Tests give the unused host another address, so a request to the wrong one would not
  // appear in cloud.requests.
  ReportService& service(const QString& testHost, const QString& prodHost,
                         std::chrono::milliseconds timeout = 5000ms) {
    reports.emplace(ReportServiceDeps{.box = global.box("kavo_report"),
                                      .connectivity = connectivity,
                                      .hosts = veyrun::ServiceHosts{.testBrokerHost = {},
                                                                    .testHost = testHost,
                                                                    .prodBrokerHost = {},
                                                                    .prodHost = prodHost},
                                      .platformLocale = QLocale("zh_TW"),
                                      .transferTimeout = timeout});
    return *reports;
  }
  // The box as a later run reads it from its file.
  QStringList keysOnDisk() {
    const QSettings file(folders.get().appSupport + "/config/kavo_report.ini",
                         QSettings::IniFormat);
    QStringList keys = file.allKeys();
    // Sorted, so that comparisons with a fixed list do not depend on the order in which the keys
    // are returned.
    keys.sort();
    return keys;
  }
  void fill(std::initializer_list<std::pair<const char*, const char*>> entries) {
    veyrun::Preferences& box = global.box("kavo_report");
    for (const auto& [key, value] : entries) box.setText(key, value);
    // Written out at once, so that keysOnDisk starts from a file with the entries and their later
    // disappearance means a removal.
    ASSERT_TRUE(box.sync());
  }

  // The service uses the box of `global` and the connectivity, so it is declared after both and
  // destroyed before them.
  veyrun::test::TempFolders folders;
  std::map<QString, QString> secrets;
  veyrun::Global global{veyrun::test::globalDeps(folders, secrets)};
  FakeConnectivity connectivity;
  FakeAiotCloud cloud;
  std::optional<ReportService> reports;
  QStringList uncaught;
};

TEST_F(ReportServiceTest, oneChangeSendsEveryEntryAndKeepsOnlyTheRefusedOne) {
  fill({{"SN-A", "attributes of A"}, {"SN-B", "attributes of B"}});
  // A status of 1 in the cloud's answer refuses the entry, and 0 accepts it.
  cloud.statusOf["SN-B"] = 1;
  ReportService& reports = service(cloud.host(), "127.0.0.1:9");
  reports.init(true);
  // Lets work that init may have queued run before the check that nothing was sent.
  QCoreApplication::processEvents();
  EXPECT_TRUE(cloud.requests.empty()) << "init alone sends nothing";

  connectivity.change();
  // Waits for the file and not for the requests, because an entry is removed only after its answer
  // has come back.
  ASSERT_TRUE(veyrun::test::waitUntil([&] { return keysOnDisk() == QStringList{"SN-B"}; }));
  ASSERT_EQ(cloud.requests.size(), 2u);
  std::map<QByteArray, QByteArray> bodies;
  for (const auto& request : cloud.requests) {
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.path(), FakeAiotCloud::savePath);
    EXPECT_EQ(request.header("Accept"), "*/*");
    EXPECT_EQ(request.header("Host"), "127.0.0.1");
    EXPECT_EQ(request.header("Connection"), "keep-alive");
    EXPECT_EQ(request.header("Content-Type"), "application/json");
    // The platform locale zh_TW goes out with a hyphen instead of the underscore.
    EXPECT_EQ(request.header("Accept-Language"), "zh-TW");
    // The two uploads may arrive in either order, so bodies are filed by serial number. The
    // opening {"serial_no":" is 14 characters long, and the four after it are the number, such as
    // SN-A.
    bodies[request.body.mid(14, 4)] = request.body;
  }
  EXPECT_EQ(bodies["SN-A"],
            "{\"serial_no\":\"SN-A\",\"device_type_name\":\"KAVO100\","
            "\"device_attribute_data\":\"attributes of A\"}");
  EXPECT_EQ(bodies["SN-B"],
            "{\"serial_no\":\"SN-B\",\"device_type_name\":\"KAVO100\","
            "\"device_attribute_data\":\"attributes of B\"}");

  // The refused entry goes again at the next change.
  cloud.statusOf["SN-B"] = 0;
  connectivity.change();
  ASSERT_TRUE(veyrun::test::waitUntil([&] { return keysOnDisk().isEmpty(); }));
  // Two requests from the first change plus one for SN-B. SN-A was accepted then and must not be
  // sent again.
  EXPECT_EQ(cloud.requests.size(), 3u);
  EXPECT_TRUE(uncaught.isEmpty());
}

TEST_F(ReportServiceTest, failuresKeepTheEntryWithOneLogLineEachAndNothingUncaught) {
  // The 500 is a plain "not accepted"; the other four are failures of their upload.
  const struct {
    // The answer must be a JSON object with a numeric status: an array or the text "0" counts as a
    // failed upload, not as acceptance.
    ScriptedReply reply;
    qsizetype logLines;
  } failures[] = {{ScriptedReply::withStatus(500), 0},
                  {ScriptedReply::withBody("not json"), 1},
                  {ScriptedReply::withBody("[]"), 1},
                  {ScriptedReply::withBody("{\"status\":\"0\"}"), 1},
                  {ScriptedReply::doing(ScriptedReply::Action::silent), 1}};
  fill({{"SN-A", "a"}});
  // The short time-out lets the silent reply end soon; with the default the last round would take
  // five seconds.
  ReportService& reports = service(cloud.host(), "127.0.0.1:9", 300ms);
  reports.init(true);
  veyrun::test::LogCapture log("kavo.report");
  std::size_t sent = 0;
  qsizetype logged = 0;
  for (const auto& failure : failures) {
    // The reply is scripted before the change that triggers the request, so each round meets
    // exactly its own kind of failure.
    cloud.script.add(FakeAiotCloud::savePath, failure.reply);
    connectivity.change();
    ASSERT_TRUE(veyrun::test::waitUntil([&] { return cloud.requests.size() == sent + 1; }));
    ++sent;
    // The expected total goes 0, 1, 2, 3, 4 over the five rounds. In the first it stays the same,
    // so the wait below is met at once.
    logged += failure.logLines;
    // The upload ends (the silent one at its time-out) with its line, or at once without one.
    ASSERT_TRUE(veyrun::test::waitUntil([&] { return log.lines().size() == logged; },
                                        veyrun::test::longWait));
    // Leaves time for a late removal to reach the file; without the pause, the check could pass
    // too early.
    QTest::qWait(50);
    EXPECT_EQ(keysOnDisk(), QStringList{"SN-A"});
  }
  EXPECT_EQ(log.lines().size(), 4) << log.lines().join('\n').toStdString();
  EXPECT_TRUE(uncaught.isEmpty()) << uncaught.join('\n').toStdString();
}

TEST_F(ReportServiceTest, aRefusedConnectionKeepsTheEntry) {
  QTcpServer closed;
  // Port 0 lets the system pick a free port. Once the server is closed nothing listens there, so a
  // connection is refused at once instead of running into the time-out.
  ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
  const QString host = "127.0.0.1:" + QString::number(closed.serverPort());
  closed.close();
  fill({{"SN-A", "a"}});
  veyrun::test::LogCapture log("kavo.report");
  ReportService& reports = service(host, host);
  reports.init(true);
  connectivity.change();
  ASSERT_TRUE(veyrun::test::waitUntil([&] { return log.lines().size() == 1; }));
  EXPECT_EQ(keysOnDisk(), QStringList{"SN-A"});
  EXPECT_TRUE(uncaught.isEmpty());
}

TEST_F(ReportServiceTest, anEmptyBoxSendsNothingAndAKeyWithoutValueGoesWithoutARequest) {
  ReportService& reports = service(cloud.host(), "127.0.0.1:9");
  reports.init(true);
  connectivity.change();
  // There is no event to wait for when nothing should happen, so a fixed pause gives a mistaken
  // request time to arrive.
  QTest::qWait(100);
  EXPECT_TRUE(cloud.requests.empty());

  // A key the box lists with an absent value: QSettings reads "@Invalid()" as no value.
  {
    // The inner scope closes the file, so its bytes are written out before the next store reads
    // them.
    QFile file(folders.get().appSupport + "/config/kavo_report.ini");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[General]\nSN-Z=@Invalid()\n");
  }
  // A new Global is needed because the first one opened its box before the file was rewritten and
  // may still hold the old content.
  veyrun::Global fresh(veyrun::test::globalDeps(folders, secrets));
  veyrun::Preferences& box = fresh.box("kavo_report");
  ASSERT_EQ(box.keys(), QStringList{"SN-Z"});
  ASSERT_EQ(box.text("SN-Z"), std::nullopt);
  ReportService second(ReportServiceDeps{
      .box = box,
      .connectivity = connectivity,
      .hosts =
          veyrun::ServiceHosts{
              .testBrokerHost = {}, .testHost = cloud.host(), .prodBrokerHost = {}, .prodHost = {}},
      .platformLocale = QLocale("en_US"),
      .transferTimeout = 5000ms});
  second.init(true);
  connectivity.change();
  // The key disappears although the cloud was not asked: with no value there is nothing to send,
  // and keeping it would bring it up again at each change.
  ASSERT_TRUE(veyrun::test::waitUntil([&] { return keysOnDisk().isEmpty(); }));
  QTest::qWait(100);
  EXPECT_TRUE(cloud.requests.empty());
}

TEST_F(ReportServiceTest, twoChangesCloseTogetherMaySendTwiceAndRemoveOnce) {
  fill({{"SN-A", "a"}});
  ReportService& reports = service(cloud.host(), "127.0.0.1:9");
  reports.init(true);
  connectivity.change();
  // This change comes before the event loop has run, so the first upload cannot have finished and
  // SN-A is still in the box. Both changes therefore send it.
  connectivity.change();
  ASSERT_TRUE(veyrun::test::waitUntil([&] { return keysOnDisk().isEmpty(); }));
  QTest::qWait(100);
  EXPECT_EQ(cloud.requests.size(), 2u);
  // The upload that ends second finds its entry already removed, which must not surface as an
  // error.
  EXPECT_TRUE(uncaught.isEmpty());
}

TEST_F(ReportServiceTest, outsideTheDevelopmentEnvironmentTheProductionBaseIsHttps) {
  ReportService& reports = service(cloud.host(), "127.0.0.1:9");
  // No connectivity change follows, so just the address is checked and nothing is sent to it.
  reports.init(false);
  ASSERT_NE(reports.aiotClient(), nullptr);
  EXPECT_EQ(reports.aiotClient()->uri().toString(),
            "https://127.0.0.1:9/aiot/api/device/slam/save");
}

}  // namespace
}  // namespace kavo::test
