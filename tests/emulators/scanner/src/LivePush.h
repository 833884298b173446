#pragma once

#include <span>

#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QString>
#include <QStringList>

#include "ScannerPayloads.h"

namespace veyrun::emulator {

// The scanner's push of live data to the app: each point cloud POSTed base64 to "/" on the
// app's point-cloud port and each pose to its pose port, on 127.0.0.1, one request per payload,
// sent from the emulator's own address. Nothing is sent until the ports are set. UI thread only.
class LivePush : public QObject {
  Q_OBJECT

 public:
  struct Ports {
    quint16 pointCloud = 0;
    quint16 pose = 0;
  };

  explicit LivePush(QHostAddress from, QObject* parent = nullptr);

  void setTargetPorts(Ports ports) { target = ports; }
  [[nodiscard]] Ports targetPorts() const { return target; }
  // One raw cloud of these points; one pose record.
  void sendCloud(std::span<const payloads::XyzPoint> points);
  void sendPose(const payloads::Pose& pose);
  // The status lines of the answers so far, in order of arrival; failures start "failed: ".
  [[nodiscard]] const QStringList& answers() const { return answerLines; }
  [[nodiscard]] int pending() const { return inFlight; }

 signals:
  void answerReceived(const QString& statusLine);

 private:
  void post(quint16 port, const QByteArray& payload);

  QHostAddress source;
  Ports target;
  QStringList answerLines;
  int inFlight = 0;
};

}  // namespace veyrun::emulator
