#pragma once

#include <memory>

#include <QByteArray>
#include <QObject>
#include <QString>

#include "generated/ravlo/CloudManager.h"
#include "slam/src/protocol/LiveFrameSplitter.h"
#include "slam/src/protocol/SlamAlgData.h"

namespace veyrun {

// The "slam_data" worker: cuts the relay stream into frames and pushes live payloads into
// the viewer, off the UI thread. Lives on its own thread with its own library binding; the
// slots are called there through queued calls carrying copies.
class SlamDataWorker : public QObject {
  Q_OBJECT

 public:
  explicit SlamDataWorker(QString libraryPath);

  // A chunk of the relay's byte stream; frames may span chunks.
  void decodeData(const QByteArray& chunk);
  // Drops a half-received frame (after each window close and at each new stream).
  void cleanup();
  void pushData(const SlamAlgData& data);

 signals:
  // The text of one JSON frame, for the UI thread.
  void jsonMessage(const QString& text);

 private:
  CloudManager& cloud();

  QString libraryPath;
  std::unique_ptr<CloudManager> binding;  // made on first use, on the worker's thread
  LiveFrameSplitter splitter;
};

}  // namespace veyrun
