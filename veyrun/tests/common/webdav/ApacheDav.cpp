/*
 * Runs a private Apache with WebDAV for the tests, with its configuration, accounts, logs and
 * served folders all in one temporary folder. The first call to shared() builds the folders and
 * password files and then tries start() until a pair of free ports works. Each try writes a new
 * configuration, launches the server and waits for its pid file and ports. The server runs apart
 * from the process that launched it, so the stored pid is what stop() uses to end it, after the
 * last test or at destruction.
 */
#include "common/webdav/ApacheDav.h"
#include "TimeFactor.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <gtest/gtest.h>

namespace veyrun::test {
namespace {

// The realm is hashed into each htdigest line, so it must equal the AuthName in the configuration
// or every digest login fails.
const QString realm = QStringLiteral("veyrun");
const QStringList accounts = {QStringLiteral("quibex"), QStringLiteral("brumqelt4")};

// Port 0 makes the system pick a free port, and 0 is returned when even that fails. The probe
// closes on return, so another process can take the port before Apache does; start() reports that
// and the constructor tries again.
int freePort() {
  QTcpServer probe;
  if (!probe.listen(QHostAddress::LocalHost, 0)) return 0;
  return probe.serverPort();
}

bool portAnswers(int port) {
  QTcpSocket socket;
  socket.connectToHost(QHostAddress::LocalHost, quint16(port));
  return socket.waitForConnected(100);
}

// Opening for writing empties the file first, so a retry's configuration does not keep the ports
// of the try before it.
void writeText(const QString& path, const QByteArray& text) {
  QFile file(path);
  if (file.open(QIODevice::WriteOnly)) file.write(text);
}

// Stops the server once the tests are done. The later destructor then finds the pid at 0 and does
// nothing.
class StopApache : public ::testing::Environment {
 public:
  void TearDown() override { ApacheDav::shared().stop(); }
};

}  // namespace

// The server starts on first use, so a run that never asks for it does not launch Apache. The
// second static registers the shutdown exactly once.
ApacheDav& ApacheDav::shared() {
  static ApacheDav server;
  static const bool registered = [] {
    ::testing::AddGlobalTestEnvironment(new StopApache);  // googletest owns it
    return true;
  }();
  (void)registered;
  return server;
}

ApacheDav::ApacheDav() {
  // The server's user must reach the folders below the temporary one.
  ::chmod(QFile::encodeName(dir.path()).constData(), 0755);
  QDir(dir.path()).mkpath("root/calib");
  QDir(dir.path()).mkpath("root/digest");
  QDir(dir.path()).mkpath("calibroot");
  QDir(dir.path()).mkpath("lock");
  QByteArray digest;
  for (const QString& account : accounts) {
    const bool first = account == accounts.first();
    // The -c option creates the file anew, so only the first account may use it; on the second it
    // would wipe out the first.
    QProcess::execute("htpasswd",
                      {first ? "-cb" : "-b", dir.filePath("htpasswd"), account, account});
    // htdigest only asks interactively; its line is user:realm:MD5(user:realm:password).
    digest += account.toUtf8() + ':' + realm.toUtf8() + ':' +
              QCryptographicHash::hash((account + ':' + realm + ':' + account).toUtf8(),
                                       QCryptographicHash::Md5)
                  .toHex() +
              '\n';
  }
  writeText(dir.filePath("htdigest"), digest);
  // Started as root, Apache serves as nobody, which must be able to write to both roots and to the
  // folder of the DAV lock database.
  if (::geteuid() == 0) {
    handOver(documentRoot());
    handOver(calibrationRoot());
    handOver(dir.filePath("lock"));
  }
  // The work is in the condition: start() runs up to five times, each with new ports, and the loop
  // ends at the first success.
  for (int attempt = 0; attempt < 5 && !start(); ++attempt) {
  }
}

ApacheDav::~ApacheDav() {
  stop();
}

QString ApacheDav::url() const {
  return QStringLiteral("http://127.0.0.1:%1/").arg(listenPort);
}

// Without root this does nothing, because Apache then runs as the same user that made the folders.
void ApacheDav::handOver(const QString& path) const {
  if (::geteuid() != 0) return;
  QProcess::execute("chown", {"-R", "nobody:nogroup", path});
}

// The counter gives each caller its own folder. The returned name is relative to the document
// root, so it fits both a path and a URL, while publicFolder() returns a full path.
QString ApacheDav::makeTestFolder() {
  const QString name = QStringLiteral("t%1").arg(++folders);
  QDir(documentRoot()).mkpath(name);
  handOver(QDir(documentRoot()).filePath(name));
  return name;
}

QString ApacheDav::publicFolder() {
  const QString path = QDir(documentRoot()).filePath("public");
  // The exchange sets the flag and returns its old value, so the folder is made and handed over on
  // the first call only.
  if (!std::exchange(publicMade, true)) {
    QDir().mkpath(path);
    handOver(path);
  }
  return path;
}

// Each entry is one request as method, path and status, in the form set by CustomLog. A log that
// cannot be opened gives an empty list.
QStringList ApacheDav::accessLog() const {
  QFile log(dir.filePath("access.log"));
  if (!log.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(log.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QString ApacheDav::errorLog() const {
  QFile log(dir.filePath("error.log"));
  return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
}

void ApacheDav::writeConfig(int port, int calibPort) const {
  const QString d = dir.path();
  const QString modules = QStringLiteral("/usr/lib/apache2/modules/");
  QString conf;
  for (const char* module : {"mpm_prefork", "authn_core", "authn_file", "auth_basic", "auth_digest",
                             "authz_core", "authz_user", "dav", "dav_fs", "mime"}) {
    // The name fills both places, so dav_fs loads dav_fs_module from mod_dav_fs.so.
    conf += QStringLiteral("LoadModule %1_module %2mod_%1.so\n").arg(module, modules);
  }
  // Here %1 is the temporary folder, %2 the main port and %3 the calibration port; the log
  // format's %m, %U and %>s have no digit, so arg() leaves them alone. Apache applies the sections
  // of deeper folders after those above them, so calib narrows the root's rule to one account,
  // public lifts it and digest changes the login scheme.
  conf += QStringLiteral(
              "ServerRoot \"%1\"\n"
              "Listen 127.0.0.1:%2\n"
              "ServerName 127.0.0.1\n"
              "PidFile \"%1/httpd.pid\"\n"
              "ErrorLog \"%1/error.log\"\n"
              "LogLevel warn\n"
              // Method, path and status of every request, for tests that count attempts.
              "CustomLog \"%1/access.log\" \"%m %U %>s\"\n"
              "DefaultRuntimeDir \"%1\"\n"
              "Mutex file:%1 default\n"
              "StartServers 2\nMinSpareServers 1\nMaxSpareServers 4\n"
              "TypesConfig /etc/mime.types\n"
              "DavLockDB \"%1/lock/DavLock\"\n"
              "DocumentRoot \"%1/root\"\n"
              "<Directory \"%1/root\">\n"
              "  Dav On\n"
              "  AuthType Basic\n"
              "  AuthName \"veyrun\"\n"
              "  AuthBasicProvider file\n"
              "  AuthUserFile \"%1/htpasswd\"\n"
              "  Require valid-user\n"
              "</Directory>\n"
              "<Directory \"%1/root/calib\">\n"
              "  Require user brumqelt4\n"
              "</Directory>\n"
              "<Directory \"%1/root/public\">\n"
              "  Dav Off\n"
              "  Require all granted\n"
              "</Directory>\n"
              // A second server whose root opens only to the calibration account, as a
              // scanner's root does to the calibration client.
              "Listen 127.0.0.1:%3\n"
              "<VirtualHost 127.0.0.1:%3>\n"
              "  DocumentRoot \"%1/calibroot\"\n"
              "</VirtualHost>\n"
              "<Directory \"%1/calibroot\">\n"
              "  Dav On\n"
              "  AuthType Basic\n"
              "  AuthName \"veyrun\"\n"
              "  AuthBasicProvider file\n"
              "  AuthUserFile \"%1/htpasswd\"\n"
              "  Require user brumqelt4\n"
              // Uploads above this fail, as a scanner's upload can fail part-way.
              "  LimitRequestBody 65536\n"
              "</Directory>\n"
              "<Directory \"%1/root/digest\">\n"
              "  AuthType Digest\n"
              "  AuthName \"veyrun\"\n"
              "  AuthDigestProvider file\n"
              "  AuthUserFile \"%1/htdigest\"\n"
              "  Require valid-user\n"
              "</Directory>\n")
              .arg(d)
              .arg(port)
              .arg(calibPort);
  // These must name the same user and group as handOver(), or the server could not write to its
  // folders.
  if (::geteuid() == 0) conf += QStringLiteral("User nobody\nGroup nogroup\n");
  writeText(dir.filePath("httpd.conf"), conf.toUtf8());
}

bool ApacheDav::start() {
  const int port = freePort();
  const int calibPort = freePort();
  // Each probe is closed before the next one opens, so both can return the same port, which two
  // Listen lines cannot share.
  if (port == 0 || calibPort == 0 || calibPort == port) return false;
  writeConfig(port, calibPort);
  // A pid file left by an earlier try would end the wait below too soon and give the wrong pid.
  QFile::remove(dir.filePath("httpd.pid"));
  QProcess apache;
  apache.start("/usr/sbin/apache2", {"-f", dir.filePath("httpd.conf"), "-k", "start"});
  // With "-k start" the command returns once the server has gone to the background, so a finished
  // process with exit code 0 is the good case.
  if (!apache.waitForFinished(veyrun_test::scaledMs(15000)) || apache.exitCode() != 0) {
    // "Address already in use" from a port taken since we probed: try another.
    std::fprintf(stderr, "apache2 did not start on %d: %s %s\n", port,
                 apache.readAllStandardError().constData(), qPrintable(errorLog()));
    return false;
  }
  // One deadline of ten seconds covers both waits, for the port and for the pid file.
  QDeadlineTimer deadline(10000);
  while (!deadline.hasExpired() && !portAnswers(port)) QThread::msleep(20);
  QFile pidFile(dir.filePath("httpd.pid"));
  while (!deadline.hasExpired() && !pidFile.exists()) QThread::msleep(20);
  if (!pidFile.open(QIODevice::ReadOnly)) return false;
  pid = pidFile.readAll().trimmed().toLongLong();
  listenPort = port;
  calibrationListenPort = calibPort;
  // The wait above watched only the main port, so the calibration port is tested here as well.
  return pid > 0 && portAnswers(port) && portAnswers(calibPort);
}

void ApacheDav::stop() {
  // The guard makes repeated calls harmless. It also matters because kill() with 0 or a negative
  // pid signals whole process groups, and 0 means the test's own.
  if (pid <= 0) return;
  ::kill(pid_t(pid), SIGTERM);
  // Signal 0 delivers nothing and only tells whether the process still exists. If it outlives the
  // ten seconds, SIGKILL follows.
  QDeadlineTimer deadline(10000);
  while (!deadline.hasExpired() && ::kill(pid_t(pid), 0) == 0) QThread::msleep(20);
  if (::kill(pid_t(pid), 0) == 0) ::kill(pid_t(pid), SIGKILL);
  pid = 0;
}

}  // namespace veyrun::test
