/*
 * Runs CalibrationHelper and its SlamCalibTool over real loopback HTTP. A download asks a scripted
 * cloud for a file address and fetches the file from a scripted host, while reads and writes go to
 * a calibration folder served by Apache. Each test then checks what was left in the local folder,
 * on the scanner, in the persisted version records and in the log. Scripted replies must be queued
 * before the call that uses them. Failures come from broken replies and from a link that cuts the
 * connection after a set number of requests.
 */
#include "slam/helper/CalibrationHelper.h"

#include <sys/stat.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrlQuery>

#include <qcoro/qcoronetworkreply.h>

#include <gtest/gtest.h>

#include "TimeFactor.h"
#include "common/webdav/ApacheDav.h"
#include "common/webdav/ScriptedHttpServer.h"
#include "slam/controllers/ControllerFixture.h"
#include "slam/helper/SlamCalibTool.h"

namespace veyrun {
namespace {

using test::ScriptedHttpServer;

// The tests' cloud client: a GET on loopback; success is the body's status 0, as the device
// cloud answers.
class LoopbackCloudGet : public CloudHttpClient {
 public:
  explicit LoopbackCloudGet(QString base) : base(std::move(base)) {
    // Keeps a proxy configured for the application or the system out of the loopback requests.
    manager.setProxy(QNetworkProxy::NoProxy);
  }
  QCoro::Task<CloudReply> post(QString, QVariantMap) override { co_return CloudReply{}; }
  QCoro::Task<CloudReply> get(QString path, QVariantMap query) override {
    // The base ends in a slash, so the leading one of the path is dropped; otherwise the target
    // would begin with "//api".
    QUrl url(base + path.mid(1));
    QUrlQuery items;
    for (auto it = query.begin(); it != query.end(); ++it)
      items.addQueryItem(it.key(), it->toString());
    url.setQuery(items);
    // The reply is held in the coroutine's frame, so it lives across the wait and is deleted on
    // each way out.
    std::unique_ptr<QNetworkReply> reply(manager.get(QNetworkRequest(url)));
    co_await qCoro(reply.get()).waitForFinished(test::longWait);
    if (reply->error() != QNetworkReply::NoError) {
      // Qt reports HTTP error statuses such as 404 as errors too, so they end here together with
      // failed connections, under the code -2.
      co_return CloudReply{false, reply->errorString(), -2, {}};
    }
    const QJsonObject body = QJsonDocument::fromJson(reply->readAll()).object();
    // A body that is not a JSON object becomes an empty one, whose missing status does not equal
    // 0, so it counts as a failure. The 200 is fixed, which is where the code in a refusal's log
    // line comes from.
    co_return CloudReply{body.value("status") == 0, body.value("message").toString(), 200,
                         body.toVariantMap()};
  }

 private:
  QString base;
  QNetworkAccessManager manager;
};

// The same arguments always give the same bytes, so tests compare whole files by calling this
// again instead of keeping a copy.
QByteArray calibYaml(int version, const QString& serial) {
  return QString(
             "# calibration\nversion: %1\nparameters:\n  hardware:\n    sn: %2\n  lidar:\n"
             "    extrinsic: [0.1, 0.2, 0.3]\n")
      .arg(version)
      .arg(serial)
      .toUtf8();
}

// A calibration file that reads, padded with comment lines past what a calibration file can be.
QByteArray oversizedCalibYaml(int version, const QString& serial) {
  QByteArray bytes = calibYaml(version, serial);
  // Each line is 65 bytes: two for "# ", 62 for the padding and one for the newline. The loop ends
  // at the first size above the bound, so the result exceeds it by at most 65 bytes. Comment lines
  // keep the YAML valid, which leaves the size as the only reason to refuse it.
  const QByteArray line = "# " + QByteArray(62, 'p') + "\n";
  while (bytes.size() <= CalibBase::maxCalibFileBytes) bytes += line;
  return bytes;
}

// Debian's python3-yaml: "<version> <serial under parameters.hardware.sn>".
QString pythonCalibFacts(const QString& path) {
  // There is no try in this script: a file that does not parse leaves standard output empty, and
  // the caller's comparison fails.
  QProcess python;
  python.start("/usr/bin/python3",
               {"-c",
                "import sys, yaml\nd = yaml.safe_load(open(sys.argv[1], encoding='utf-8'))\n"
                "print(d.get('version', 0), d['parameters']['hardware']['sn'])",
                path});
  python.waitForFinished(veyrun_test::scaledMs(10000));
  return QString::fromUtf8(python.readAllStandardOutput()).trimmed();
}

QByteArray fileBytes(const QString& path) {
  QFile file(path);
  // A file that cannot be opened gives the same empty result as an empty one. The callers compare
  // with non-empty contents, so a missing file never matches.
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  // A fatal failure returns from this function only, and the calling test carries on. The bytes
  // are flushed when file is destroyed at the end.
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write(bytes);
}

QByteArray answer(const QJsonObject& body) {
  return ScriptedHttpServer::reply(200, QJsonDocument(body).toJson(QJsonDocument::Compact),
                                   "Content-Type: application/json\r\n");
}

// A link to the file service that drops, both ways and for good, when the client starts its
// request after the first `allowed` ones: the app's side of a scanner that went away between
// two steps. Requests are told apart by their heads and Content-Length.
class CuttingLink {
 public:
  CuttingLink(int upstreamPort, int allowed) : upstreamPort(upstreamPort), allowed(allowed) {
    QObject::connect(&server, &QTcpServer::newConnection, [this] { accept(); });
    // Port 0 lets the system pick a free port, so port() is meaningful only once listening has
    // succeeded.
    listening = server.listen(QHostAddress::LocalHost, 0);
  }
  ~CuttingLink() {
    // Each pipe owns sockets whose connected lambdas own the pipe, a cycle that would keep it
    // alive. Disconnecting drops the lambdas and so breaks the cycle. It also comes before
    // abort(), so that closing one socket cannot call into the other during destruction.
    for (const auto& pipe : pipes) {
      pipe->client->disconnect();
      pipe->client->abort();
      if (pipe->upstream) {
        pipe->upstream->disconnect();
        pipe->upstream->abort();
      }
    }
  }
  CuttingLink(const CuttingLink&) = delete;
  CuttingLink& operator=(const CuttingLink&) = delete;
  [[nodiscard]] bool isListening() const { return listening; }
  [[nodiscard]] int port() const { return server.serverPort(); }
  [[nodiscard]] bool hasCut() const { return cut; }
  [[nodiscard]] const QList<QByteArray>& passed() const { return heads; }

 private:
  struct Pipe {
    std::unique_ptr<QTcpSocket> client;
    std::unique_ptr<QTcpSocket> upstream;
    // Bytes received from the client but not yet passed on, such as the first half of a request
    // head.
    QByteArray pending;
    // How much of the current request's body is still to come; at 0 the next byte begins a new
    // head.
    qint64 bodyLeft = 0;
  };

  void accept() {
    // One signal can stand for several waiting connections, so the queue is emptied each time.
    while (QTcpSocket* raw = server.nextPendingConnection()) {
      auto pipe = std::make_shared<Pipe>();
      pipe->client.reset(raw);
      // The server is the parent of the sockets it hands out. Clearing that leaves the unique_ptr
      // as the only owner.
      raw->setParent(nullptr);
      // Once cut, the link also drops new connections, so a client that reconnects cannot get
      // through.
      if (cut) {
        pipe->client->abort();
        continue;
      }
      pipe->upstream = std::make_unique<QTcpSocket>();
      pipe->upstream->connectToHost(QHostAddress::LocalHost, quint16(upstreamPort));
      QObject::connect(pipe->client.get(), &QTcpSocket::readyRead, pipe->client.get(),
                       [this, pipe] { fromClient(*pipe); });
      QObject::connect(pipe->upstream.get(), &QTcpSocket::readyRead, pipe->upstream.get(),
                       [pipe] { pipe->client->write(pipe->upstream->readAll()); });
      // Passes on a close by the server. disconnectFromHost() still sends what was written to the
      // client before closing, where abort() would discard the end of an answer.
      QObject::connect(pipe->upstream.get(), &QTcpSocket::disconnected, pipe->client.get(),
                       [pipe] { pipe->client->disconnectFromHost(); });
      pipes.push_back(pipe);
    }
  }

  // Cuts the client's byte stream back into requests, because one read can bring part of a head, a
  // head with some of its body, or several requests. Bodies pass without being counted, so a large
  // upload is still one request. With allowed at 2, two requests go through whole and the first
  // byte of the third cuts the link.
  void fromClient(Pipe& pipe) {
    pipe.pending += pipe.client->readAll();
    while (!pipe.pending.isEmpty()) {
      if (pipe.bodyLeft > 0) {
        // Takes no more than the rest of this body, so the head of a following request is not
        // forwarded uncounted.
        const QByteArray body = pipe.pending.left(pipe.bodyLeft);
        pipe.pending.remove(0, body.size());
        pipe.bodyLeft -= body.size();
        pipe.upstream->write(body);
        continue;
      }
      // Tested before the head is complete: nothing of the refused request reaches the server, and
      // with allowed at 0 not even the first one does.
      if (heads.size() >= allowed) {
        cutAll();
        return;
      }
      const qsizetype end = pipe.pending.indexOf("\r\n\r\n");
      // An incomplete head stays in pending until the next readyRead brings the rest.
      if (end < 0) return;
      const QByteArray head = pipe.pending.left(end + 4);
      pipe.pending.remove(0, head.size());
      for (const QByteArray& line : head.split('\n')) {
        if (line.toLower().startsWith("content-length:")) {
          // 15 is the length of "content-length:", and trimmed() removes the carriage return left
          // by splitting at the newline. Without this header bodyLeft stays 0 and the next byte
          // counts as a new request.
          pipe.bodyLeft = line.mid(15).trimmed().toLongLong();
        }
      }
      // Keeps the text up to the second space, the method and the target: "PUT /a HTTP/1.1" is
      // recorded as "PUT /a".
      heads.append(head.left(head.indexOf(' ', head.indexOf(' ') + 1)));
      pipe.upstream->write(head);
    }
  }

  void cutAll() {
    cut = true;
    // Drops all connections, not just the one that asked, since a client may hold several. The
    // pipes stay in the list, so the one that fromClient is working on remains valid until it
    // returns.
    for (const auto& pipe : pipes) {
      pipe->client->abort();
      if (pipe->upstream) pipe->upstream->abort();
    }
  }

  QTcpServer server;
  int upstreamPort;
  int allowed;
  bool listening = false;
  bool cut = false;
  QList<QByteArray> heads;
  std::vector<std::shared_ptr<Pipe>> pipes;
};

// A scanner's calibration root on Apache (calibration account only), a fake device cloud and
// a file host on loopback, and the helper built as the app builds it on them.
class CalibrationHelperTest : public test::ControllerFixture {
 protected:
  static constexpr const char* tormundSn = "TORMUND2204001";

  void SetUp() override {
    ControllerFixture::SetUp();
    ASSERT_TRUE(dav.isRunning()) << dav.errorLog().toStdString();
    // The port and the limits are filled in before the helper is built from these settings.
    webDav.port = dav.calibrationPort();
    webDav.dav.transferTimeout = std::chrono::milliseconds(3000);
    // Confines the WebDAV requests to loopback hosts.
    webDav.dav.allowRequest = [](const QUrl& url) { return QHostAddress(url.host()).isLoopback(); };
    helper = std::make_unique<CalibrationHelper>(CalibrationHelperDeps{
        .preferences = prefs,
        .cloud = cloud,
        .deviceTypeOf =
            [](const QString& sn) {
              // A download is given only a serial, so its prefix has to decide the type, and with
              // it the name of the local file.
              return sn.startsWith("PELLAR") ? SlamDeviceType::pellar : SlamDeviceType::tormund;
            },
        .documents = folders.get().documents,
        .webDav = webDav,
        .downloadInactivity = std::chrono::milliseconds(700),
        .clock = [this] { return now; },
    });
  }

  [[nodiscard]] CalibTarget scanner(SlamDeviceType type = SlamDeviceType::tormund,
                                    const QString& sn = tormundSn) const {
    return {.ip = "127.0.0.1", .type = type, .sn = sn};
  }
  [[nodiscard]] QString onScanner(const QString& name) const {
    return QDir(dav.calibrationRoot()).filePath(name);
  }
  void putOnScanner(const QString& name, const QByteArray& bytes) const {
    // Written on the disk behind Apache rather than through WebDAV, so preparing a test makes no
    // request.
    writeFile(onScanner(name), bytes);
    dav.handOver(onScanner(name));
  }
  [[nodiscard]] QString local(const QString& name, const QString& sn = tormundSn) const {
    return folders.get().documents + "/calibration/" + sn + "/" + name;
  }
  [[nodiscard]] QJsonObject cached() const {
    // Parses the stored preference itself instead of asking the helper, so it shows what was
    // persisted. An absent key gives an empty object.
    return QJsonDocument::fromJson(prefs.text("cachedCalib").value_or("").toUtf8()).object();
  }
  // The cloud's answer naming a file on the file host.
  void cloudOffers(const QString& file) {
    cloudServer.script(answer({{"status", 0},
                               {"message", "success"},
                               {"data", QJsonObject{{"file_url", files.url() + file}}}}));
  }

  test::ApacheDav& dav = test::ApacheDav::shared();
  WebDavSettings webDav;
  ScriptedHttpServer cloudServer;
  ScriptedHttpServer files;
  // Takes its base from cloudServer, so it must be declared after it.
  LoopbackCloudGet cloud{cloudServer.url()};
  // The helper's clock reads this value, so a test moves time by adding to it instead of waiting.
  std::chrono::steady_clock::time_point now{std::chrono::hours(1)};
  // Declared last and so destroyed first, while the preferences, the cloud client and the servers
  // it was built on still exist.
  std::unique_ptr<CalibrationHelper> helper;
};

TEST_F(CalibrationHelperTest, readTakesTheScannersFileWithTheCalibrationAccount) {
  // Neither this file nor the folder made below may be taken for the calibration file, although
  // one comes first by name and the other begins with "slam_calib".
  putOnScanner("aaa_other.yaml", calibYaml(9, "OTHER"));
  putOnScanner("slam_calib.yaml", calibYaml(2, tormundSn));
  ASSERT_TRUE(QDir(dav.calibrationRoot()).mkdir("slam_calib_folder.yaml"));
  const auto reading = test::await(helper->tool().read(scanner(), tormundSn));
  ASSERT_TRUE(reading) << reading.error().detail.toStdString();
  EXPECT_EQ(reading->record.currentVersion, 2);
  // Reading fills in only currentVersion, the version on the scanner. version belongs to the
  // downloaded file and stays -1, as nothing was downloaded.
  EXPECT_EQ(reading->record.version, -1);
  EXPECT_EQ(reading->fileSerial, tormundSn);
  // The copy is kept under the back-up name, so reading a scanner does not replace a file
  // downloaded from the cloud.
  EXPECT_EQ(fileBytes(local("slam_calib_back_up.yaml")), calibYaml(2, tormundSn));
  EXPECT_EQ(cached().value(tormundSn).toObject().value("currentVersion"), 2);
  // The default account is refused there: the calibration account did the reading.
  WebDavSettings wrong = webDav;
  wrong.calibrationAccount = wrong.defaultAccount;
  CalibVersionCache cache(prefs);
  SlamCalibTool other(cache, folders.get().documents, wrong);
  const auto refused = test::await(other.read(scanner(), tormundSn));
  ASSERT_FALSE(refused);
  // The 401 shows that the server refused the account, rather than the read failing for another
  // reason.
  EXPECT_TRUE(refused.error().detail.contains("HTTP 401")) << refused.error().detail.toStdString();
  EXPECT_FALSE(appLog().join('\n').contains("brumqelt4"));
}

// A scanner file far larger than a calibration file is unreadable: the download stops, the local
// copy stays as it was, and the version on the scanner reads as unknown.
TEST_F(CalibrationHelperTest, aScannerFileLargerThanACalibrationFileIsUnreadable) {
  ASSERT_TRUE(CalibBase::getOrCreateCalibDir(folders.get().documents, tormundSn));
  writeFile(local("slam_calib_back_up.yaml"), calibYaml(2, tormundSn));
  // The file begins as valid YAML and ends in 8 MiB of "#", which is one long comment, so nothing
  // but its size makes it unreadable.
  putOnScanner("slam_calib.yaml", oversizedCalibYaml(5, tormundSn) + QByteArray(8 << 20, '#'));
  const auto reading = test::await(helper->tool().read(scanner(), tormundSn));
  ASSERT_TRUE(reading) << reading.error().detail.toStdString();
  // The call itself succeeds. -1 says that a file is there but cannot be read, as opposed to -2
  // for no file at all.
  EXPECT_EQ(reading->record.currentVersion, -1);
  EXPECT_EQ(fileBytes(local("slam_calib_back_up.yaml")), calibYaml(2, tormundSn));
  // The whole listing is compared, so a partial download left under another name would show.
  EXPECT_EQ(QDir(local("")).entryList(QDir::Files), QStringList{"slam_calib_back_up.yaml"});
}

// A local file past the bound reads as unreadable, not parsed.
TEST_F(CalibrationHelperTest, aLocalFileLargerThanACalibrationFileIsUnreadable) {
  ASSERT_TRUE(CalibBase::getOrCreateCalibDir(folders.get().documents, tormundSn));
  writeFile(local("slam_calib.yaml"), oversizedCalibYaml(5, tormundSn));
  EXPECT_EQ(CalibBase::readCalibVersion(local("slam_calib.yaml")), -1);
  // The asynchronous reader has to keep the same bound as readCalibVersion.
  const auto aside = test::await(CalibBase::readCalibFileAside(local("slam_calib.yaml")));
  ASSERT_FALSE(aside);
  EXPECT_EQ(aside.error().code, CalibYamlError::notYaml);
  // The same path reads again with a small file, which ties the refusal to the size alone.
  writeFile(local("slam_calib.yaml"), calibYaml(5, tormundSn));
  EXPECT_EQ(CalibBase::readCalibVersion(local("slam_calib.yaml")), 5);
}

TEST_F(CalibrationHelperTest, aPellarReadsItsOwnFileAndNoFileIsMinusTwo) {
  putOnScanner("orvel_pellar_calib.yaml", calibYaml(7, "PELLAR220400089"));
  const auto pellar = test::await(
      helper->tool().read(scanner(SlamDeviceType::pellar, "PELLAR220400089"), "PELLAR220400089"));
  ASSERT_TRUE(pellar);
  EXPECT_EQ(pellar->record.currentVersion, 7);
  EXPECT_TRUE(QFile::exists(local("orvel_pellar_calib_back_up.yaml", "PELLAR220400089")));

  // With this file gone, the scanner holds no calibration file for either type before the tormund
  // read below.
  QFile::remove(onScanner("orvel_pellar_calib.yaml"));
  ASSERT_TRUE(QDir(dav.calibrationRoot()).mkdir("slam_calib.yaml"));  // a folder never counts
  const auto none = test::await(helper->tool().read(scanner(), tormundSn));
  ASSERT_TRUE(none);
  // -2 is a known answer, "no file on the scanner", and it is persisted like a version.
  EXPECT_EQ(none->record.currentVersion, -2);
  EXPECT_EQ(cached().value(tormundSn).toObject().value("currentVersion"), -2);
  EXPECT_EQ(
      appLog().filter(QString("CalibrationHelper::read ") + tormundSn + " 设备无标定文件").size(),
      1);
}

// The cloud's version 3 replaces the scanner's version 2 byte for byte.
TEST_F(CalibrationHelperTest, aCloudFileDownloadedAndWrittenLandsOnTheScanner) {
  putOnScanner("slam_calib.yaml", calibYaml(2, tormundSn));
  const QByteArray cloudFile = calibYaml(3, tormundSn);
  cloudOffers("files/slam_calib.yaml");
  files.script(ScriptedHttpServer::reply(200, cloudFile));
  const auto version = test::await(helper->downloadFromServer(tormundSn));
  ASSERT_TRUE(version) << version.error().detail.toStdString();
  EXPECT_EQ(*version, 3);
  ASSERT_EQ(cloudServer.requests().size(), 1u);
  EXPECT_EQ(cloudServer.requests()[0].target,
            QByteArray("/api/device/slam/calibUpgrade?serial_no=") + tormundSn);
  // The bytes are compared, not just the version, so comments and layout must survive the
  // download.
  EXPECT_EQ(fileBytes(local("slam_calib.yaml")), cloudFile);
  EXPECT_EQ(appLog().filter(QString(tormundSn) + " 下载标定文件成功").size(), 1);

  const auto written = test::await(helper->tool().write(scanner(), tormundSn));
  ASSERT_TRUE(written) << written.error().detail.toStdString();
  EXPECT_TRUE(*written);
  EXPECT_EQ(fileBytes(onScanner("slam_calib.yaml")), cloudFile);
  // The upload is staged under this second name and then moved into place, so none of it may
  // remain after a finished write.
  EXPECT_FALSE(QFile::exists(onScanner("slam_calib.yaml.uploading")));
  // The back-up copy is among the three because a write ends by reading the scanner's file back.
  // That is also how currentVersion becomes 3 below.
  for (const QString& copy :
       {local("slam_calib.yaml"), onScanner("slam_calib.yaml"), local("slam_calib_back_up.yaml")}) {
    EXPECT_EQ(pythonCalibFacts(copy), QString("3 ") + tormundSn) << copy.toStdString();
  }
  const QJsonObject record = cached().value(tormundSn).toObject();
  EXPECT_EQ(record.value("version"), 3);
  EXPECT_EQ(record.value("currentVersion"), 3);
  // Checks that the record holds these three fields and no others; keys() returns them sorted.
  EXPECT_EQ(record.keys(), (QStringList{"currentVersion", "serialNo", "version"}));
}

// The server refuses the upload (too large) but would delete: the old file must stay.
TEST_F(CalibrationHelperTest, aFailedUploadLeavesTheScannersFileAsItWas) {
  const QByteArray old = calibYaml(2, tormundSn);
  putOnScanner("slam_calib.yaml", old);
  ASSERT_TRUE(CalibBase::getOrCreateCalibDir(folders.get().documents, tormundSn));
  // The table is padded to at least 128 KiB, 131072 bytes, for the server to refuse the upload. It
  // stays valid YAML with the right serial, so the size is what stops it.
  QByteArray large = calibYaml(3, tormundSn) + "  table:\n";
  while (large.size() < 128 * 1024) large += "    - [0.123456789, 1.23456789, 12.3456789]\n";
  writeFile(local("slam_calib.yaml"), large);
  const auto written = test::await(helper->tool().write(scanner(), tormundSn));
  // A refused upload comes back as false rather than as an error, and the log has one line for it.
  ASSERT_TRUE(written) << written.error().detail.toStdString();
  EXPECT_FALSE(*written);
  EXPECT_EQ(fileBytes(onScanner("slam_calib.yaml")), old);
  EXPECT_FALSE(QFile::exists(onScanner("slam_calib.yaml.uploading")));
  EXPECT_EQ(appLog().filter("E CalibrationHelper::write").size(), 1);
}

// The link drops after each step of a write in turn (upload, replace, read back): the scanner
// always holds its calibration file, the old or the new one whole, a read never takes the
// staged upload for it, and a cut write is never reported done.
TEST_F(CalibrationHelperTest, aWriteCutAfterAnyStepLeavesTheOldFileOrTheNewAndIsNotTakenAsDone) {
  const QByteArray old = calibYaml(2, tormundSn);
  const QByteArray fresh = calibYaml(3, tormundSn);
  ASSERT_TRUE(CalibBase::getOrCreateCalibDir(folders.get().documents, tormundSn));
  bool completed = false;
  // Each pass lets one more request through than the last. At 0 the link drops at the first
  // request, at 1 after one request, and so on until a pass ends without a cut. The limit of 24
  // keeps a write that never completes from looping forever.
  for (int allowed = 0; allowed < 24 && !completed; ++allowed) {
    // Puts back the starting state, since the pass before may have left the new file in place or a
    // staged upload behind.
    putOnScanner("slam_calib.yaml", old);
    QFile::remove(onScanner("slam_calib.yaml.uploading"));
    writeFile(local("slam_calib.yaml"), fresh);
    CalibVersionCache cache(prefs);
    cache.setLocalCalibVersion({.version = 3, .serialNo = tormundSn, .currentVersion = 2});
    CuttingLink link(dav.calibrationPort(), allowed);
    ASSERT_TRUE(link.isListening());
    WebDavSettings cutting = webDav;
    // Only this tool goes through the cutting link. The check afterwards reads with the fixture's
    // helper, which still connects to Apache directly.
    cutting.port = link.port();
    SlamCalibTool tool(cache, folders.get().documents, cutting);
    const auto written = test::await(tool.write(scanner(), tormundSn));
    // The requests that got through, used in the messages to show which step was the last before
    // the cut.
    const QString steps = QString::fromLatin1(link.passed().join(", "));
    const QByteArray held = fileBytes(onScanner("slam_calib.yaml"));
    EXPECT_TRUE(held == old || held == fresh)
        << "cut after: " << steps.toStdString() << "; the scanner holds " << held.size()
        << " bytes under its name";
    const auto reading = test::await(helper->tool().read(scanner(), tormundSn));
    ASSERT_TRUE(reading) << reading.error().detail.toStdString();
    // The version read must match the bytes found on disk: 3 for the new file, 2 for the old one,
    // and -2 if the name holds neither.
    EXPECT_EQ(reading->record.currentVersion, held == fresh ? 3
                                              : held == old ? 2
                                                            : -2)
        << "cut after: " << steps.toStdString();
    if (link.hasCut()) {
      // After a cut either an error or false is accepted; only a reported success is wrong. This
      // holds even where the new file is already in place, because it was not confirmed.
      EXPECT_FALSE(written && *written) << "cut after: " << steps.toStdString();
    } else {
      completed = true;
      ASSERT_TRUE(written) << written.error().detail.toStdString();
      EXPECT_TRUE(*written);
      EXPECT_EQ(held, fresh);
    }
    std::printf("cut after [%s]: scanner holds %s\n", qPrintable(steps),
                held == fresh ? "the new file"
                : held == old ? "the old file"
                              : "no file");
  }
  // Without this the test could use up its 24 passes, each one cut, and never see a whole write.
  EXPECT_TRUE(completed);
}

TEST_F(CalibrationHelperTest, aCloudFileOfAnotherScannerIsNotWritten) {
  const QByteArray old = calibYaml(2, tormundSn);
  putOnScanner("slam_calib.yaml", old);
  ASSERT_TRUE(CalibBase::getOrCreateCalibDir(folders.get().documents, tormundSn));
  // The file is newer and well formed, and only its serial is wrong, so the version alone must not
  // be enough to send it.
  writeFile(local("slam_calib.yaml"), calibYaml(3, "TORMUND9999999"));
  const auto written = test::await(helper->tool().write(scanner(), tormundSn));
  ASSERT_TRUE(written);
  EXPECT_FALSE(*written);
  EXPECT_EQ(fileBytes(onScanner("slam_calib.yaml")), old);
  EXPECT_EQ(appLog().filter("E CalibrationHelper::write").size(), 1);
}

TEST_F(CalibrationHelperTest, withoutALocalFileNothingIsSentAndTheScannerIsReadAgain) {
  putOnScanner("slam_calib.yaml", calibYaml(2, tormundSn));
  const auto written = test::await(helper->tool().write(scanner(), tormundSn));
  ASSERT_TRUE(written);
  EXPECT_FALSE(*written);  // version -1 is not 2
  // The scanner's version is recorded although nothing was written, so it comes from the read that
  // follows.
  EXPECT_EQ(cached().value(tormundSn).toObject().value("currentVersion"), 2);
  EXPECT_EQ(fileBytes(onScanner("slam_calib.yaml")), calibYaml(2, tormundSn));
}

struct DownloadCase {
  const char* name;
  // The raw bytes of the HTTP answer, so a row can promise more than it sends.
  QByteArray fileReply;
  // Whether the host closes the connection after these bytes or leaves it open.
  bool closeAfter;
  bool fails;
  qint64 version;  // when it does not fail
};

void PrintTo(const DownloadCase& row, std::ostream* out) {
  *out << row.name;
}

// Uses WithParamInterface because the fixture is already a GoogleTest test class; TestWithParam
// would bring in a second Test base.
class CalibDownloadTest : public CalibrationHelperTest,
                          public ::testing::WithParamInterface<DownloadCase> {};

// A good local copy survives every download that does not bring a whole new file.
TEST_P(CalibDownloadTest, onlyAWhole200AnswerReplacesTheLocalFile) {
  ASSERT_TRUE(CalibBase::getOrCreateCalibDir(folders.get().documents, tormundSn));
  const QByteArray good = calibYaml(2, tormundSn);
  writeFile(local("slam_calib.yaml"), good);
  CalibVersion before{.version = 2, .serialNo = tormundSn, .currentVersion = 2};
  // The stored record is made to agree with the file, so a failed download can be seen to leave
  // both untouched.
  helper->cache().setLocalCalibVersion(before);
  cloudOffers("files/slam_calib.yaml");
  if (GetParam().closeAfter) {
    files.scriptThenClose(GetParam().fileReply);
  } else {
    files.script(GetParam().fileReply);
  }
  const auto version = test::await(helper->downloadFromServer(tormundSn));
  ASSERT_EQ(version.has_value(), !GetParam().fails);
  if (version) {
    EXPECT_EQ(*version, GetParam().version);
  }
  // No row delivers a usable new file, so the old bytes are expected in all of them, including the
  // 204 that counts as a success.
  EXPECT_EQ(fileBytes(local("slam_calib.yaml")), good);
  EXPECT_EQ(QDir(local("")).entryList(QDir::Files), QStringList{"slam_calib.yaml"});
  // The 204 sets the recorded version to -1 although the local file stays, while the failing rows
  // keep 2.
  EXPECT_EQ(cached().value(tormundSn).toObject().value("version"),
            GetParam().fails ? 2 : GetParam().version);
}

// Two rows announce 4000 bytes and send far fewer. dropInMidBody sends 16 and closes, so the end
// of the connection must not pass for the end of the file. stall sends 11 and stays open, so only
// a time limit can end it; the fixture sets downloadInactivity to 700 ms.
INSTANTIATE_TEST_SUITE_P(
    Rows, CalibDownloadTest,
    ::testing::Values(
        DownloadCase{"noContent", ScriptedHttpServer::reply(204), false, false, -1},
        DownloadCase{"notFound", ScriptedHttpServer::reply(404, "gone"), false, true, 0},
        DownloadCase{"dropInMidBody",
                     "HTTP/1.1 200 OK\r\nContent-Length: 4000\r\n\r\nversion: 3\nparam", true, true,
                     0},
        DownloadCase{"stall", "HTTP/1.1 200 OK\r\nContent-Length: 4000\r\n\r\nversion: 3\n", false,
                     true, 0},
        DownloadCase{"largerThanACalibrationFile",
                     ScriptedHttpServer::reply(200, oversizedCalibYaml(3, "TORMUND2204001")), false,
                     true, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CalibrationHelperTest, answersWithoutAUsableFileWriteNothing) {
  // The unusable addresses are a missing one, a number, an empty string and two whose schemes
  // would read from the local disk or the application's own resources instead of the network.
  const QList<QJsonObject> bodies{
      {{"status", 0}, {"message", "success"}, {"data", QJsonObject{}}},
      {{"status", 0}, {"message", "success"}, {"data", QJsonObject{{"file_url", 5}}}},
      {{"status", 0}, {"message", "success"}, {"data", QJsonObject{{"file_url", ""}}}},
      {{"status", 0},
       {"message", "success"},
       {"data", QJsonObject{{"file_url", "file:///etc/passwd"}}}},
      {{"status", 0},
       {"message", "success"},
       {"data", QJsonObject{{"file_url", "qrc:/calib.yaml"}}}},
  };
  for (const QJsonObject& body : bodies) {
    cloudServer.script(answer(body));
    const auto version = test::await(helper->downloadFromServer(tormundSn));
    ASSERT_TRUE(version);
    // None of these answers is an error of the call; each gives an empty version.
    EXPECT_EQ(*version, std::nullopt);
  }
  EXPECT_TRUE(files.requests().empty());
  EXPECT_TRUE(QDir(local("")).entryList(QDir::Files).isEmpty());
  EXPECT_EQ(appLog().filter(QString(tormundSn) + " 该设备无标定文件").size(), 1);
  // The five answers are accounted for as one plain "no file" line and four errors.
  EXPECT_EQ(appLog().filter("E CalibrationHelper::downloadFromServer").size(), 4);
}

// The calibration account goes to the scanner's own address only, and never into the log.
TEST_F(CalibrationHelperTest, theCalibrationAccountNeverFollowsARedirect) {
  // Gets no script: it is only there to show that no request reaches it.
  ScriptedHttpServer elsewhere;
  ScriptedHttpServer scanner;
  // The first answer asks for an account and the second, once the account has been sent, redirects
  // to the other server. This is the point where a client that follows redirects could carry the
  // account along.
  scanner.script(ScriptedHttpServer::reply(401, {}, "WWW-Authenticate: Basic realm=\"calib\"\r\n"));
  scanner.script(
      ScriptedHttpServer::reply(302, {}, "Location: " + elsewhere.url().toUtf8() + "\r\n"));
  WebDavSettings settings = webDav;
  settings.port = QUrl(scanner.url()).port();
  CalibVersionCache cache(prefs);
  SlamCalibTool tool(cache, folders.get().documents, settings);
  const auto read = test::await(
      tool.read({.ip = "127.0.0.1", .type = SlamDeviceType::tormund, .sn = tormundSn}, tormundSn));
  ASSERT_FALSE(read);
  EXPECT_TRUE(elsewhere.requests().empty());
  ASSERT_EQ(scanner.requests().size(), 2u);
  // The first request goes out without the account, which is sent only after the server has asked
  // for it.
  EXPECT_FALSE(scanner.requests()[0].headers.contains("authorization"));
  EXPECT_EQ(scanner.requests()[1].headers.value("authorization"),
            "Basic " + QByteArray("brumqelt4:brumqelt4").toBase64());
  const QString log = appLog().join('\n');
  EXPECT_FALSE(log.contains("brumqelt4"));
  // Basic authentication is merely base64, so the encoded form would give the account away as well
  // and is searched for too.
  EXPECT_FALSE(log.contains(QByteArray("brumqelt4:brumqelt4").toBase64()));
}

TEST_F(CalibrationHelperTest, anAccountInTheFileAddressNeverReachesTheLog) {
  QUrl url(files.url() + "files/slam_calib.yaml");
  url.setUserInfo("cloud:s3cret-pass");
  cloudServer.script(answer({{"status", 0},
                             {"message", "success"},
                             {"data", QJsonObject{{"file_url", url.toString()}}}}));
  files.script(ScriptedHttpServer::reply(200, calibYaml(3, tormundSn)));
  const auto version = test::await(helper->downloadFromServer(tormundSn));
  ASSERT_TRUE(version) << version.error().detail.toStdString();
  EXPECT_EQ(*version, 3);
  const QString log = appLog().join('\n');
  // The host follows the scheme directly, so the user info was removed from the address before it
  // was logged. The download still succeeds.
  EXPECT_TRUE(log.contains(QString(tormundSn) + " 下载标定文件http://127.0.0.1:"));
  EXPECT_FALSE(log.contains("s3cret-pass"));
}

TEST_F(CalibrationHelperTest, aRefusalRunsOnFailAndKeepsTheRecord) {
  cloudServer.script(answer({{"status", 1}, {"message", "no such device"}, {"data", {}}}));
  int failed = 0;
  const auto version = test::await(helper->downloadFromServer(tormundSn, [&] { ++failed; }));
  ASSERT_TRUE(version);
  EXPECT_EQ(*version, std::nullopt);
  EXPECT_EQ(failed, 1);
  // The 200 shows that the HTTP exchange worked and that the refusal came from the status in the
  // body.
  EXPECT_EQ(appLog().filter("请求失败,no such device, 200").size(), 1);
  EXPECT_EQ(prefs.text("cachedCalib"), std::nullopt);
}

TEST_F(CalibrationHelperTest, anUnsafeSerialMakesNoFolderAndAsksNothing) {
  for (const QString& bad : {QString("../x"), QString("a b"), QString("")}) {
    const auto version = test::await(helper->downloadFromServer(bad));
    ASSERT_FALSE(version);
    EXPECT_EQ(version.error().code, CalibErrorCode::badSerial);
    // The target carries a good serial and only the second argument is bad, so that argument has
    // to be checked by itself.
    const auto read = test::await(helper->tool().read(scanner(), bad));
    ASSERT_FALSE(read);
  }
  // Both kinds of call must refuse the serial before they send a request or touch the disk.
  EXPECT_TRUE(cloudServer.requests().empty());
  EXPECT_FALSE(QFileInfo::exists(folders.get().documents + "/calibration"));
}

TEST_F(CalibrationHelperTest, updatesWithinThirtySecondsStartTheDownloadsOnce) {
  auto device = makePellar(withSerial("PELLAR220400089"));
  ASSERT_TRUE(device);
  helper->setDeviceList({std::shared_ptr<SlamDevice>(std::move(device))});
  // One answer more than the two requests expected, so an unwanted third one would be answered
  // normally and show up in the count.
  for (int i = 0; i < 3; ++i) {
    cloudServer.script(answer({{"status", 0}, {"message", "success"}, {"data", QJsonObject{}}}));
  }
  test::await(helper->update());
  // The request may arrive after update() has returned, so the test waits for it before it moves
  // the clock.
  ASSERT_TRUE(test::waitUntil([&] { return cloudServer.requests().size() == 1; }));
  now += std::chrono::seconds(10);
  test::await(helper->update());
  now += std::chrono::seconds(10);
  // The clock now stands 20 seconds after the first update, still within thirty. A new list with
  // the same serial is set before the third update, and the three updates together must make
  // exactly two requests.
  auto again = makePellar(withSerial("PELLAR220400089"));
  helper->setDeviceList({std::shared_ptr<SlamDevice>(std::move(again))});
  test::await(helper->update());
  ASSERT_TRUE(test::waitUntil([&] { return cloudServer.requests().size() == 2; }));
  // The condition never holds, so this simply runs the event loop for its time limit and gives a
  // late third request the chance to arrive before the count.
  test::waitUntil([] { return false; }, std::chrono::milliseconds(200));
  EXPECT_EQ(cloudServer.requests().size(), 2u);
}

TEST_F(CalibrationHelperTest, getInstanceReadsThePersistedCacheEveryTime) {
  prefs.setText("cachedCalib", "{\"S1\":{\"version\":4,\"serialNo\":\"S1\",\"currentVersion\":4}}");
  // Moves the fixture's helper away and leaves the member null, so the rest of the test goes
  // through the shared pointer only.
  CalibrationHelper::install(std::move(helper));
  CalibrationHelper* shared = test::await(CalibrationHelper::getInstance());
  ASSERT_NE(shared, nullptr);
  EXPECT_EQ(shared->cache().getLocalCalibVersionOfDevice("S1").version, 4);
  prefs.setText("cachedCalib", "garbage");
  // Unreadable stored text does not stop getInstance(): it returns the same object.
  EXPECT_EQ(test::await(CalibrationHelper::getInstance()), shared);
  // Changed behind the helper's back, so a 6 below can come only from reading the preference
  // again.
  prefs.setText("cachedCalib", "{\"S1\":{\"version\":6,\"serialNo\":\"S1\",\"currentVersion\":4}}");
  EXPECT_EQ(test::await(CalibrationHelper::getInstance())
                ->cache()
                .getLocalCalibVersionOfDevice("S1")
                .version,
            6);
  // The installed helper would otherwise outlive the preferences and the cloud client of this
  // fixture, which it was built on.
  CalibrationHelper::install(nullptr);
}

}  // namespace
}  // namespace veyrun
