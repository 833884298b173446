#include "slam/models/Camera.h"

#include <array>
#include <utility>

namespace veyrun {
namespace {

// Inner CameraSet keys beside the suffixes the camera info uses after "optCam"/"corCam".
constexpr std::array<std::pair<const char*, const char*>, 7> setKeys{{
    {"open", "Open"},
    {"record", "RecMode"},
    {"encShare", "EncShareMode"},
    {"yuvShare", "YuvShareMode"},
    {"continuesShoot", "ContShootMode"},
    {"exposure", "Expos"},
    {"interval", "Inter"},
}};

// Gathers one camera's seven keys into a CameraSet object, failing on the first absent one.
JsonReader gatherSet(const QJsonObject& info, const char* prefix, QJsonObject& gathered) {
  JsonReader check(info);
  for (const auto& [inner, suffix] : setKeys) {
    const QByteArray key = QByteArray(prefix) + suffix;
    (void)check.requiredInt(key.constData());
    gathered.insert(QLatin1String(inner), info.value(QLatin1String(key)));
  }
  return check;
}

}  // namespace

RecordResult<Camera> Camera::fromMap(const QJsonObject& json) {
  JsonReader in(json);
  Camera camera;
  camera.name = in.text("name");
  camera.optCamState = CameraState(in.requiredInt("optCamState"));
  camera.corCamState = CameraState(in.requiredInt("corCamState"));
  QJsonObject optical;
  QJsonObject color;
  in.adopt(gatherSet(json, "optCam", optical));
  in.adopt(gatherSet(json, "corCam", color));
  if (!in.ok()) return tl::unexpected(*in.error());
  // Both gathered objects hold seven checked integers, so these cannot fail.
  camera.optCamSet = CameraSet::fromMap(optical).value_or(CameraSet{});
  camera.corCamSet = CameraSet::fromMap(color).value_or(CameraSet{});
  return camera;
}

const CameraState& Camera::stateOf(CameraType type) const {
  return type == CameraType::optical ? optCamState : corCamState;
}

const CameraSet& Camera::setOf(CameraType type) const {
  return type == CameraType::optical ? optCamSet : corCamSet;
}

QString Camera::toString() const {
  return QStringLiteral(
             "Camera{name: %1, optCamState: %2, corCamState: %3, optCamSet: %4, "
             "corCamSet: %5}")
      .arg(name, optCamState.toString(), corCamState.toString(), optCamSet.toString(),
           corCamSet.toString());
}

}  // namespace veyrun
