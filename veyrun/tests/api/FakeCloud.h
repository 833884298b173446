/*
 * Lets tests drive an HTTP client against a Python server run as a child process. The two sides
 * share two files in a temporary folder: the test writes the answers to one and reads the received
 * requests from the other. The constructor waits for the port that the server prints, and the
 * addresses are built from it, so check isListening() before sending anything. The certificate
 * class makes the key and certificate files a TLS server is started with, and has to stay alive
 * while that server may read them.
 */
#pragma once

#include <optional>
#include <vector>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSaveFile>
#include <QStringList>
#include <QTemporaryDir>

#include "BuildPath.h"
#include "TimeFactor.h"

namespace veyrun::test {

// The fake cloud (tests/emulators/cloud) on 127.0.0.1, one process per fixture: both bases,
// scripted answers and a log of every request it received, read back as JSON.
class FakeCloud {
 public:
  struct Tls {
    QString cert;
    QString key;
  };

  // Blocks until the port is known or the wait fails. It reports no error itself: after a failure
  // port is still 0.
  explicit FakeCloud(std::optional<Tls> tls = std::nullopt, bool blackhole = false) {
    QStringList args{QString::fromUtf8(VEYRUN_FAKE_CLOUD), QStringLiteral("--log"), logPath(),
                     QStringLiteral("--script"), scriptPath()};
    if (tls) args << QStringLiteral("--cert") << tls->cert << QStringLiteral("--key") << tls->key;
    if (blackhole) args << QStringLiteral("--blackhole");
    // Python's error output goes straight to the test's own, while standard output stays piped
    // because the port line is read from it.
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(QStringLiteral("/usr/bin/python3"), args);
    if (!process.waitForStarted(veyrun_test::scaledMs(5000))) return;
    // Output can arrive in pieces, so the inner loop takes whole lines only and the outer one
    // waits for more. A silent or ended process makes the wait return false and ends the loop.
    while (port == 0 && process.waitForReadyRead(10000)) {
      while (process.canReadLine()) {
        const QByteArray line = process.readLine().trimmed();
        // "port 40123" gives 40123. Text that is no number gives 0, which keeps the loop waiting.
        if (line.startsWith("port ")) port = line.mid(5).toInt();
      }
    }
  }
  ~FakeCloud() {
    // The server sees the end of its standard input. If it is still running after the wait it is
    // killed, and the second wait collects it before the folder goes.
    process.closeWriteChannel();
    if (!process.waitForFinished(veyrun_test::scaledMs(3000))) {
      process.kill();
      process.waitForFinished(veyrun_test::scaledMs(3000));
    }
  }
  FakeCloud(const FakeCloud&) = delete;
  FakeCloud& operator=(const FakeCloud&) = delete;

  [[nodiscard]] bool isListening() const { return port != 0; }
  [[nodiscard]] QString origin(const QString& scheme = QStringLiteral("http")) const {
    return QStringLiteral("%1://127.0.0.1:%2").arg(scheme).arg(port);
  }
  // The host as the app's service-host setting names it.
  [[nodiscard]] QString host() const { return QStringLiteral("127.0.0.1:%1").arg(port); }
  [[nodiscard]] int listeningPort() const { return port; }

  // The answers from now on; the first matching rule wins, else the endpoint's default.
  void script(const QJsonArray& rules) const {
    // QSaveFile puts the new file in place only on commit, so a reader finds the old rules or the
    // new ones, not half of them.
    QSaveFile file(scriptPath());
    if (!file.open(QIODevice::WriteOnly)) return;
    file.write(QJsonDocument(QJsonObject{{"rules", rules}}).toJson());
    file.commit();
  }

  // Every request received so far, in order.
  [[nodiscard]] std::vector<QJsonObject> requests() const {
    std::vector<QJsonObject> all;
    QFile log(logPath());
    // Without a log file the list is empty, so a test can poll this before the first request.
    if (!log.open(QIODevice::ReadOnly)) return all;
    for (const QByteArray& line : log.readAll().split('\n')) {
      if (!line.trimmed().isEmpty()) all.push_back(QJsonDocument::fromJson(line).object());
    }
    return all;
  }

  // A request's header (names compare without case); none when it was not sent.
  [[nodiscard]] static std::optional<QString> header(const QJsonObject& request,
                                                     const QString& name) {
    // Headers are logged as [name, value] pairs and the first match wins. A header sent with an
    // empty value gives "", which tests tell apart from none.
    for (const QJsonValue& pair : request.value("headers").toArray()) {
      if (pair[0].toString().compare(name, Qt::CaseInsensitive) == 0) return pair[1].toString();
    }
    return std::nullopt;
  }
  // The form fields as the fake's urllib read them, in order.
  [[nodiscard]] static std::vector<std::pair<QString, QString>> form(const QJsonObject& request) {
    std::vector<std::pair<QString, QString>> fields;
    for (const QJsonValue& pair : request.value("form").toArray()) {
      fields.emplace_back(pair[0].toString(), pair[1].toString());
    }
    return fields;
  }
  [[nodiscard]] static std::vector<std::pair<QString, QString>> query(const QJsonObject& request) {
    std::vector<std::pair<QString, QString>> fields;
    for (const QJsonValue& pair : request.value("query_pairs").toArray()) {
      fields.emplace_back(pair[0].toString(), pair[1].toString());
    }
    return fields;
  }

 private:
  [[nodiscard]] QString logPath() const {
    return folder.filePath(QStringLiteral("requests.jsonl"));
  }
  [[nodiscard]] QString scriptPath() const {
    return folder.filePath(QStringLiteral("script.json"));
  }

  // Declared before process, so it is destroyed after it and the server's files outlast the
  // server.
  QTemporaryDir folder;
  QProcess process;
  int port = 0;
};

// A CA and two server certificates for 127.0.0.1 made with the openssl command: one signed by
// the CA, one self-signed that nobody trusts.
class TestCertificates {
 public:
  TestCertificates() {
    // The chain stops at the first failure, and its order matters: signing server.csr needs the CA
    // pair and ext.cnf to exist.
    ok = run({"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj",
              "/CN=veyrun test CA", "-keyout", path("ca.key"), "-out", path("ca.pem")}) &&
         run({"req", "-newkey", "rsa:2048", "-nodes", "-subj", "/CN=127.0.0.1", "-keyout",
              path("server.key"), "-out", path("server.csr")}) &&
         writeExtensions() &&
         run({"x509", "-req", "-in", path("server.csr"), "-CA", path("ca.pem"), "-CAkey",
              path("ca.key"), "-CAcreateserial", "-days", "2", "-extfile", path("ext.cnf"), "-out",
              path("server.pem")}) &&
         run({"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj",
              "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1", "-keyout",
              path("rogue.key"), "-out", path("rogue.pem")});
  }

  [[nodiscard]] bool isReady() const { return ok; }
  [[nodiscard]] QString path(const QString& name) const { return folder.filePath(name); }
  [[nodiscard]] FakeCloud::Tls trusted() const { return {path("server.pem"), path("server.key")}; }
  [[nodiscard]] FakeCloud::Tls untrusted() const { return {path("rogue.pem"), path("rogue.key")}; }

 private:
  bool writeExtensions() const {
    QFile ext(path("ext.cnf"));
    if (!ext.open(QIODevice::WriteOnly)) return false;
    // Clients connect by address, so the certificate needs an IP entry. The file is closed on
    // return, before openssl reads it.
    ext.write("subjectAltName=IP:127.0.0.1\nbasicConstraints=CA:FALSE\n");
    return true;
  }
  static bool run(const QStringList& args) {
    QProcess openssl;
    openssl.start(QStringLiteral("openssl"), args);
    return openssl.waitForFinished(veyrun_test::scaledMs(30000)) &&
           openssl.exitStatus() == QProcess::NormalExit && openssl.exitCode() == 0;
  }

  QTemporaryDir folder;
  bool ok = false;
};

}  // namespace veyrun::test
