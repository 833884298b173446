/*
 * Drives DeviceInfoUploader from a stored list to the posted requests and back to what remains
 * stored. Most tests go over real HTTP to a server inside the test process, which records each
 * body and answers with a JSON code; one swaps in a stub client that can change the list in the
 * middle of an upload. Server, client and uploader share the test thread, so requests are answered
 * only while a wait runs the event loop. Accepted and already uploaded entries should leave the
 * list, and everything else should stay in its old order.
 */
#include "slam/controllers/DeviceInfoUploader.h"

#include <map>
#include <memory>
#include <optional>
#include <vector>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QSet>
#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>
#include <qcoro/qcoronetworkreply.h>

#include "app/Preferences.h"
#include "slam/controllers/CloudHttpClient.h"
#include "slam/controllers/DeviceInfoList.h"
#include "support/LogLines.h"
#include "support/TempFolders.h"
#include "support/TestTimeout.h"

namespace veyrun {
namespace {

using test::await;

// The device cloud on 127.0.0.1: records every request body, refuses the serials it is told.
class FakeDeviceCloud {
 public:
  FakeDeviceCloud() {
    QObject::connect(&server, &QTcpServer::newConnection, [this] { accept(); });
    // Port 0 lets the system pick a free port, so parallel test runs do not collide. The result is
    // stored because a fatal gtest assertion cannot be used in a constructor; SetUp checks it.
    listening = server.listen(QHostAddress::LocalHost, 0);
  }

  [[nodiscard]] bool isListening() const { return listening; }
  [[nodiscard]] QUrl base() const {
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(server.serverPort()));
  }

  // Matched against serial_no of each request, so a test has to fill it before the upload starts.
  QSet<QString> refused;
  QStringList paths;
  std::vector<QJsonObject> bodies;

 private:
  void accept() {
    // One newConnection signal may stand for several waiting sockets, so the queue is drained
    // until it returns null.
    while (QTcpSocket* socket = server.nextPendingConnection()) {
      QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { serve(*socket); });
      QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
  }
  void serve(QTcpSocket& socket) {
    // TCP may deliver a request in pieces. What has arrived is collected per socket, and an
    // incomplete request stays here until the next readyRead.
    QByteArray& buffer = pending[&socket];
    buffer += socket.readAll();
    // A kept-alive connection can hold more than one request in the buffer, so this goes on until
    // no complete one is left.
    for (;;) {
      const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
      if (headerEnd < 0) return;
      const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
      qsizetype length = 0;
      for (const QByteArray& line : lines) {
        if (line.toLower().startsWith("content-length:")) {
          // 15 is the length of "content-length:". Splitting at the line feed leaves a carriage
          // return at the end, which trimmed() drops: "Content-Length: 42\r" gives 42. Without the
          // header the length stays 0.
          length = line.mid(15).trimmed().toLongLong();
        }
      }
      // The 4 covers the blank line that ends the headers. With headerEnd 120 and length 42, the
      // request is complete at 166 bytes.
      if (buffer.size() < headerEnd + 4 + length) return;
      // The second word of the request line is the path: "POST /api/device/slam/save HTTP/1.1"
      // yields "/api/device/slam/save".
      paths << QString::fromLatin1(lines.value(0).split(' ').value(1));
      const QJsonObject body = QJsonDocument::fromJson(buffer.mid(headerEnd + 4, length)).object();
      buffer.remove(0, headerEnd + 4 + length);
      bodies.push_back(body);
      // A refusal is still HTTP 200 and shows only in the JSON code, so the client has to read the
      // body to tell the two apart.
      const bool ok = !refused.contains(body.value("serial_no").toString());
      const QByteArray answer =
          QJsonDocument(QJsonObject{{"code", ok ? 200 : 500}, {"msg", ok ? "success" : "refused"}})
              .toJson(QJsonDocument::Compact);
      socket.write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
                   QByteArray::number(answer.size()) + "\r\n\r\n" + answer);
    }
  }

  QTcpServer server;
  bool listening = false;
  std::map<QTcpSocket*, QByteArray> pending;
};

// The tests' cloud client: a JSON POST; success is the cloud's code 200.
class LoopbackCloudClient : public CloudHttpClient {
 public:
  explicit LoopbackCloudClient(QUrl base) : base(std::move(base)) {
    // A proxy from the environment would take the request off loopback.
    manager.setProxy(QNetworkProxy::NoProxy);
  }

  QCoro::Task<CloudReply> post(QString path, QVariantMap params) override {
    QNetworkRequest request(base.resolved(QUrl(path)));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    // The unique_ptr lives in the coroutine frame, so the reply outlasts the suspension below and
    // is freed on every way out.
    std::unique_ptr<QNetworkReply> reply(
        manager.post(request, QJsonDocument::fromVariant(params).toJson()));
    // If the time runs out, no network error may be set yet; the missing or cut-off body then does
    // not parse, its code is not 200, and the result is still a failure.
    co_await qCoro(reply.get()).waitForFinished(test::longWait);
    if (reply->error() != QNetworkReply::NoError)
      co_return CloudReply{false, reply->errorString(), 0, {}};
    const QJsonObject answer = QJsonDocument::fromJson(reply->readAll()).object();
    co_return CloudReply{answer.value("code") == 200, answer.value("msg").toString(), 200, {}};
  }
  QCoro::Task<CloudReply> get(QString, QVariantMap) override { co_return CloudReply{}; }

 private:
  QUrl base;
  QNetworkAccessManager manager;
};

// Runs a step inside each post before answering, the way a controller's save lands mid-upload.
struct SteppingCloud : CloudHttpClient {
  QCoro::Task<CloudReply> post(QString path, QVariantMap params) override {
    posted.push_back(params);
    if (during) co_await during();
    // A post to a path other than savePath counts as refused, so the accepted count in the test
    // also proves the path.
    co_return CloudReply{path == QLatin1String(DeviceInfoUploader::savePath), {}, 200, {}};
  }
  QCoro::Task<CloudReply> get(QString, QVariantMap) override { co_return CloudReply{}; }
  // Awaited once per post, after the parameters are recorded and before the answer. Left empty,
  // posts are answered at once.
  std::function<QCoro::Task<>()> during;
  std::vector<QVariantMap> posted;
};

// The attributes travel as a string that itself holds JSON, so they need a second parse. A value
// that is not a string yields an empty object.
QJsonObject parsed(const QJsonValue& text) {
  return QJsonDocument::fromJson(text.toString().toUtf8()).object();
}

class DeviceInfoUploaderTest : public ::testing::Test {
 protected:
  static constexpr const char* token = "t0k3nfortest0001";

  void SetUp() override { ASSERT_TRUE(cloud.isListening()); }

  // Writes past DeviceInfoList straight into the preferences, which lets a test store nulls,
  // numbers and malformed entries.
  void setList(const QJsonArray& list) {
    prefs.setText(DeviceInfoList::key, QJsonDocument(list).toJson(QJsonDocument::Compact));
  }
  QStringList sentSerials() const {
    QStringList all;
    for (const QJsonObject& body : cloud.bodies) all << body.value("serial_no").toString();
    return all;
  }

  // Declaration order matters: the preferences need the folder, the client needs the port the
  // cloud is already listening on, and the uploader takes the list and the client. Destruction
  // runs in reverse.
  test::TempFolders folders;
  Preferences prefs{folders.path("prefs.ini")};
  DeviceInfoList infoList{prefs};
  FakeDeviceCloud cloud;
  LoopbackCloudClient client{cloud.base()};
  DeviceInfoUploader uploader{infoList, client, QString::fromLatin1(token)};
};

TEST_F(DeviceInfoUploaderTest, sendsReadableEntriesAndKeepsRefusedAndUnreadableOnes) {
  // The null longitude must be left out of the sent attributes, while the other readings keep
  // their JSON types. id, sn and device_type travel outside the attributes.
  const QJsonObject pellar{{"device_type", "PELLAR"},
                           {"id", "id-pellar"},
                           {"isUploaded", false},
                           {"sn", "PELLAR220400001"},
                           {"pellar_current_x8", QJsonArray{"X8-A", "X8-B"}},
                           {"pellar_current_1126", "1126-C"},
                           {"pellar_current_mcu", QJsonArray{"M1", "M2", "M3"}},
                           {"work_time", 12.5},
                           {"work_turn", 3},
                           {"pellar_firmware_version", 1464},
                           {"latitude", 31.25},
                           {"longitude", QJsonValue()}};
  // Holds both quillon_firmware_version 2001 and sorvik_firmware_version 9. Since the entry is
  // sent under the SORVIK name, both compete for one key, and 2001 must win.
  const QJsonObject quillon{{"device_type", "QUILLON"},
                            {"id", "id-quillon"},
                            {"isUploaded", false},
                            {"sn", "QUILLON0001"},
                            {"quillon_current_rk", QJsonArray{"R1", "R2", "R3"}},
                            {"quillon_current_fpga", QJsonArray{"F1", "F2", "F3"}},
                            {"quillon_firmware_version", 2001},
                            {"sorvik_firmware_version", 9},
                            {"work_time", 4}};
  const QJsonObject refused{{"device_type", "PELLAR"},
                            {"id", "id-refused"},
                            {"isUploaded", false},
                            {"sn", "PELLAR220400009"}};
  const QJsonObject withoutSn{{"device_type", "PELLAR"}, {"id", "id-nosn"}, {"isUploaded", false}};
  const QJsonObject emptySn{{"device_type", "SORVIK"}, {"id", "id-empty"}, {"sn", ""}};
  // A number where a list belongs makes the whole entry unreadable; it is kept unsent, not sent
  // without that field.
  const QJsonObject badType{{"device_type", "PELLAR"},
                            {"id", "id-bad"},
                            {"sn", "PELLAR220400007"},
                            {"pellar_current_x8", 5}};
  const QJsonObject fractionVersion{{"device_type", "TORMUND"},
                                    {"id", "id-fraction"},
                                    {"sn", "TORMUND0009"},
                                    {"tormund_firmware_version", 1.5}};
  const QJsonObject noId{{"device_type", "SORVIK"}, {"sn", "SORVIK0009"}};
  // Already uploaded, so it is counted as skipped yet dropped from the list, unlike the other
  // skipped entries.
  const QJsonObject done{{"device_type", "PELLAR"},
                         {"id", "id-done"},
                         {"isUploaded", true},
                         {"sn", "PELLAR220400008"}};
  const QJsonObject tormund{{"device_type", "TORMUND"}, {"id", "id-tormund"}, {"isUploaded", false},
                            {"sn", "TORMUND0002"},      {"latitude", 1.5},    {"longitude", 2.5}};
  // Of 13 entries, pellar, quillon, refused and tormund are sent, and all but refused are
  // accepted: 4 sent, 3 accepted, 9 skipped. tormund comes last to show that neither a refusal nor
  // an unreadable entry stops the run.
  setList({pellar, quillon, refused, withoutSn, emptySn, QJsonValue(), 7, "text", badType,
           fractionVersion, noId, done, tormund});
  cloud.refused.insert("PELLAR220400009");

  const auto summary = await(uploader.upload());
  ASSERT_TRUE(summary.has_value());
  EXPECT_EQ(*summary, (DeviceUploadSummary{.sent = 4, .accepted = 3, .skipped = 9}));

  EXPECT_EQ(cloud.paths, QStringList(4, "/api/device/slam/save"));
  EXPECT_EQ(sentSerials(),
            QStringList({"PELLAR220400001", "QUILLON0001", "PELLAR220400009", "TORMUND0002"}));
  const QJsonObject first = cloud.bodies.at(0);
  EXPECT_EQ(first.value("update_uuid"), "id-pellar");
  EXPECT_EQ(first.value("device_type_name"), "PELLAR");
  EXPECT_EQ(first.value("save_token"), token);
  EXPECT_EQ(parsed(first.value("device_attribute_data")),
            (QJsonObject{{"pellar_current_x8", QJsonArray{"X8-A", "X8-B"}},
                         {"pellar_current_1126", "1126-C"},
                         {"pellar_current_mcu", QJsonArray{"M1", "M2", "M3"}},
                         {"work_time", 12.5},
                         {"work_turn", 3},
                         {"pellar_firmware_version", 1464},
                         {"latitude", 31.25}}));
  // A second-generation entry goes up as "SORVIK" with its own model's versions.
  const QJsonObject second = cloud.bodies.at(1);
  EXPECT_EQ(second.value("device_type_name"), "SORVIK");
  EXPECT_EQ(second.value("update_uuid"), "id-quillon");
  EXPECT_EQ(parsed(second.value("device_attribute_data")),
            (QJsonObject{{"sorvik_current_rk", QJsonArray{"R1", "R2", "R3"}},
                         {"sorvik_current_fpga", QJsonArray{"F1", "F2", "F3"}},
                         {"sorvik_firmware_version", 2001},
                         {"work_time", 4}}));
  EXPECT_EQ(parsed(cloud.bodies.at(3).value("device_attribute_data")),
            (QJsonObject{{"latitude", 1.5}, {"longitude", 2.5}}));

  // The 13 entries lose the 3 accepted ones and done, which leaves 9 in their stored order.
  EXPECT_EQ(infoList.entries(), (QJsonArray{refused, withoutSn, emptySn, QJsonValue(), 7, "text",
                                            badType, fractionVersion, noId}));
}

TEST_F(DeviceInfoUploaderTest, theTokenStaysOutOfTheLogWhileEveryOtherFieldIsWritten) {
  setList({QJsonObject{{"device_type", "PELLAR"}, {"id", "id-1"}, {"sn", "PELLAR220400001"}}});
  ASSERT_TRUE(await(uploader.upload()).has_value());
  ASSERT_EQ(cloud.bodies.size(), 1u);
  // Proves that the token really went out, so its absence from the log below means something.
  EXPECT_EQ(cloud.bodies[0].value("save_token"), token);

  ASSERT_TRUE(test::waitUntil([&] {
    return !test::logLines(folders.get().appSupport).filter("uploadPellarInfo").isEmpty();
  }));
  const QStringList log = test::logLines(folders.get().appSupport);
  const QStringList lines = log.filter("uploadPellarInfo");
  ASSERT_EQ(lines.size(), 1) << log.join('\n').toStdString();
  for (const char* field : {"update_uuid", "serial_no", "device_type_name", "device_attribute_data",
                            "id-1", "PELLAR220400001"}) {
    EXPECT_TRUE(lines[0].contains(field)) << field;
  }
  // Searches the whole log, not just the upload line, so a token written by another step would be
  // caught too.
  EXPECT_FALSE(log.join('\n').contains(token));
  EXPECT_FALSE(log.join('\n').contains("save_token"));
}

TEST_F(DeviceInfoUploaderTest, sendsNothingWhenNoEntryIsLeftToUpload) {
  struct Case {
    const char* name;
    std::optional<QString> stored;
    // What the key must hold after the upload. Unreadable text stays where it is, absent stays
    // absent, and a list with only uploaded entries shrinks to "[]".
    std::optional<QString> afterwards;
  };
  const QString allDone = QStringLiteral(R"([{"sn":"A1234","id":"a","isUploaded":true}])");
  const Case cases[] = {
      {"absent", std::nullopt, std::nullopt},
      {"empty list", "[]", "[]"},
      {"not JSON", "{oops", "{oops"},
      {"not a list", R"({"sn":"A1234"})", R"({"sn":"A1234"})"},
      {"all uploaded", allDone, "[]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.stored) {
      prefs.setText(DeviceInfoList::key, *c.stored);
    } else {
      prefs.remove(DeviceInfoList::key);
    }
    const auto summary = await(uploader.upload());
    ASSERT_TRUE(summary.has_value());
    EXPECT_EQ(summary->sent, 0);
    EXPECT_EQ(prefs.text(DeviceInfoList::key), c.afterwards);
  }
  // All cases share one cloud, so a single check at the end covers every one of them.
  EXPECT_TRUE(cloud.bodies.empty());
}

TEST_F(DeviceInfoUploaderTest, keepsEntriesSavedWhileTheUploadWaits) {
  SteppingCloud stepping;
  // No token is passed, so this also checks that the default one is sent.
  DeviceInfoUploader withDefaults(infoList, stepping);
  const QJsonObject resaved{{"device_type", "PELLAR"}, {"id", "id-2"}, {"sn", "PELLAR220400002"}};
  setList(
      {QJsonObject{{"device_type", "PELLAR"}, {"id", "id-1"}, {"sn", "PELLAR220400001"}}, resaved});
  const QJsonObject newcomer{{"device_type", "SORVIK"}, {"id", "id-3"}, {"sn", "SORVIK000003"}};
  QJsonObject changed = resaved;
  changed.insert("work_time", 8);
  int step = 0;
  // The closure is stored in stepping.during, which keeps its captured references valid while the
  // coroutine is suspended. Replacing it in the middle of a post would break that.
  stepping.during = [&]() -> QCoro::Task<> {
    // A new scanner saves during the first post, the second one saves newer values.
    if (step++ == 0) {
      EXPECT_TRUE((co_await infoList.saveEntry(newcomer)).has_value());
      EXPECT_TRUE((co_await infoList.saveEntry(changed)).has_value());
    }
  };

  const auto summary = await(withDefaults.upload());
  ASSERT_TRUE(summary.has_value());
  EXPECT_EQ(summary->accepted, 2);
  ASSERT_EQ(stepping.posted.size(), 2u);
  EXPECT_EQ(stepping.posted[0].value("save_token"), DeviceInfoUploader::defaultUploadToken);
  // The list starts as id-1, id-2. During the first post id-3 is added and id-2 gets work_time 8.
  // Both posts are accepted, but only id-1 goes: removing id-2 by its id alone would lose the
  // newer values.
  EXPECT_EQ(infoList.entries(), (QJsonArray{changed, newcomer}));
}

TEST_F(DeviceInfoUploaderTest, overlappingUploadsSendEachEntryOnce) {
  setList({QJsonObject{{"device_type", "PELLAR"}, {"id", "id-1"}, {"sn", "PELLAR220400001"}},
           QJsonObject{{"device_type", "SORVIK"}, {"id", "id-2"}, {"sn", "SORVIK000002"}}});
  // QCoro tasks start running when called, so the first upload is already under way when the
  // second begins, and neither has finished before the first await.
  auto first = uploader.upload();
  auto second = uploader.upload();
  const auto one = await(std::move(first));
  const auto two = await(std::move(second));
  ASSERT_TRUE(one.has_value());
  ASSERT_TRUE(two.has_value());
  // Two independent runs over the same stored list would send four requests; two are expected. How
  // the counts split between both summaries is left open.
  EXPECT_EQ(sentSerials(), QStringList({"PELLAR220400001", "SORVIK000002"}));
  EXPECT_EQ(infoList.entries(), QJsonArray());
}

}  // namespace
}  // namespace veyrun
