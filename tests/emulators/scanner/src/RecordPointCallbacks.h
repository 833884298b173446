#pragma once

#include <QHostAddress>
#include <QObject>
#include <QString>
#include <QStringList>

namespace veyrun::emulator {

// The scanner's side of the app's callback server: GET "/on_record_point?index=…&from=…"
// to 127.0.0.1 on the app's callback port, sent from the emulator's own address so the app can
// tell who called. Nothing is sent until a port is set. UI thread only.
class RecordPointCallbacks : public QObject {
  Q_OBJECT

 public:
  explicit RecordPointCallbacks(QHostAddress from, QObject* parent = nullptr);

  void setTargetPort(quint16 port) { target = port; }
  [[nodiscard]] quint16 targetPort() const { return target; }
  // Sends one callback with the fields as given (also texts that are no numbers).
  void send(const QString& index, const QString& from);
  // The status lines of the answers received so far, in order.
  [[nodiscard]] const QStringList& answers() const { return answerLines; }

 signals:
  void answerReceived(const QString& statusLine);

 private:
  QHostAddress source;
  quint16 target = 0;
  QStringList answerLines;
};

}  // namespace veyrun::emulator
