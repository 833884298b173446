#pragma once

#include "slam/models/SlamDeviceType.h"

namespace veyrun {

class SlamVersionInfo;

// What a scanner's firmware allows of record points, read from its version record; without a
// record every gate is closed.
struct RecordPointGates {
  bool recordPointList = false;  // typed points and the point list
  bool setName = false;          // a point can be given a name
  bool addWithName = false;      // type and name in the record request
  bool featureTestShot = false;  // the feature dialog holds the test shot

  [[nodiscard]] static RecordPointGates of(const SlamVersionInfo* versions);
  bool operator==(const RecordPointGates&) const = default;
};

// Which controls a scanner shows, in their order.
struct RecordPointButtons {
  bool mode = false;
  bool add = false;
  bool staticPoint = false;
  bool addFeature = false;
  bool list = false;

  [[nodiscard]] static RecordPointButtons of(SlamDeviceType model, const RecordPointGates& gates,
                                             bool recordPointMode);
  bool operator==(const RecordPointButtons&) const = default;
};

}  // namespace veyrun
