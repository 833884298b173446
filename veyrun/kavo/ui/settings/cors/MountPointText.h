#pragma once

#include <QString>

#include "kavo/rtk/core/model/OrvelRecords.h"

namespace kavo {

// How a source-table row reads in the mount-point dialog, as plain text; "--" stands for a
// missing field.
class MountPointText {
 public:
  // The index and ". " (" *. " without one), then the mount point: "1. MP1".
  [[nodiscard]] static QString title(const MountPointInfo& row);
  // The record type, and for rows from the caster "; " and the data format: "STR; RTCM 3.2".
  [[nodiscard]] static QString detail(const MountPointInfo& row);
};

}  // namespace kavo
