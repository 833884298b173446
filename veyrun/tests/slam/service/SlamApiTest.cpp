#include "slam/service/SlamApi.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTimeZone>

#include <gtest/gtest.h>

#include "ScannerEmulator.h"
#include "kavo/common/log/OvLogWriter.h"
#include "slam/service/LoopbackOnly.h"
#include "slam/service/PellarApi.h"
#include "slam/service/SlamAddress.h"
#include "slam/service/SorvikApi.h"
#include "support/LogLines.h"
#include "support/TempFolders.h"
#include "support/TestTimeout.h"

namespace veyrun {
namespace {

using emulator::EmulatorConfig;
using emulator::ScannerEmulator;
using emulator::ScannerModel;
using emulator::ScriptedReply;

TEST(SlamApiAddressTest, setIpParsesOrFallsBackToTheDefault) {
  SlamHttp http(test::testHttpSettings());
  SorvikApi api(http);
  EXPECT_EQ(api.origin(), "http://10.201.126.1:19700");
  EXPECT_EQ(PellarApi(http).origin(), "http://192.168.10.1:19700");
  EXPECT_EQ(SlamApi(http).origin(), "http://192.168.10.1:19700");
  struct Row {
    std::optional<const char*> text;
    const char* origin;
  };
  for (const Row& row :
       {Row{"192.168.1.20", "http://192.168.1.20:19700"},
        Row{"scanner.local", "http://10.201.126.1:19700"}, Row{"", "http://10.201.126.1:19700"},
        Row{{}, "http://10.201.126.1:19700"}, Row{"999.1.1.1", "http://10.201.126.1:19700"},
        Row{"10.1", "http://10.201.126.1:19700"}, Row{"fd00::1", "http://[fd00::1]:19700"},
        Row{"[fd00::1]", "http://[fd00::1]:19700"}}) {
    api.setIp(row.text ? std::optional(QString::fromUtf8(*row.text)) : std::nullopt);
    EXPECT_EQ(api.origin(), row.origin) << row.text.value_or("absent");
  }
  api.setIp("[fd00::1]");
  // The stored address has no brackets; they are added when the origin is built.
  EXPECT_EQ(api.address(), "fd00::1");
}

TEST(SlamApiAddressTest, scannerServicesAreTheDefaultsAndPrivateIpv4Hosts) {
  struct Row {
    const char* url;
    bool scanner;
  };
  for (const Row& row :
       {Row{"http://192.168.10.1:19700", true}, Row{"http://10.201.126.1:19700", true},
        Row{"http://172.20.1.5:8080/x", true}, Row{"https://172.20.1.5", true},
        Row{"http://172.32.0.1:19700", false}, Row{"http://203.0.113.7", false},
        Row{"http://[fd00::1]:19700", false}, Row{"http://scanner.local", false}}) {
    EXPECT_EQ(isSlamService(row.url), row.scanner) << row.url;
  }
  for (const char* host : {"10.0.0.1", "172.16.0.0", "172.31.255.255", "192.168.255.1"}) {
    EXPECT_TRUE(isPrivateIPAddress(host)) << host;
  }
  for (const char* host : {"127.0.0.1", "172.15.0.1", "11.0.0.1", "fd00::1", "::1", "x", ""}) {
    EXPECT_FALSE(isPrivateIPAddress(host)) << host;
  }
}

// A service of each generation aimed at an in-process emulator.
class SlamApiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure in `SetUp` keeps the test body from running without its emulators.
    ASSERT_TRUE(started) << sorvik.errorString().toStdString()
                         << pellar.errorString().toStdString();
    sorvikApi.setIp("127.0.0.1");
    pellarApi.setIp("127.0.0.1");
  }

  // Takes the port the emulator is listening on, so the emulator must have been started before
  // this is called.
  static SlamApiSettings on(const ScannerEmulator& emulator) {
    SlamApiSettings settings;
    settings.port = emulator.port();
    return settings;
  }
  // Expects exactly one request and returns its target. The expectation is not fatal, as this
  // function returns a value, so the empty case is handled apart to avoid reading the back of an
  // empty list.
  QString onlyTarget(const ScannerEmulator& emulator) const {
    EXPECT_EQ(emulator.requests().size(), 1u);
    return emulator.requests().empty() ? QString()
                                       : QString::fromUtf8(emulator.requests().back().target);
  }

  // Declared first and so destroyed last: the folders outlast the emulators and services below.
  test::TempFolders folders;
  ScannerEmulator sorvik{{.model = ScannerModel::sorvik, .serial = "SORVIK123456"}};
  ScannerEmulator pellar{{.model = ScannerModel::pellar, .serial = "PELLAR220400089"}};
  // Before the services: they take the emulators' ports when built.
  bool started = sorvik.start() && pellar.start();
  // Has to precede the two services, which are built with it, and so is destroyed after them.
  SlamHttp http{test::testHttpSettings()};
  SorvikApi sorvikApi{http, on(sorvik)};
  PellarApi pellarApi{http, on(pellar)};
};

TEST_F(SlamApiTest, syncTimeWritesSecondsAndTheZoneUnencoded) {
  // The 999 ms must be cut off, not rounded: the request carries 1718000000, not 1718000001.
  const QDateTime time = QDateTime::fromMSecsSinceEpoch(1718000000999, Qt::UTC);
  ASSERT_TRUE(
      test::await(sorvikApi.syncTime({.time = time, .timezone = QStringLiteral("Asia/Shanghai")}))
          .isSuccess());
  EXPECT_EQ(onlyTarget(sorvik), "/slam/sync_time?timestamp=1718000000&timezone=Asia/Shanghai");
}

TEST_F(SlamApiTest, syncTimeWithoutArgumentsTakesTheSystemClockAndZone) {
  // The clock is not replaced, so the sent second is checked against readings taken just before
  // and after the call.
  const qint64 before = QDateTime::currentSecsSinceEpoch();
  ASSERT_TRUE(test::await(sorvikApi.syncTime()).isSuccess());
  const qint64 after = QDateTime::currentSecsSinceEpoch();
  const auto& request = sorvik.requests().back();
  const qint64 sent = request.queryValue("timestamp")->toLongLong();
  EXPECT_GE(sent, before);
  EXPECT_LE(sent, after);
  EXPECT_EQ(request.queryValue("timezone"), QString::fromUtf8(QTimeZone::systemTimeZoneId()));
}

TEST_F(SlamApiTest, pathValuesAreWrittenAsTheScannerExpects) {
  ASSERT_TRUE(test::await(pellarApi.setCameraStatus(false)).isSuccess());
  ASSERT_TRUE(test::await(pellarApi.setWifiMode(2)).isSuccess());
  ASSERT_TRUE(test::await(pellarApi.setTakePhotoInterval(1.5)).isSuccess());
  ASSERT_TRUE(test::await(pellarApi.setWifiCountryCode("DE")).isSuccess());
  ASSERT_TRUE(test::await(pellarApi.existsTimezone("America/Argentina/Buenos_Aires")).isSuccess());
  QStringList targets;
  for (const auto& request : pellar.requests()) targets << QString::fromUtf8(request.target);
  // Each call is awaited before the next, so the list is in sending order. The values go in as
  // plain text: a Boolean as "false", 1.5 with a point, and the zone with its slashes unescaped.
  EXPECT_EQ(targets,
            QStringList({"/slam/set_camera_status?status=false", "/slam/set_wifi_mode?mode=2",
                         "/slam/set_take_photo_interval?interval=1.5",
                         "/slam/set_wifi_country_code?countryCode=DE",
                         "/slam/exists_timezone?timezone=America/Argentina/Buenos_Aires"}));
  EXPECT_FALSE(pellar.state().cameraOn);
}

TEST_F(SlamApiTest, unsafePathValuesAreRefusedWithoutSending) {
  // These values are written into the target unescaped, so a bad one is refused instead of
  // encoded. "UTC&x=1" would add a second parameter and "D#" would begin a fragment. The country
  // code must have two letters, a zone must not be empty, and a number must be finite.
  const ResultData results[] = {
      test::await(
          sorvikApi.syncTime({.time = std::nullopt, .timezone = QStringLiteral("UTC&x=1")})),
      test::await(sorvikApi.existsTimezone("../../etc")),
      test::await(sorvikApi.existsTimezone("")),
      test::await(pellarApi.setWifiCountryCode("DEU")),
      test::await(pellarApi.setWifiCountryCode("D#")),
      test::await(pellarApi.setTakePhotoInterval(std::numeric_limits<double>::infinity())),
      test::await(sorvikApi.setRotateSpeed(std::nan(""))),
  };
  for (const ResultData& result : results) {
    EXPECT_EQ(result.state.code, RpcCode::error());
    EXPECT_TRUE(result.state.message && !result.state.message->isEmpty());
  }
  // An error result alone could also come from a failed request; the empty lists show that nothing
  // was sent.
  EXPECT_TRUE(sorvik.requests().empty());
  EXPECT_TRUE(pellar.requests().empty());
}

TEST_F(SlamApiTest, motorSpeedIsPostedAsJson) {
  const ResultData result = test::await(pellarApi.setMotorSpeed(0.8));
  ASSERT_TRUE(result.isSuccess()) << result.toString().toStdString();
  const auto& request = pellar.requests().back();
  EXPECT_EQ(request.method, "POST");
  EXPECT_EQ(request.target, "/slam/set_state");
  // Compares the exact bytes: compact JSON, with 0.8 written in its short form.
  EXPECT_EQ(request.body, R"({"rotateSpeed":0.8})");
  EXPECT_DOUBLE_EQ(pellar.state().rotateSpeed, 0.8);
}

TEST_F(SlamApiTest, queryMapsReachTheScannerExactlyAsGiven) {
  // Each of "+", "&", "=", "#" and the space would change the query if left as it is. Unlike the
  // values written straight into a path, these are percent-encoded and accepted.
  const QString password = QStringLiteral("p+w&d=1#x y");
  const QString name = QStringLiteral("Grüße 点+1");
  ASSERT_TRUE(test::await(sorvikApi.setRtkMes("us er", password, "MNT/1")).isSuccess());
  ASSERT_TRUE(test::await(sorvikApi.recordPointByNameType(2, name)).isSuccess());
  ASSERT_TRUE(test::await(sorvikApi.setCameraConfigs(2, 2, 3)).isSuccess());
  const auto ntrip = sorvik.requestsTo("/rtk/set_ntrip_mes").at(0);
  EXPECT_EQ(ntrip.queryValue("user"), "us er");
  EXPECT_EQ(ntrip.queryValue("pwd"), password);
  EXPECT_EQ(ntrip.queryValue("mntp"), "MNT/1");
  // A bare plus may be read as a space by a form decoder, so neither the space in "us er" nor the
  // plus in the password may appear as one.
  EXPECT_FALSE(ntrip.rawQuery().contains('+'));
  EXPECT_EQ(sorvik.requestsTo("/slam/record_point_with_name").at(0).queryValue("name"), name);
  EXPECT_EQ(sorvik.requestsTo("/sorvik/set_camera_configs").at(0).rawQuery(),
            "camType=2&controlType=2&param=3");
  // The query key is "pwd", but the emulator keeps the value under "password".
  EXPECT_EQ(sorvik.state().ntrip.value("password").toString(), password);
}

TEST_F(SlamApiTest, aFailingNtripRequestKeepsThePasswordOutOfLogAndResult) {
  const QString password = QStringLiteral("S3cr3tPw");
  ScriptedReply reset = ScriptedReply::doing(ScriptedReply::Action::reset);
  reset.sticky = true;  // Qt retries once after a connection dies unanswered
  sorvik.script().add("/rtk/set_ntrip_mes", reset);
  const ResultData wasReset = test::await(sorvikApi.setRtkMes("user", password, "MNT"));
  // With the emulator stopped the second call fails in another way, at connecting instead of after
  // sending, so two error texts are tested for the password.
  sorvik.stop();
  const ResultData refused = test::await(sorvikApi.setRtkMes("user", password, "MNT"));
  for (const ResultData& result : {wasReset, refused}) {
    EXPECT_EQ(result.state.code, RpcCode::error());
    EXPECT_FALSE(result.toString().contains(password)) << result.toString().toStdString();
  }
  // Log lines may still be waiting to be written; without the flush the search could miss a line
  // that holds the password.
  kavo::OvLogWriter::flushAll();
  QDirIterator files(folders.get().appSupport, QDir::Files, QDirIterator::Subdirectories);
  // Counts files that mention the request. If nothing had been logged, the search for the password
  // would pass without proving anything.
  int logFiles = 0;
  while (files.hasNext()) {
    QFile file(files.next());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    EXPECT_FALSE(text.contains(password.toUtf8())) << file.fileName().toStdString();
    logFiles += text.contains("/rtk/set_ntrip_mes") ? 1 : 0;
  }
  EXPECT_GE(logFiles, 1);
}

TEST_F(SlamApiTest, workStatusFollowsStartAndEndOfWork) {
  const auto status = [](SlamApi& api) {
    return test::await(api.getWorkStatus()).data->toObject().value("status").toInt();
  };
  EXPECT_EQ(status(sorvikApi), 0);
  ASSERT_TRUE(test::await(sorvikApi.startWork()).isSuccess());
  EXPECT_EQ(status(sorvikApi), 1);
  ASSERT_TRUE(test::await(sorvikApi.endWork()).isSuccess());
  EXPECT_EQ(status(sorvikApi), 0);

  // This model starts from 1 where the other starts from 0, and reports 2 while working.
  EXPECT_EQ(status(pellarApi), 1);
  ASSERT_TRUE(test::await(pellarApi.startWork()).isSuccess());
  EXPECT_EQ(status(pellarApi), 2);
  ASSERT_TRUE(test::await(pellarApi.endWork()).isSuccess());
  // The finished state 3 is reported once and the next query is back at 1, so an extra status call
  // here would change the outcome.
  EXPECT_EQ(status(pellarApi), 3);
  EXPECT_EQ(status(pellarApi), 1);
}

TEST_F(SlamApiTest, backToBackRequestsGoToTheirOwnScanners) {
  // Both calls are made before either is awaited, so a mix-up of target or answer between the two
  // services would show in the serial numbers.
  auto first = sorvikApi.getSnCode();
  auto second = pellarApi.getSnCode();
  const ResultData a = test::await(std::move(first));
  const ResultData b = test::await(std::move(second));
  EXPECT_EQ(a.data->toObject().value("serialNo").toString(), "SORVIK123456");
  EXPECT_EQ(b.data->toObject().value("serialNo").toString(), "PELLAR220400089");
}

TEST_F(SlamApiTest, mappingInfoIsARecordOrNothing) {
  // The result has two levels: the outer one is empty when the answer cannot be read as a record,
  // the inner one when the scanner reports a failure.
  const auto info = test::await(sorvikApi.getMappingInfo());
  ASSERT_TRUE(info);
  ASSERT_TRUE(info->has_value());
  EXPECT_EQ((*info)->missionId, 7);
  EXPECT_DOUBLE_EQ((*info)->timestamp, 12.0);

  sorvik.script().add("/slam/get_mapping_info",
                      ScriptedReply::withEnvelope({{"status", 1}, {"message", "no map"}}));
  const auto failing = test::await(sorvikApi.getMappingInfo());
  ASSERT_TRUE(failing);
  // Status 1 is a valid answer without a map: the outer level is set, the inner one is empty.
  EXPECT_FALSE(failing->has_value());

  sorvik.script().add(
      "/slam/get_mapping_info",
      ScriptedReply::withEnvelope({{"status", 0}, {"data", QJsonObject{{"id", 1}}}}));
  // Status 0 promises a record, but the data has only an `id`, so the outer level is empty.
  EXPECT_FALSE(test::await(sorvikApi.getMappingInfo()));
}

TEST_F(SlamApiTest, formatStorageWaitsLongerThanOtherRequests) {
  ScriptedReply slow = ScriptedReply::withEnvelope({{"status", 0}});
  // The delay also stays below the 2500 ms that the test settings give to formatting, so the same
  // reply succeeds there and times out for the other request.
  slow.delay = std::chrono::milliseconds(1700);  // beyond the 1200 ms inactivity time-out
  sorvik.script().add("/sorvik/format_storage", slow);
  sorvik.script().add("/sorvik/get_ssd_info", slow);
  EXPECT_TRUE(test::await(sorvikApi.formatSsd()).isSuccess());
  EXPECT_FALSE(test::await(sorvikApi.getSsdInfo()).isSuccess());
}

TEST(SlamApiIpv6Test, anIpv6ScannerIsReachedInBrackets) {
  ScannerEmulator scanner({.address = QHostAddress::LocalHostIPv6});
  // A machine without IPv6 loopback cannot run this, which is no failure of the service.
  if (!scanner.start()) GTEST_SKIP() << "no IPv6 loopback: " << scanner.errorString().toStdString();
  SlamHttp http(test::testHttpSettings());
  SlamApiSettings settings;
  settings.port = scanner.port();
  SorvikApi api(http, settings);
  // Given without brackets; the origin must add them, or the colons of the address would run into
  // the one before the port.
  api.setIp("::1");
  EXPECT_EQ(api.origin(), QStringLiteral("http://[::1]:%1").arg(scanner.port()));
  EXPECT_TRUE(test::await(api.getSnCode()).isSuccess());
}

}  // namespace
}  // namespace veyrun
