// The ranged download against servers we did not write, so that our server and our client
// cannot share one misreading of byte ranges.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "common/range_download/DownloadFixture.h"
#include "common/webdav/ApacheDav.h"
#include "support/PrivateBus.h"

namespace veyrun {
namespace {

using test::md5sumOf;

// Fetches about 5 MiB over real ranged answers, so the pieces cut by our client have to fit
// together under another server's reading of first and last byte.
TEST(RangeDownloadPeers, ApacheServesThePackageInRangesThatJoinToItsDigest) {
  test::ApacheDav& apache = test::ApacheDav::shared();
  ASSERT_TRUE(apache.isRunning()) << apache.errorLog().toStdString();
  const QString name =
      QStringLiteral("pellar_ota_apache_%1.bin").arg(QCoreApplication::applicationPid());
  const QString served = QDir(apache.publicFolder()).filePath(name);
  ASSERT_TRUE(test::writeFile(served, test::packageBytes(5 * 1024 * 1024 + 333, 11)));
  // When the tests run as root, Apache serves as another user, so the file must be readable by
  // others or the request would be refused.
  QFile::setPermissions(served,
                        QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther | QFile::ReadGroup);
  const QString expected = md5sumOf(served);
  QTemporaryDir folder;
  const QString target = folder.filePath(name);
  const auto run = test::runDownload(apache.url() + "public/" + name, target, expected);
  // The server and its public folder are shared by the whole test run, so the file goes before the
  // assertions, which could leave the test early.
  QFile::remove(served);
  ASSERT_TRUE(run.result.has_value()) << downloadFaultText(run.result.error()).toStdString();
  EXPECT_TRUE(run.succeeded);
  EXPECT_EQ(md5sumOf(target), expected);
  EXPECT_TRUE(test::leftovers(folder.path()).isEmpty());
}

// Python's http.server answers a range request with status 200 and the whole file, which must lead
// the client to the plain download instead of joining pieces.
TEST(RangeDownloadPeers, PythonsFileServerIgnoresRangesAndThePlainDownloadGivesTheDigest) {
  QTemporaryDir served;
  const QString name = QStringLiteral("pellar_ota_python.bin");
  ASSERT_TRUE(test::writeFile(served.filePath(name), test::packageBytes(3 * 1024 * 1024 + 9, 12)));
  const QString expected = md5sumOf(served.filePath(name));
  QProcess python;
  python.setWorkingDirectory(served.path());
  python.setProcessChannelMode(QProcess::MergedChannels);
  // Port 0 lets the system choose a free port, which is then known only from the server's startup
  // line. Without -u that line would sit in Python's buffer, because its output is a pipe.
  python.start("/usr/bin/python3", {"-u", "-m", "http.server", "--bind", "127.0.0.1", "0"});
  QString port;
  QByteArray said;
  ASSERT_TRUE(test::waitUntil(
      [&] {
        // The line may arrive in several reads, so the match runs over everything said so far.
        said += python.readAll();
        const auto match = QRegularExpression("port (\\d+)").match(QString::fromUtf8(said));
        if (match.hasMatch()) port = match.captured(1);
        return !port.isEmpty();
      },
      test::longWait))
      << said.toStdString();
  QTemporaryDir folder;
  const QString target = folder.filePath(name);
  const auto run =
      test::runDownload(QStringLiteral("http://127.0.0.1:%1/%2").arg(port, name), target, expected);
  test::stopProcess(python);
  ASSERT_TRUE(run.result.has_value()) << downloadFaultText(run.result.error()).toStdString();
  EXPECT_TRUE(run.succeeded);
  EXPECT_EQ(md5sumOf(target), expected);
  EXPECT_TRUE(test::leftovers(folder.path()).isEmpty());
}

}  // namespace
}  // namespace veyrun
