#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QMap>
#include <QString>

namespace veyrun {

// Where the live-data servers hand decoded payloads; the live-data hub implements it.
class LiveDataSink {
 public:
  virtual ~LiveDataSink() = default;
  // Counts one received point-cloud package (the package is passed for the raw log).
  virtual void countPackage(const QByteArray& payload) = 0;
  virtual void handlePointCloud(const QByteArray& payload) = 0;
  virtual void handleCompressedPointCloud(const QByteArray& payload) = 0;
  virtual void handlePose(const QByteArray& payload) = 0;
  // A record point the scanner took, as its query parameters, and who sent it; ignored while
  // nobody waits for record points.
  virtual void recordPoint(const QMap<QString, QString>& data, const QHostAddress& sender) = 0;

 protected:
  LiveDataSink() = default;
  LiveDataSink(const LiveDataSink&) = default;
  LiveDataSink& operator=(const LiveDataSink&) = default;
};

}  // namespace veyrun
