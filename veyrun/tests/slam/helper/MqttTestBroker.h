#pragma once

#include <memory>
#include <optional>

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

namespace veyrun::test {

// A mosquitto of one test on 127.0.0.1 and a port of its own, verbose log in its folder.
// With an account it refuses anonymous clients and knows only that user and password.
class MqttTestBroker {
 public:
  struct Account {
    QString user;
    QString password;
  };

  explicit MqttTestBroker(std::optional<Account> account = std::nullopt);
  ~MqttTestBroker();
  MqttTestBroker(const MqttTestBroker&) = delete;
  MqttTestBroker& operator=(const MqttTestBroker&) = delete;

  // Starts the broker (again on the same port) and waits until it accepts connections.
  [[nodiscard]] bool start();
  void stop();

  [[nodiscard]] quint16 port() const { return brokerPort; }
  [[nodiscard]] QString serverUri() const;
  // Everything the broker logged since the first start.
  [[nodiscard]] QString log() const;
  // How often the log holds text.
  [[nodiscard]] int count(const QString& text) const { return log().count(text); }
  [[nodiscard]] QString folderPath(const QString& name) const { return folder.filePath(name); }

 private:
  [[nodiscard]] bool writeConfig();
  [[nodiscard]] bool startOnce();

  std::optional<Account> account;
  QTemporaryDir folder;
  quint16 brokerPort = 0;
  std::unique_ptr<QProcess> process;
  int runs = 0;
};

// Runs mosquitto_pub once: payload from a file, so any bytes go.
[[nodiscard]] bool publishWithMosquittoPub(const MqttTestBroker& broker, const QString& topic,
                                           const QByteArray& payload);

}  // namespace veyrun::test
