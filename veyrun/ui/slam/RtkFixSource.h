#pragma once

#include <optional>

#include <QObject>

#include "kavo/rtk/core/GpsState.h"

namespace veyrun {

// The latest fix of a scanner's RTK module: its quality and satellites in use, each none
// while unknown.
struct RtkFix {
  std::optional<kavo::GpsState> quality;
  std::optional<int> sats;
  bool operator==(const RtkFix&) const = default;
};

// Where the work page reads a scanner's RTK fix. The scanner's RTK module implements it; a
// scanner without one has no source. UI thread only.
class RtkFixSource : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;
  // None while the module has sent no fix.
  [[nodiscard]] virtual std::optional<RtkFix> fix() const = 0;

 signals:
  void fixChanged();
};

}  // namespace veyrun
