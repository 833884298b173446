// The downloader on the facts the real device controllers give: the model, the serial number
// the scanner emulator reports and the address, with the file-service port on Apache.
#include <QDir>
#include <QFile>
#include <QHostAddress>

#include <gtest/gtest.h>

#include "common/database/DatabaseType.h"
#include "common/database/ObjectStore.h"
#include "common/database/RealmDatabase.h"
#include "common/project/ProjectDownloader.h"
#include "common/support/SqliteShell.h"
#include "common/webdav/ApacheDav.h"
#include "slam/controllers/ControllerFixture.h"

namespace veyrun {
namespace {

// Reports that the app has no current scanner, so the downloader can take its address from nowhere
// but the facts passed to init.
class CurrentScannerNone final : public WebDavScannerSource {
 public:
  std::optional<WebDavScanner> currentScanner() const override { return std::nullopt; }
};

struct ScannerCase {
  const char* name;
  emulator::ScannerModel model;
  // The serial the emulator is started with. The test expects it back unchanged from getSnCode and
  // again in the deviceSn column.
  const char* serial;
  const char* ssid;
  SlamDeviceType type;
  const char* identifierFile;  // the file that names a project of this generation
};

class ProjectDownloaderDeviceTest : public test::ControllerFixture,
                                    public ::testing::WithParamInterface<ScannerCase> {
 protected:
  // Both ports go into the context here because the test body hands that context to
  // createController. A failed start of the emulator or of Apache stops the test at this point,
  // with the server's own error text.
  void SetUp() override {
    test::ControllerFixture::SetUp();
    ASSERT_TRUE(scannerStarted) << scanner.errorString().toStdString();
    context.api.port = scanner.port();
    context.rpcPort = scanner.port();
    ASSERT_TRUE(dav.isRunning()) << dav.errorLog().toStdString();
    auto opened = ObjectStore::open(folders.path("default.realm"),
                                    RealmDatabase::schemaOf(DatabaseType::Local));
    ASSERT_TRUE(opened);
    store = *opened;
  }

  // Members are initialised in the order they are declared, so the emulator has to stand before
  // scannerStarted, whose initialiser starts it.
  emulator::ScannerEmulator scanner{
      {.model = GetParam().model, .serial = QString::fromLatin1(GetParam().serial)}};
  bool scannerStarted = scanner.start();
  test::ApacheDav& dav = test::ApacheDav::shared();
  CurrentScannerNone none;
  std::shared_ptr<ObjectStore> store;
};

TEST_P(ProjectDownloaderDeviceTest, recordsCarryTheSerialNumberTheScannerReports) {
  BaseSlamDevice record;
  record.ssid = QString::fromLatin1(GetParam().ssid);
  auto device = SlamControllerFactory::createController(record, context);
  ASSERT_NE(device, nullptr);
  device->setIp(QStringLiteral("127.0.0.1"));
  ASSERT_EQ(device->deviceType(), GetParam().type);
  // The awaited result is checked on two levels: the outer one says that the call succeeded, the
  // inner one that the answer holds a serial number. That is why the value is read with two stars.
  const auto sn = test::await(device->getSnCode());
  ASSERT_TRUE(sn && *sn) << "the emulator reports its serial number";
  EXPECT_EQ(**sn, GetParam().serial);
  // DownloadScanner::of gets nothing but the device, so the serial just read has to be on the
  // device before the facts are taken.
  device->sn = *sn;

  const QString id = "cccccccc-1111-2222-3333-444444444444";
  const QString project = QDir(dav.documentRoot()).filePath("SN_20261215/scan 1");
  ASSERT_TRUE(QDir().mkpath(project));
  QFile identifier(QDir(project).filePath(GetParam().identifierFile));
  ASSERT_TRUE(identifier.open(QIODevice::WriteOnly));
  identifier.write(id.toUtf8());
  identifier.close();
  QFile data(QDir(project).filePath("cloud.las"));
  ASSERT_TRUE(data.open(QIODevice::WriteOnly));
  data.write(QByteArray(999, 'c'));
  data.close();
  dav.handOver(QDir(dav.documentRoot()).filePath("SN_20261215"));

  WebDavSettings settings;
  settings.port = dav.port();
  // Lets requests go to loopback addresses alone. A host that is no numeric address gives a null
  // QHostAddress, which is not loopback, so it is refused too.
  settings.dav.allowRequest = [](const QUrl& url) { return QHostAddress(url.host()).isLoopback(); };
  ProjectDownloader downloader(ProjectDownloaderDeps{.scanners = none,
                                                     .webDav = settings,
                                                     .store = [this] { return store; },
                                                     .userPhone = [] { return QString(); },
                                                     .cacheFolder = folders.get().temporary});
  const DownloadScanner facts = DownloadScanner::of(*device);
  EXPECT_EQ(facts.ip, "127.0.0.1");
  downloader.init(facts, QString());
  ASSERT_TRUE(test::await(downloader.getAll()));
  ASSERT_EQ(downloader.total(), 1);
  ASSERT_TRUE(test::await(downloader.download()));
  const auto rows = test::sqliteShell(folders.path("default.realm"),
                                      "SELECT projectId, sortieId, name, deviceSn, size, fileNum "
                                      "FROM Project;");
  std::cout << "stored " << rows.out.toStdString() << '\n';
  // The sqlite3 tool separates columns with a bar. The size is the 999 bytes of cloud.las plus the
  // 36 characters of the identifier, 1035 in total, and the two files give the final 2.
  EXPECT_EQ(rows.out, QStringLiteral("%1|SN_20261215|scan 1|%2|%3|2")
                          .arg(id, QString::fromLatin1(GetParam().serial))
                          .arg(999 + id.size()));
}

// The factory chooses the controller from a record that holds just the ssid, so each row pairs an
// ssid with the device type it must lead to. The digits at the end of the ssid are the last four
// of the serial, as 0089 in PELLAR220400089.
INSTANTIATE_TEST_SUITE_P(
    Models, ProjectDownloaderDeviceTest,
    ::testing::Values(ScannerCase{"pellar", emulator::ScannerModel::pellar, "PELLAR220400089",
                                  "PELLAR_0089", SlamDeviceType::pellar, "task_info.txt"},
                      ScannerCase{"sorvik", emulator::ScannerModel::sorvik, "SORVIK123456",
                                  "SORVIK_3456", SlamDeviceType::sorvik, "Description_File.txt"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace veyrun
