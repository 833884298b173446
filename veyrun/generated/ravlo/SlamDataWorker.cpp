/*
 * Feeds each stream chunk to the splitter and handles the frames it yields in order. Point, pose
 * and compose frames go to the matching viewer push, while JSON frames leave as a signal. The
 * splitter and the lazily made binding persist between chunks.
 */
#include "generated/ravlo/SlamDataWorker.h"

#include <QLoggingCategory>

namespace veyrun {

namespace {

Q_LOGGING_CATEGORY(lcDataWorker, "veyrun.live.data")

}  // namespace

SlamDataWorker::SlamDataWorker(QString libraryPath) : libraryPath(std::move(libraryPath)) {}

// Made here rather than in the constructor, so the binding belongs to the thread that makes the
// first push.
CloudManager& SlamDataWorker::cloud() {
  if (!binding) binding = std::make_unique<CloudManager>(libraryPath);
  return *binding;
}

void SlamDataWorker::decodeData(const QByteArray& chunk) {
  for (const SlamAlgData& value : splitter.feed(chunk)) {
    pushData(value);
    if (value.type != SlamDataType::json) continue;
    if (std::optional<QString> text = value.jsonText()) {
      emit jsonMessage(*text);
    } else {
      qCWarning(lcDataWorker) << "Error decoding data: JSON frame of" << value.data.size()
                              << "bytes is not UTF-8";
    }
  }
}

void SlamDataWorker::cleanup() {
  splitter.clear();
}

void SlamDataWorker::pushData(const SlamAlgData& data) {
  // Starts as success so that a JSON frame, which has no push, logs nothing below.
  ViewerResult<bool> pushed = true;
  switch (data.type) {
    case SlamDataType::pointCloud:
      pushed = cloud().apiPushCloudData(data.data);
      break;
    case SlamDataType::pointCloudCompressed:
      pushed = cloud().apiPushCompressCloudData(data.data);
      break;
    case SlamDataType::pose:
      pushed = cloud().apiPushPoseData(data.data);
      break;
    case SlamDataType::frameData:
      pushed = cloud().apiPushComposeData(data.data);
      break;
    case SlamDataType::json:
      break;
  }
  // A false answer (no window open) drops the payload; only a binding failure is worth a line.
  if (!pushed) qCDebug(lcDataWorker).noquote() << "push failed:" << pushed.error().detail;
}

}  // namespace veyrun
