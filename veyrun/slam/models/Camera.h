#pragma once

#include <QJsonObject>
#include <QString>

#include "slam/models/CameraSet.h"
#include "slam/models/CameraState.h"
#include "slam/models/CameraType.h"
#include "slam/models/JsonReader.h"

namespace veyrun {

// The two cameras of a second-generation scanner: "opt" the optical, "cor" the colour one.
struct Camera {
  QString name{};
  CameraState optCamState{};
  CameraState corCamState{};
  CameraSet optCamSet{};
  CameraSet corCamSet{};

  // Reads a camera info object: "name", the two state integers and each camera's seven
  // setting keys ("optCamOpen" ... "corCamInter"); any missing key fails the whole record.
  [[nodiscard]] static RecordResult<Camera> fromMap(const QJsonObject& json);

  [[nodiscard]] const CameraState& stateOf(CameraType type) const;
  [[nodiscard]] const CameraSet& setOf(CameraType type) const;
  [[nodiscard]] QString toString() const;
};

}  // namespace veyrun
