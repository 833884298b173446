#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace veyrun::test {

// Debian's Apache with mod_dav on 127.0.0.1 and a free port, configured in a
// temporary folder, for the whole test executable. Accounts: quibex/quibex
// and brumqelt4/brumqelt4. Below the document root, "calib/" opens only to
// the calibration account, "digest/" asks for Digest authentication and
// "public/" serves plain files to anyone, as a download server does. The
// calibration port serves a root of its own that only that account opens and
// that refuses uploads above 64 KiB.
class ApacheDav {
 public:
  // The running server, started on first use; stopped when the tests end.
  [[nodiscard]] static ApacheDav& shared();

  ApacheDav();
  ~ApacheDav();
  ApacheDav(const ApacheDav&) = delete;
  ApacheDav& operator=(const ApacheDav&) = delete;

  [[nodiscard]] bool isRunning() const { return pid > 0; }
  [[nodiscard]] int port() const { return listenPort; }
  // "http://127.0.0.1:<port>/"
  [[nodiscard]] QString url() const;
  [[nodiscard]] QString documentRoot() const { return dir.filePath("root"); }
  // A second port whose root "/" opens only to the calibration account.
  [[nodiscard]] int calibrationPort() const { return calibrationListenPort; }
  [[nodiscard]] QString calibrationRoot() const { return dir.filePath("calibroot"); }
  // The folder served without an account, made on first use; its address is url() + "public/".
  [[nodiscard]] QString publicFolder();
  // A new empty folder below the document root, owned by the server's user;
  // returns its name.
  [[nodiscard]] QString makeTestFolder();
  // Hands a path below the document root to the server's user (as root).
  void handOver(const QString& path) const;
  [[nodiscard]] QString errorLog() const;
  // One line per answered request: method, path and status ("GET /snap/a.jpg 404").
  [[nodiscard]] QStringList accessLog() const;
  void stop();

 private:
  bool start();
  void writeConfig(int port, int calibPort) const;

  QTemporaryDir dir;
  int listenPort = 0;
  int calibrationListenPort = 0;
  qint64 pid = 0;
  int folders = 0;
  bool publicMade = false;
};

}  // namespace veyrun::test
